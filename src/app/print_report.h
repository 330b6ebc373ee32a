// File > Print Setup choices and sending the ship report to the print destination.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "app/ship_report.h"
#include "forms/host.h"
#include "platform/io_result.h"
#include "shipdata/ship_tables.h"

namespace app {

// Where File > Print sends the report, for the run: "LPT1" at every start.
struct PrintSetup {
  std::string destination = "LPT1";
};

// Print Setup > LPT1 / LPT2 / LPT3 (port 1-3; anything else is ignored).
void choosePrintPort(PrintSetup& setup, int port);
// Print Setup > File: the input box's text becomes the destination unchanged; a cancelled
// box gives the empty destination, which is the first parallel port.
void choosePrintFile(PrintSetup& setup, forms::Prompter& prompter);

using ReportClock = std::function<ReportTimestamp()>;

// The captions the settings' status labels show for these settings, " ON" or " OFF" (the timer
// reads " ON" while it runs), in StatusCaption order.
std::array<std::string, kStatusCaptionCount> statusCaptionsFor(
    const shipdata::GlobalSettings& settings);

// Gathers what the report prints: the tables of the state, the captions as the main window
// shows them (status captions in StatusCaption order) and the time from the clock. The input
// refers to the state's tables: print it before they change.
ShipReportInput reportInputFrom(const shipdata::ProgramState& state, std::string openFileCaption,
                                std::array<std::string, kStatusCaptionCount> statusCaptions,
                                const ReportClock& clock = platform::localDateTimeNow);

// Builds the report and sends it to the destination (see platform::PrinterChannel). A failure
// names the destination and the reason; the caller shows it in a message box.
platform::IoResult printShipReport(const std::string& destination, const ShipReportInput& in,
                                   bool detailed, const std::string& deviceDir = "/dev");

}  // namespace app
