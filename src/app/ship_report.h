// The text of the ship inventory report, built from the tables as they stand.
#pragma once

#include <array>
#include <span>
#include <string>

#include "platform/local_clock.h"
#include "shipdata/ship_tables.h"

namespace app {

using ReportTimestamp = platform::LocalDateTime;

// The order of the six status captions in the report.
enum StatusCaption {
  kUnlimitedLasersStatus,
  kUnlimitedProjectilesStatus,
  kMissionTimerStatus,
  kLaserRapidFireStatus,
  kProjectileRapidFireStatus,
  kInstaLokStatus,
  kStatusCaptionCount
};

struct ShipReportInput {
  std::span<const shipdata::ShipRecord> ships;
  std::span<const std::array<shipdata::RackPosition, shipdata::kRacksPerShip>> racks;
  int shipCount = 0;
  std::string openFileCaption;                                  // as the main window shows it
  std::array<std::string, kStatusCaptionCount> statusCaptions;  // as shown: " ON" / " OFF"
  ReportTimestamp timestamp;
};

// The first line's credit after "Varkel Ship Editor 4.0 -- ".
inline constexpr const char* kReportCredit = "the Varkel editor project";

// The whole report, lines ending in CR LF. Brief: names and statistics per ship; detailed
// adds weapons, fire mode and the twelve racks. Prints min(shipCount, ships.size()) ships.
std::string buildShipReport(const ShipReportInput& in, bool detailed);

}  // namespace app
