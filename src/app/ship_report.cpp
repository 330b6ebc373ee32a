/*
 * Turns the gathered tables, captions and time into the text of the ship report. A header comes
 * first, then a block for each ship, with weapons, fire mode and racks added in the detailed form.
 * The parts append to one writer in printing order, and its text is handed over at the end.
 * Nothing is printed or changed here.
 */
#include "app/ship_report.h"

#include <algorithm>
#include <cstdio>

#include "shipdata/number_text.h"
#include "shipdata/weapon_names.h"

namespace app {

namespace {

class ReportWriter {
 public:
  void line(std::string_view text) {
    out_.append(text);
    out_.append("\r\n");
  }
  // The old printer output ends some lines with a lone CR before the line end.
  void lineWithCr(std::string_view text) {
    out_.append(text);
    out_.append("\r\r\n");
  }
  void empty() { lineWithCr(""); }
  // Moves the text out, so it is meant as the last call on a writer.
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// Sign position, digits and one blank.
std::string byValue(long long v) {
  return shipdata::signedText(v) + " ";
}
// Sign position and digits.
std::string asText(long long v) {
  return shipdata::signedText(v);
}

std::string twoDigits(int v) {
  // The format pads but does not cut: 7 gives 07 and 123 stays 123. Sixteen bytes hold any 32-bit
  // int with its sign and the ending NUL.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string dateText(const ReportTimestamp& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", t.year);
  // The order is month, day, year, so 7 March 1995 reads 03-07-1995.
  return twoDigits(t.month) + "-" + twoDigits(t.day) + "-" + buf;
}

std::string timeText(const ReportTimestamp& t) {
  return twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}

std::string rackRange(int start, int end) {
  return " (Starts at Rack #" + asText(start) + " , Ends at rack # " + asText(end) + ")";
}

template <size_t N>
std::string_view raw(const std::array<char, N>& field) {
  // The view covers the whole field, blanks and NULs included, and is valid only while the record
  // exists.
  return std::string_view(field.data(), N);
}

void writeHeader(ReportWriter& w, const ShipReportInput& in) {
  w.line(std::string("Varkel Ship Editor 4.0 -- ") + kReportCredit);
  w.line("Ship Inventory taken on " + dateText(in.timestamp) + " at " + timeText(in.timestamp));
  w.line(std::string(56, '-'));
  w.empty();
  w.line("File: " + in.openFileCaption);
  w.empty();
  w.line("Global Settings:");
  w.empty();
  // Paired by index with the status captions, so both must keep the same order.
  static constexpr const char* kLabels[kStatusCaptionCount] = {
      "     Unlimited Lasers  ", "     Unlimited Proj    ", "     Mission Timer     ",
      "     Laser Rapid Fire  ", "     Proj Rapid Fire   ", "     InstaLok          ",
  };
  for (int i = 0; i < kStatusCaptionCount; ++i) {
    w.line(std::string(kLabels[i]) + in.statusCaptions[static_cast<size_t>(i)]);
  }
  w.empty();
  w.line("Ship Settings:");
  w.empty();
}

void writeWeapons(ReportWriter& w, const shipdata::ShipRecord& r) {
  for (size_t n = 0; n < r.energyWeaponType.size(); ++n) {
    // Type 0 marks an empty slot. The printed number is the slot's position, so with the second
    // slot empty the list goes from 1 to 3.
    if (r.energyWeaponType[n] == 0) continue;
    w.line("EC Weapon " + std::to_string(n + 1) + ": " +
           shipdata::weaponTypeName(r.energyWeaponType[n]) +
           rackRange(r.energyWeaponStartRack[n], r.energyWeaponEndRack[n]));
  }
  for (size_t n = 0; n < r.projectileWeaponType.size(); ++n) {
    if (r.projectileWeaponType[n] == 0) continue;
    w.line("Pr Weapon " + std::to_string(n + 1) + ": " +
           shipdata::projectileRowName(r.projectileWeaponType[n]) +
           rackRange(r.projectileWeaponStartRack[n], r.projectileWeaponEndRack[n]));
  }
}

void writeRacks(ReportWriter& w, const ShipReportInput& in, size_t ship) {
  for (int k = 0; k < shipdata::kRacksPerShip; ++k) {
    // A table shorter than the ship table prints zeros rather than reading past its end.
    shipdata::RackPosition p{};
    if (ship < in.racks.size()) p = in.racks[ship][static_cast<size_t>(k)];
    // The extra blank before one-digit rack numbers keeps the columns in line.
    w.line(std::string("Rack ") + (k < 10 ? " " : "") + asText(k) + ":  X: " + asText(p.x) +
           "  Y: " + asText(p.y) + "  Z: " + asText(p.z) + "  P: " + asText(p.projectiles));
  }
}

}  // namespace

std::string buildShipReport(const ShipReportInput& in, bool detailed) {
  ReportWriter w;
  writeHeader(w, in);
  // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
  // number. The smaller bound then wins: a count of 17 with 10 ships prints 10.
  const size_t count = std::min(static_cast<size_t>(std::max(in.shipCount, 0)), in.ships.size());
  for (size_t i = 0; i < count; ++i) {
    const shipdata::ShipRecord& r = in.ships[i];
    w.lineWithCr(std::string(raw(r.shortName)) + " / " + std::string(raw(r.longName)));
    w.line("Power: " + byValue(r.enginePower) + " Hull: " + byValue(r.hull) +
           " FShield: " + byValue(r.forwardShield) + " RShield: " + byValue(r.rearShield));
    w.lineWithCr("Speed: " + byValue(r.speed) + "  Accel: " + asText(r.acceleration) +
                 "  Roll: " + asText(r.roll) + "  Pitch: " + asText(r.pitch));
    if (detailed) {
      writeWeapons(w, r);
      w.empty();
      w.line("This ship uses " + shipdata::fireModeText(r.fireModes) + " mode");
      w.empty();
      // The ship's index also selects its row in the rack table, so both tables must be in the
      // same order.
      writeRacks(w, in, i);
    }
    w.empty();
  }
  return w.take();
}

}  // namespace app
