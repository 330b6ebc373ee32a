/*
 * Holds the choice of print destination and gathers tables, captions and time into the input for
 * the ship report. The setup routines only change the destination text; the report is built when
 * printing is asked for, and the result of sending it goes back to the caller.
 */
#include "app/print_report.h"

#include "platform/printer.h"

namespace app {

void choosePrintPort(PrintSetup& setup, int port) {
  if (port < 1 || port > 3) return;
  setup.destination = "LPT" + std::to_string(port);
}

void choosePrintFile(PrintSetup& setup, forms::Prompter& prompter) {
  setup.destination =
      prompter.inputBox("Enter name of output file", "Print to File", "SHIPINFO.OUT");
}

std::array<std::string, kStatusCaptionCount> statusCaptionsFor(
    const shipdata::GlobalSettings& settings) {
  using shipdata::Setting;
  // The captions carry no names, so this order must match the window's status labels and the
  // report's label table.
  constexpr Setting kOrder[kStatusCaptionCount] = {
      Setting::UnlimitedLasers, Setting::UnlimitedProjectiles, Setting::MissionTimer,
      Setting::LaserRapidFire,  Setting::ProjectileRapidFire,  Setting::InstaLok};
  std::array<std::string, kStatusCaptionCount> captions;
  for (size_t i = 0; i < captions.size(); ++i)
    captions[i] = settings.on(kOrder[i]) ? " ON" : " OFF";
  return captions;
}

ShipReportInput reportInputFrom(const shipdata::ProgramState& state, std::string openFileCaption,
                                std::array<std::string, kStatusCaptionCount> statusCaptions,
                                const ReportClock& clock) {
  ShipReportInput in;
  in.ships = state.shipTable;
  in.racks = state.rackTable;
  in.shipCount = static_cast<int>(state.shipTable.size());
  in.openFileCaption = std::move(openFileCaption);
  in.statusCaptions = std::move(statusCaptions);
  // Calling an empty std::function would throw, so a missing clock falls back to the local time.
  in.timestamp = clock ? clock() : platform::localDateTimeNow();
  return in;
}

platform::IoResult printShipReport(const std::string& destination, const ShipReportInput& in,
                                   bool detailed, const std::string& deviceDir) {
  return platform::printText(destination, buildShipReport(in, detailed), deviceDir);
}

}  // namespace app
