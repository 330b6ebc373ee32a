// The layout of one 224-byte ship entry: one table of its fields, which decodes, encodes and
// tells which bytes the editor owns.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include <vector>

#include "platform/binary_file.h"
#include "shipdata/patch_transaction.h"
#include "shipdata/releases.h"
#include "shipdata/ship_tables.h"

namespace shipdata {

// One ShipRecord field in an entry: its name as the record calls it, its offset in the entry
// and its width in bytes, with the conversions between the record and those bytes (little
// endian for the 16-bit numbers, raw bytes for everything else).
struct EntryField {
  std::string_view name;
  uint32_t offset;
  uint32_t width;
  void (*load)(std::span<const uint8_t> bytes, ShipRecord& ship);
  void (*store)(const ShipRecord& ship, std::span<uint8_t> bytes);
};

// Every ShipRecord field, in the record's declared order.
std::span<const EntryField> shipRecordFields();

// One RackPosition field: offset within a rack, width, and the member it holds.
struct RackField {
  std::string_view name;
  uint32_t offset;
  uint32_t width;
  int16_t RackPosition::*member;
};
constexpr uint32_t kRacksOffset = 106;  // rack j starts at kRacksOffset + kRackSize * j
constexpr uint32_t kRackSize = 8;
std::span<const RackField> rackFields();  // x, y, z, projectiles

// The bytes of an entry that hold record fields and racks, adjacent fields merged into one
// range, in ascending order. Every other byte of an entry belongs to the game.
struct ByteRange {
  uint32_t offset;
  uint32_t width;
  bool operator==(const ByteRange&) const = default;
};
std::span<const ByteRange> ownedEntryRanges();

// Decodes / encodes one 224-byte ship entry (record and twelve racks). encode writes only the
// owned ranges of `entry`, leaving its other bytes as they are.
void decodeShipEntry(std::span<const uint8_t> entry, ShipRecord& ship, ShipRacks& racks);
void encodeShipEntry(const ShipRecord& ship, const ShipRacks& racks, std::span<uint8_t> entry);

// Reads the release's whole ship table from an open file (one read) and decodes every entry.
platform::IoResult readShipTable(const platform::BinaryFile& file, const ReleaseInfo& release,
                                 ShipTable& ships, RackTable& racks);

// The owned ranges of ship `index` of the release's table, as file offsets.
std::vector<PatchRules::Range> shipEntryRanges(const ReleaseInfo& release, int index);

// Writes ship `index` of the release's table through a patch: its owned ranges only.
using EncodedEntry = std::array<uint8_t, kShipEntrySize>;
platform::IoResult writeShipEntry(PatchTransaction& patch, const ReleaseInfo& release, int index,
                                  const EncodedEntry& entry);
platform::IoResult writeShipEntry(PatchTransaction& patch, const ReleaseInfo& release, int index,
                                  const ShipRecord& ship, const ShipRacks& racks);

}  // namespace shipdata
