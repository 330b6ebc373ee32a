// The ship data file format typed out once more for the tests, independently of the production
// tables: releases, patch sites with their bytes, and the ship entry's fields. The fixture builds
// its files from this copy, so a changed offset, length or byte in production shows up as a
// difference between what the editor reads or writes and what the test expects.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shipdata/releases.h"
#include "shipdata/ship_tables.h"

namespace testsupport::format {

constexpr uint32_t kEntrySize = 224;
constexpr uint32_t kSignatureLead = 7;  // the signature block starts this far before it
constexpr uint32_t kSignatureBlock = 13;

struct Release {
  std::string_view code;
  std::string_view label;
  std::string_view signature;
  uint32_t signatureOffset;
  uint32_t shipTableOffset;
  int standardShips;
  int shipCount;
  uint64_t entry(int index) const { return shipTableOffset + uint64_t{kEntrySize} * index; }
  uint64_t tableEnd() const { return entry(shipCount); }
};

// In recognition order: 1.0, 1.1, 1.1a, 1.2.
std::span<const Release> releases();
// The row with the same code as a production release (throws if none).
const Release& release(std::string_view code);
const Release& release(const shipdata::ReleaseInfo& production);

struct Site {
  std::string_view name;  // "Unlimited lasers", "InstaLok part 4", ...
  shipdata::Setting setting;
  size_t length;
  uint32_t offset;
  std::vector<uint8_t> onBytes;  // for the mission timer: the timer runs
  std::vector<uint8_t> offBytes;
};
// The ten sites of a release: unlimited lasers, unlimited projectiles, mission timer, laser
// rapid fire, projectile rapid fire, InstaLok parts 1-5.
const std::vector<Site>& sites(const Release& release);

// Whether the setting's sites carry their "on" bytes (the timer: running).
bool settingOn(const shipdata::GlobalSettings& settings, shipdata::Setting setting);

// One field of a ship entry and the bytes a record gives it.
struct EntryField {
  std::string_view name;
  uint32_t offset;
  uint32_t width;
  std::function<std::vector<uint8_t>(const shipdata::ShipRecord&)> bytes;
};
std::span<const EntryField> entryFields();  // the record's fields in declared order
const EntryField& entryField(std::string_view name);

constexpr uint32_t kRacksOffset = 106;  // rack j at kRacksOffset + kRackSize * j
constexpr uint32_t kRackSize = 8;
constexpr uint32_t kRackX = 0, kRackY = 2, kRackZ = 4, kRackProjectiles = 6;

// The entry bytes no operation may change: everything outside the fields and racks.
std::vector<std::pair<uint32_t, uint32_t>> unlistedRanges();  // [from, to)
// The entry bytes the fields and racks hold (offset, width), one range per field and rack.
std::vector<std::pair<uint32_t, uint32_t>> listedRanges();

}  // namespace testsupport::format
