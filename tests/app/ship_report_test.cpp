/*
 * Pins the text buildShipReport produces, down to its blanks, NULs and doubled carriage returns.
 * ReportFixture builds two ships and an input that refers to their tables; the tests compare whole
 * reports with line lists, or change one part of the fixture and look for the affected line.
 * Expected text goes through concat and then joined, which adds the CR LF, so the lists hold lines
 * without it.
 */
#include "app/ship_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ship_fixture.h"

namespace app {
namespace {

using shipdata::RackPosition;
using shipdata::ShipRecord;

using testsupport::field;

// Two ships covering the formatting corners: signs, 0 and the field extremes, an unnamed
// type code, empty slots, tracers, a two-letter short name, NUL fill and an unknown fire mode.
struct ReportFixture {
  shipdata::ShipTable ships;
  shipdata::RackTable racks;
  ShipReportInput input;

  ReportFixture() {
    ShipRecord a;
    a.shortName = field<3>("VRK", ' ');
    a.longName = field<24>("Varkel Heavy Fighter", ' ');
    a.enginePower = 1200;
    a.hull = -5;
    a.forwardShield = 0;
    a.rearShield = 32767;
    a.speed = 100;
    a.acceleration = 12;
    a.roll = 255;
    a.pitch = 0;
    // Type 0 marks an empty slot, which prints nothing even though its racks are set to 9 here.
    // Type 7 has no name and prints as Unknown.
    a.energyWeaponType = {18, 0, 22, 7};
    a.energyWeaponStartRack = {0, 9, 10, 2};
    a.energyWeaponEndRack = {1, 9, 11, 3};
    // Code 20 prints as I Tracers in a projectile slot but as I Lasers in an energy slot, as ship
    // b shows, so names depend on the weapon group as well as the code.
    a.projectileWeaponType = {0, 20};
    a.projectileWeaponStartRack = {1, 4};
    a.projectileWeaponEndRack = {1, 5};
    a.fireModes = 4;

    ShipRecord b;
    b.shortName = field<3>("TB", ' ');
    // Six letters and 18 NULs fill the 24 characters. The report must carry the NULs through
    // instead of stopping at the first.
    b.longName = field<24>("Bomber", '\0');
    b.enginePower = -1;
    b.hull = -32768;
    b.forwardShield = 7;
    b.rearShield = 10;
    b.speed = -20;
    b.acceleration = 1;
    b.roll = 2;
    b.pitch = 3;
    b.energyWeaponType = {0, 0, 0, 20};
    b.energyWeaponStartRack = {0, 0, 0, 6};
    b.energyWeaponEndRack = {0, 0, 0, 6};
    b.projectileWeaponType = {24, 25};
    b.projectileWeaponStartRack = {6, 8};
    b.projectileWeaponEndRack = {7, 9};
    // Modes 1, 2 and 4 have names; 3 does not, so this ship gets the Unknown Fire line.
    b.fireModes = 3;

    ships = {a, b};
    // Racks not assigned below stay at zero and still print, so each ship shows 12 rack lines.
    racks.resize(2);
    racks[0][0] = RackPosition{-5, -32768, 12, 0};
    racks[0][1] = RackPosition{1, 2, 3, 4};
    racks[0][11] = RackPosition{32767, 0, -1, 40};
    racks[1][10] = RackPosition{-100, 100, 0, -3};

    // The input looks into the fixture's own tables instead of holding copies: a later edit of
    // ships shows up in the report. The fixture must therefore outlive any use of its input.
    input.ships = ships;
    input.racks = racks;
    input.shipCount = 2;
    input.openFileCaption = "TIE.OVL";
    // Each caption brings its own leading blank, and the order is that of the settings lines in
    // kHeader.
    input.statusCaptions = {" ON", " OFF", " ON", " OFF", " OFF", " ON"};
    input.timestamp = ReportTimestamp{2024, 3, 7, 9, 5, 2};
  }
};

// Each entry is one line; the CR LF after it is added here, so a lone "\r" is an empty line.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// The entries ending in "\r" come out as CR CR LF once joined adds its pair; the report really
// contains that doubled carriage return.
const std::vector<std::string> kHeader = {
    "Varkel Ship Editor 4.0 -- the Varkel editor project",
    "Ship Inventory taken on 03-07-2024 at 09:05:02",
    "--------------------------------------------------------",
    "\r",
    "File: TIE.OVL",
    "\r",
    "Global Settings:",
    "\r",
    "     Unlimited Lasers   ON",
    "     Unlimited Proj     OFF",
    "     Mission Timer      ON",
    "     Laser Rapid Fire   OFF",
    "     Proj Rapid Fire    OFF",
    "     InstaLok           ON",
    "\r",
    "Ship Settings:",
    "\r",
};

// The NULs are added as a counted string because a plain literal would end at the first one. "TB"
// is padded to three characters, hence two blanks before the slash.
const std::string kBomberName = "TB  / Bomber" + std::string(18, '\0') + "\r";

std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Numbers keep a column for the sign: 1200 prints as "Power:  1200" with two blanks, -1 as "Power:
// -1" with one. The brief form leaves out weapons, fire mode and racks.
TEST(ShipReport, BriefReportByteForByte) {
  ReportFixture f;
  const std::string expected = joined(concat({
      kHeader,
      {
          "VRK / Varkel Heavy Fighter    \r",
          "Power:  1200  Hull: -5  FShield:  0  RShield:  32767 ",
          "Speed:  100   Accel:  12  Roll:  255  Pitch:  0\r",
          "\r",
          kBomberName,
          "Power: -1  Hull: -32768  FShield:  7  RShield:  10 ",
          "Speed: -20   Accel:  1  Roll:  2  Pitch:  3\r",
          "\r",
      },
  }));
  EXPECT_EQ(buildShipReport(f.input, false), expected);
}

// Weapon numbers are slot numbers, not a running count: slot 2 of the first ship is empty, so
// weapon 3 follows weapon 1. Rack numbers in the table are right-aligned, so 9 and 10 end in the
// same column.
TEST(ShipReport, DetailedReportByteForByte) {
  ReportFixture f;
  const std::string expected = joined(concat({
      kHeader,
      {
          "VRK / Varkel Heavy Fighter    \r",
          "Power:  1200  Hull: -5  FShield:  0  RShield:  32767 ",
          "Speed:  100   Accel:  12  Roll:  255  Pitch:  0\r",
          "EC Weapon 1: R Lasers (Starts at Rack # 0 , Ends at rack #  1)",
          "EC Weapon 3: Ion Cannons (Starts at Rack # 10 , Ends at rack #  11)",
          "EC Weapon 4: Unknown (Starts at Rack # 2 , Ends at rack #  3)",
          "Pr Weapon 2: I Tracers (Starts at Rack # 4 , Ends at rack #  5)",
          "\r",
          "This ship uses Single Fire/Dual Fire/Linked mode",
          "\r",
          "Rack   0:  X: -5  Y: -32768  Z:  12  P:  0",
          "Rack   1:  X:  1  Y:  2  Z:  3  P:  4",
          "Rack   2:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack   3:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack   4:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack   5:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack   6:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack   7:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack   8:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack   9:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack  10:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack  11:  X:  32767  Y:  0  Z: -1  P:  40",
          "\r",
          kBomberName,
          "Power: -1  Hull: -32768  FShield:  7  RShield:  10 ",
          "Speed: -20   Accel:  1  Roll:  2  Pitch:  3\r",
          "EC Weapon 4: I Lasers (Starts at Rack # 6 , Ends at rack #  6)",
          "Pr Weapon 1: Torpedos (Starts at Rack # 6 , Ends at rack #  7)",
          "Pr Weapon 2: Missiles (Starts at Rack # 8 , Ends at rack #  9)",
          "\r",
          "This ship uses Unknown Fire mode",
          "\r",
          "Rack   0:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack   1:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack   2:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack   3:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack   4:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack   5:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack   6:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack   7:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack   8:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack   9:  X:  0  Y:  0  Z:  0  P:  0",
          "Rack  10:  X: -100  Y:  100  Z:  0  P: -3",
          "Rack  11:  X:  0  Y:  0  Z:  0  P:  0",
          "\r",
      },
  }));
  EXPECT_EQ(buildShipReport(f.input, true), expected);
}

TEST(ShipReport, FireModeLine) {
  struct Case {
    uint8_t mode;
    const char* line;
  };
  const Case cases[] = {
      {1, "\r\nThis ship uses Single Fire Only mode\r\n"},
      {2, "\r\nThis ship uses Single Fire/Linked mode\r\n"},
      {4, "\r\nThis ship uses Single Fire/Dual Fire/Linked mode\r\n"},
      {0, "\r\nThis ship uses Unknown Fire mode\r\n"},
  };
  for (const auto& c : cases) {
    // Converted to int because a uint8_t would be traced as a character.
    SCOPED_TRACE(int{c.mode});
    ReportFixture f;
    f.ships[0].fireModes = c.mode;
    // Leaves out the second ship, whose mode 3 also prints the Unknown line and would satisfy the
    // last case by itself.
    f.input.shipCount = 1;
    EXPECT_NE(buildShipReport(f.input, true).find(c.line), std::string::npos);
  }
}

TEST(ShipReport, DateAndTimeAreZeroPadded) {
  struct Case {
    ReportTimestamp when;
    const char* line;
  };
  // January 2 tells month from day: swapped fields would give 02-01.
  const Case cases[] = {
      {{2024, 1, 2, 0, 0, 0}, "Ship Inventory taken on 01-02-2024 at 00:00:00\r\n"},
      {{1999, 12, 31, 23, 59, 59}, "Ship Inventory taken on 12-31-1999 at 23:59:59\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ReportFixture f;
    f.input.timestamp = c.when;
    const std::string report = buildShipReport(f.input, false);
    // Skips the title line and its two-byte line end, so the comparison below starts exactly at
    // the second line.
    const size_t firstEnd = report.find("\r\n") + 2;
    EXPECT_EQ(report.compare(firstEnd, std::string(c.line).size(), c.line), 0) << report;
  }
}

TEST(ShipReport, PrintsOnlyTheShipsThatExist) {
  ReportFixture f;
  const std::string header = joined(kHeader);
  // The count decides, not the tables: both ships are still in them, yet only the header is
  // printed.
  f.input.shipCount = 0;
  EXPECT_EQ(buildShipReport(f.input, true), header);

  // A count beyond the tables, or racks missing for a ship, must not read past their ends.
  f.input.shipCount = 5;
  f.racks.resize(1);
  // Assigned again because the input's view would otherwise keep its old length of two rows.
  f.input.racks = f.racks;
  const std::string report = buildShipReport(f.input, true);
  EXPECT_NE(report.find(kBomberName), std::string::npos);
  // The dropped rack row still sits in the vector's storage; it must not be printed.
  EXPECT_EQ(report.find("Rack  10:  X: -100"), std::string::npos);
  size_t shipsPrinted = 0;
  // A detailed ship ends its racks with one "Rack  11:" line, so counting these counts ships.
  // Starting at + 1 moves the search past the match just found.
  for (size_t at = report.find("Rack  11:"); at != std::string::npos;
       at = report.find("Rack  11:", at + 1)) {
    ++shipsPrinted;
  }
  EXPECT_EQ(shipsPrinted, 2u);
  // The second ship has no rack row, so its racks print as zeros, followed by the empty line that
  // closes a ship.
  EXPECT_TRUE(report.ends_with("Rack  11:  X:  0  Y:  0  Z:  0  P:  0\r\n\r\r\n"));
}

}  // namespace
}  // namespace app
