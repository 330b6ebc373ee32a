// Importing the ship table of one ship data file into another.
// Input: source header byte, destination header byte, a flag byte (bit 0: import a file into
// itself), then patches; a patch selector with bit 7 set patches the destination.
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "shipdata/ship_import.h"

using namespace fuzzsupport;
using shipdata::ImportResult;
using shipdata::kShipEntrySize;

namespace {

// Entry bytes that the import copies: the record fields and the twelve racks.
const std::array<bool, kShipEntrySize>& listedBytes() {
  static const auto mask = [] {
    std::array<bool, kShipEntrySize> m{};
    for (auto [at, len] : listedEntryRanges())
      for (uint32_t i = 0; i < len; ++i) m[at + i] = true;
    return m;
  }();
  return mask;
}

int16_t enginePower(const std::vector<uint8_t>& file, size_t entry) {
  return static_cast<int16_t>(file[entry + 38] | file[entry + 39] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Cursor in(data, size);
  const uint8_t srcHeader = in.byte();
  const uint8_t dstHeader = in.byte();
  const bool intoItself = in.byte() & 1;
  static std::vector<uint8_t> src, dst, want;
  baseImage(srcHeader, in, src);
  baseImage(dstHeader, in, dst);
  for (int n = 0; n < 64 && !in.done(); ++n) {
    const uint8_t sel = in.byte();
    if (sel & 0x80)
      applyPatch(dst, imageRelease(dstHeader), sel & 0x7F, in);
    else
      applyPatch(src, imageRelease(srcHeader), sel, in);
  }

  const std::string srcPath = writeFile("SOURCE.OVL", src);
  const std::string dstPath = intoItself ? srcPath : writeFile("DEST.OVL", dst);
  if (intoItself) dst = src;

  const ImportResult r = shipdata::importShips(srcPath, dstPath);
  const std::vector<uint8_t>& srcAfter = readFile(srcPath);
  const std::vector<uint8_t>& dstAfter = readFile(dstPath);

  if (intoItself) {
    FUZZ_CHECK(srcAfter == src);  // rewrites the same bytes
    return 0;
  }
  FUZZ_CHECK(srcAfter == src);  // the source is only read
  if (!r.complete()) {
    FUZZ_CHECK(r.status != ImportResult::Status::IoError);
    FUZZ_CHECK(dstAfter == dst);  // nothing written on failure
    return 0;
  }

  FUZZ_CHECK(r.sourceRelease && r.destRelease);
  FUZZ_CHECK(dstAfter.size() == dst.size());
  const auto& s = *r.sourceRelease;
  const auto& d = *r.destRelease;
  FUZZ_CHECK(src.size() >= shipdata::requiredLength(s));
  FUZZ_CHECK(dst.size() >= shipdata::requiredLength(d));

  // Expected destination: the listed bytes of every paired source ship with positive power.
  want = dst;
  int written = 0, skipped = 0, unpaired = 0;
  for (int i = 0; i < s.shipCount; ++i) {
    const size_t from = s.shipTableOffset + kShipEntrySize * static_cast<size_t>(i);
    if (enginePower(src, from) <= 0) {
      ++skipped;
      continue;
    }
    const int j = shipdata::pairedShipIndex(s, d, i);
    if (j < 0) {
      ++unpaired;
      continue;
    }
    FUZZ_CHECK(j < d.shipCount);
    const size_t to = d.shipTableOffset + kShipEntrySize * static_cast<size_t>(j);
    for (size_t b = 0; b < kShipEntrySize; ++b)
      if (listedBytes()[b]) want[to + b] = src[from + b];
    ++written;
  }
  if (dstAfter != want) fail("destination differs from the listed fields of the source");
  FUZZ_CHECK(r.written == written);
  FUZZ_CHECK(r.skipped + r.unpaired == skipped + unpaired);
  return 0;
}
