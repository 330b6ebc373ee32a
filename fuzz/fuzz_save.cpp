// The save: a ship data file is read, its tables are edited at random, the writer stores them
// and the file is read again. The re-read must give the edited tables, every site must hold
// its setting's bytes, and no write may land outside the entries' fields and racks and the
// sites (the file held in memory changes only by the writes it logs).
// Input: image header byte (see fuzz_support.h; the file is never cut and keeps its
// signature; bit 5 saves as a change document does, writing only the ships and sites that
// differ from the tables as read), a patch count and patches onto the image, then edits:
//   selector % 4 == 0  a ship field: ship, field, then the field's bytes
//                   1  a rack value: ship, rack, which of x/y/z/projectiles, 16-bit value
//                   2  the six settings from the bits of one byte
//                   3  ship a takes ship b's record and racks
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "shipdata/ship_entry.h"
#include "shipdata/ship_file.h"

using namespace fuzzsupport;
using shipdata::ShipFileData;

namespace {

constexpr shipdata::Setting kSettings[] = {
    shipdata::Setting::UnlimitedLasers,     shipdata::Setting::UnlimitedProjectiles,
    shipdata::Setting::MissionTimer,        shipdata::Setting::LaserRapidFire,
    shipdata::Setting::ProjectileRapidFire, shipdata::Setting::InstaLok};

void edit(ShipFileData& data, Cursor& in) {
  const size_t count = data.ships.size();
  const uint8_t selector = in.byte();
  switch (selector % 4) {
    case 0: {
      shipdata::ShipRecord& ship = data.ships[in.byte() % count];
      const auto fields = shipdata::shipRecordFields();
      const shipdata::EntryField& f = fields[in.byte() % fields.size()];
      std::array<uint8_t, shipdata::kShipEntrySize> bytes{};
      for (uint32_t i = 0; i < f.width; ++i) bytes[i] = in.byte();
      f.load(std::span<const uint8_t>(bytes).first(f.width), ship);
      break;
    }
    case 1: {
      shipdata::ShipRacks& racks = data.racks[in.byte() % count];
      shipdata::RackPosition& rack = racks[in.byte() % racks.size()];
      int16_t* values[] = {&rack.x, &rack.y, &rack.z, &rack.projectiles};
      *values[in.byte() % 4] = static_cast<int16_t>(in.u16());
      break;
    }
    case 2: {
      const uint8_t bits = in.byte();
      for (size_t k = 0; k < std::size(kSettings); ++k)
        data.settings.setOn(kSettings[k], (bits >> k) & 1);
      break;
    }
    default: {
      const size_t a = in.byte() % count, b = in.byte() % count;
      data.ships[a] = data.ships[b];
      data.racks[a] = data.racks[b];
      break;
    }
  }
}

// For each byte of a file of the release's required length, where the run of bytes a save may
// write (the listed bytes of every entry, the sites) that holds it ends; 0 outside such runs.
// A write [from, to) is allowed when runEnd[from] >= to.
std::vector<uint32_t> writableRunEnds(const shipdata::ReleaseInfo& rel) {
  std::vector<uint8_t> writable(shipdata::requiredLength(rel), 0);
  const auto mark = [&](uint64_t from, uint64_t length) {
    for (uint64_t i = from; i < from + length && i < writable.size(); ++i) writable[i] = 1;
  };
  for (int i = 0; i < rel.shipCount; ++i) {
    const uint64_t entry = rel.shipTableOffset + uint64_t{shipdata::kShipEntrySize} * i;
    for (auto [at, len] : listedEntryRanges()) mark(entry + at, len);
  }
  for (const auto& site : shipdata::patchSites(rel)) mark(site.offset, site.offBytes.size());
  std::vector<uint32_t> runEnd(writable.size(), 0);
  uint32_t end = 0;
  for (size_t i = writable.size(); i-- > 0;) {
    if (!writable[i]) {
      end = 0;
      continue;
    }
    if (end == 0) end = static_cast<uint32_t>(i + 1);
    runEnd[i] = end;
  }
  return runEnd;
}

// Every write the save made went into the file and stayed within the bytes it may write.
FUZZ_UNTRACED void checkWrites(const shipdata::ReleaseInfo& rel, const std::vector<uint8_t>& file) {
  static const auto runEnds = [] {
    std::array<std::vector<uint32_t>, 4> all;
    for (size_t r = 0; r < all.size(); ++r) all[r] = writableRunEnds(shipdata::releases()[r]);
    return all;
  }();
  const size_t relIndex = static_cast<size_t>(&rel - shipdata::releases().data());
  FUZZ_CHECK(relIndex < runEnds.size());
  const std::vector<uint32_t>& runEnd = runEnds[relIndex];
  for (const auto& write : platform::memory_files::writes()) {
    FUZZ_CHECK(write.file == &file);
    const bool allowed = write.length == 0 || (write.offset < runEnd.size() &&
                                               runEnd[write.offset] >= write.offset + write.length);
    if (!allowed) fail("a write outside the fields and sites");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Cursor in(data, size);
  const uint8_t first = in.byte();
  const uint8_t header = first & 0x13;  // a release, maybe a longer file
  const bool changedOnly = first & 0x20;
  // The image is made where the file is held: nothing needs a copy of it.
  static const std::string path = writeFile("GAME.OVL", {});
  std::vector<uint8_t>& image = *platform::memory_files::find(path);
  baseImage(header, in, image);
  const int patches = in.byte() % 32;
  for (int n = 0; n < patches && !in.done(); ++n)
    applyPatch(image, imageRelease(header), in.byte(), in);
  const size_t length = image.size();

  shipdata::ReadResult read = shipdata::readShipFile(path);
  if (!read.ok()) return 0;  // a patch broke a signature: the reader target covers that
  ShipFileData tables = std::move(read.data);
  std::optional<ShipFileData> asRead;
  if (changedOnly) asRead = tables;
  const shipdata::ReleaseInfo& rel = *tables.release;
  for (int n = 0; n < 256 && !in.done(); ++n) edit(tables, in);

  // The file changes only by what is written into it: every write must stay within the
  // fields, racks and sites, and the file keeps its length.
  platform::memory_files::logWrites();
  platform::memory_files::clearWrites();
  shipdata::WriteScope scope;
  scope.unchangedFrom = asRead ? &*asRead : nullptr;
  FUZZ_CHECK(shipdata::writeShipFile(path, tables, scope).ok());
  const std::vector<uint8_t>& after = readFile(path);
  FUZZ_CHECK(after.size() == length);
  checkWrites(rel, after);
  // A site is written whole when its setting is saved; a change document's save leaves the
  // sites of settings it did not change as they were, whatever they held.
  for (const auto& site : shipdata::patchSites(rel)) {
    if (asRead && asRead->settings.on(site.setting) == tables.settings.on(site.setting)) continue;
    const auto& want = site.bytesFor(tables.settings);
    FUZZ_CHECK(std::equal(want.begin(), want.end(), after.begin() + site.offset));
  }

  checkReadsAs(path, tables);

  return 0;
}
