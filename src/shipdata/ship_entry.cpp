/*
 * Converts ship entries between their bytes in a file and the in-memory records, and moves them
 * from and to an open file. One constexpr table of record fields drives decoding, encoding and the
 * list of owned ranges, so a row added there reaches all three. Reading fetches the whole ship
 * table at once and decodes it entry by entry. Writing encodes into a scratch entry and passes
 * only the owned ranges to the patch, which must already have been begun by the caller.
 */
#include "shipdata/ship_entry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <vector>

namespace shipdata {
namespace {

// The bytes are combined by shifting, so the host's byte order does not matter. Bytes 9C FF give
// 0xFF9C, which the signed cast turns into -100.
int16_t getI16(std::span<const uint8_t> b) {
  return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

// Going through the unsigned type keeps the sign out of the shift: -100 becomes 0xFF9C and is
// stored as 9C FF.
void putI16(std::span<uint8_t> b, int16_t v) {
  auto u = static_cast<uint16_t>(v);
  b[0] = static_cast<uint8_t>(u & 0xFF);
  b[1] = static_cast<uint8_t>(u >> 8);
}

// The primary template stays undefined, so a table row naming anything but a ShipRecord data
// member fails to compile.
template <typename T>
struct MemberOf;
template <typename T>
struct MemberOf<T ShipRecord::*> {
  using type = T;
};

template <auto Member>
using FieldType = typename MemberOf<decltype(Member)>::type;

// The member is a template argument, not a parameter, so each field gets its own function with the
// plain signature that EntryField::load points to. `bytes` must be at least as long as the member.
template <auto Member>
void load(std::span<const uint8_t> bytes, ShipRecord& ship) {
  if constexpr (std::is_same_v<FieldType<Member>, int16_t>)
    ship.*Member = getI16(bytes);
  else
    std::memcpy(&(ship.*Member), bytes.data(), sizeof(FieldType<Member>));
}

template <auto Member>
void store(const ShipRecord& ship, std::span<uint8_t> bytes) {
  if constexpr (std::is_same_v<FieldType<Member>, int16_t>)
    putI16(bytes, ship.*Member);
  else
    std::memcpy(bytes.data(), &(ship.*Member), sizeof(FieldType<Member>));
}

// A table row; the width must be the member's own size, so the two cannot drift apart.
template <auto Member, uint32_t Offset, uint32_t Width>
constexpr EntryField field(std::string_view name) {
  using T = FieldType<Member>;
  static_assert(sizeof(T) == Width, "width differs from the record member");
  // Raw fields are copied with memcpy, so a type with padding is refused: its padding would end up
  // in the file.
  static_assert(std::is_same_v<T, int16_t> || std::is_same_v<T, uint8_t> ||
                    std::has_unique_object_representations_v<T>,
                "a field is a 16-bit number or raw bytes");
  static_assert(Offset + Width <= kRacksOffset, "record fields lie before the racks");
  return {name, Offset, Width, &load<Member>, &store<Member>};
}

using R = ShipRecord;
// Gaps between rows are bytes the editor does not own. Bytes 3 to 9, between shortName and
// longName, are neither decoded nor written.
constexpr EntryField kFields[] = {
    field<&R::shortName, 0, 3>("shortName"),
    field<&R::longName, 10, 24>("longName"),
    field<&R::enginePower, 38, 2>("enginePower"),
    field<&R::forwardShield, 40, 2>("forwardShield"),
    field<&R::rearShield, 42, 2>("rearShield"),
    field<&R::hull, 46, 2>("hull"),
    field<&R::speed, 50, 2>("speed"),
    field<&R::acceleration, 52, 1>("acceleration"),
    field<&R::roll, 61, 1>("roll"),
    field<&R::pitch, 63, 1>("pitch"),
    field<&R::cockpitFile, 68, 5>("cockpitFile"),
    field<&R::energyWeaponType, 77, 4>("energyWeaponType"),
    field<&R::energyWeaponStartRack, 81, 4>("energyWeaponStartRack"),
    field<&R::energyWeaponEndRack, 85, 4>("energyWeaponEndRack"),
    field<&R::fireModes, 89, 1>("fireModes"),
    field<&R::reserved, 90, 1>("reserved"),
    field<&R::projectileWeaponType, 97, 2>("projectileWeaponType"),
    field<&R::projectileWeaponStartRack, 99, 2>("projectileWeaponStartRack"),
    field<&R::projectileWeaponEndRack, 101, 2>("projectileWeaponEndRack"),
};

// The four numbers fill a rack's 8 bytes without a gap, which is why mergedRanges can claim the
// whole rack block as one range.
constexpr RackField kRackFields[] = {
    {"x", 0, 2, &RackPosition::x},
    {"y", 2, 2, &RackPosition::y},
    {"z", 4, 2, &RackPosition::z},
    {"projectiles", 6, 2, &RackPosition::projectiles},
};
static_assert(kRacksOffset + kRackSize * kRacksPerShip <= kShipEntrySize);

std::vector<ByteRange> mergedRanges() {
  std::vector<ByteRange> all;
  for (const EntryField& f : kFields) all.push_back({f.offset, f.width});
  all.push_back({kRacksOffset, kRackSize * kRacksPerShip});
  // Merging looks only at the previous range, so the ranges must be in ascending order first.
  std::sort(all.begin(), all.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });
  std::vector<ByteRange> merged;
  for (const ByteRange& r : all) {
    // Only ranges that touch exactly are joined. The five rows from energyWeaponType to reserved
    // start at 77, 81, 85, 89 and 90 and become one range at 77 of width 14.
    if (!merged.empty() && merged.back().offset + merged.back().width == r.offset)
      merged.back().width += r.width;
    else
      merged.push_back(r);
  }
  return merged;
}

}  // namespace

std::span<const EntryField> shipRecordFields() {
  return kFields;
}

std::span<const RackField> rackFields() {
  return kRackFields;
}

std::span<const ByteRange> ownedEntryRanges() {
  // Built on the first call and kept until the program ends, so the returned span stays valid for
  // callers.
  static const std::vector<ByteRange> ranges = mergedRanges();
  return ranges;
}

// The entry must reach at least to the end of the racks, since subspan does not check its bounds.
void decodeShipEntry(std::span<const uint8_t> e, ShipRecord& ship, ShipRacks& racks) {
  for (const EntryField& f : kFields) f.load(e.subspan(f.offset, f.width), ship);
  // Field z of rack 2 is read at 106 + 8 * 2 + 4 = 126.
  for (size_t j = 0; j < racks.size(); ++j)
    for (const RackField& f : kRackFields)
      racks[j].*f.member = getI16(e.subspan(kRacksOffset + kRackSize * j + f.offset, f.width));
}

void encodeShipEntry(const ShipRecord& ship, const ShipRacks& racks, std::span<uint8_t> e) {
  for (const EntryField& f : kFields) f.store(ship, e.subspan(f.offset, f.width));
  for (size_t j = 0; j < racks.size(); ++j)
    for (const RackField& f : kRackFields)
      putI16(e.subspan(kRacksOffset + kRackSize * j + f.offset, f.width), racks[j].*f.member);
}

platform::IoResult readShipTable(const platform::BinaryFile& file, const ReleaseInfo& release,
                                 ShipTable& ships, RackTable& racks) {
  const auto count = static_cast<size_t>(release.shipCount);
  std::vector<uint8_t> table(count * kShipEntrySize);
  // The read comes before the outputs are resized, so a failed read leaves `ships` and `racks` as
  // they were.
  if (platform::IoResult io = file.read(release.shipTableOffset, table); !io) return io;
  ships.assign(count, ShipRecord{});
  racks.assign(count, ShipRacks{});
  for (size_t i = 0; i < count; ++i)
    decodeShipEntry(std::span<const uint8_t>(table).subspan(i * kShipEntrySize, kShipEntrySize),
                    ships[i], racks[i]);
  return {};
}

// Built from the same list that writeShipEntry walks, so ranges kept in the journal through this
// function cover exactly what is written for that ship.
std::vector<PatchRules::Range> shipEntryRanges(const ReleaseInfo& release, int index) {
  const uint64_t base = release.shipEntryOffset(index);
  std::vector<PatchRules::Range> ranges;
  ranges.reserve(ownedEntryRanges().size());
  for (const ByteRange& r : ownedEntryRanges()) ranges.push_back({base + r.offset, r.width});
  return ranges;
}

platform::IoResult writeShipEntry(PatchTransaction& patch, const ReleaseInfo& release, int index,
                                  const EncodedEntry& entry) {
  const uint64_t base = release.shipEntryOffset(index);
  // Stops at the first failure with earlier ranges already written; putting them back is left to
  // the transaction's owner.
  for (const ByteRange& r : ownedEntryRanges()) {
    platform::IoResult io =
        patch.write(base + r.offset, std::span<const uint8_t>(entry).subspan(r.offset, r.width));
    if (!io) return io;
  }
  return {};
}

platform::IoResult writeShipEntry(PatchTransaction& patch, const ReleaseInfo& release, int index,
                                  const ShipRecord& ship, const ShipRacks& racks) {
  // The zeros left between the fields never reach the file, because the overload called below
  // passes on only the owned ranges.
  EncodedEntry entry{};
  encodeShipEntry(ship, racks, entry);
  return writeShipEntry(patch, release, index, entry);
}

}  // namespace shipdata
