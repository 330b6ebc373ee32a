// Helpers shared by the fuzz targets: files held in memory, a cursor over the fuzzer's bytes,
// and synthetic ship data file images patched from those bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory_files.h"
#include "shipdata/releases.h"
#include "shipdata/ship_file.h"

namespace fuzzsupport {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// For a target's own checking code: no coverage feedback (its loops over fixed layouts say
// nothing about the input) and no tracing of its comparisons.
#if defined(__clang__)
#define FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_UNTRACED
#endif

#define FUZZ_CHECK(cond)                     \
  do {                                       \
    if (!(cond)) ::fuzzsupport::fail(#cond); \
  } while (0)

// The files live in memory (platform/memory_files.h), under a path no disk holds: a 180 KB
// image written to and read from a file at every input held the targets to a few hundred
// inputs a second. BinaryFile runs the same steps on them, without the system calls.
inline std::string filePath(const std::string& name) {
  return "/varkel-fuzz-memory/" + name;
}

// Holds `bytes` as the file `name` and returns its path; the buffer is reused between inputs.
// memcpy, as the sanitizer's memmove (vector::assign) copies a byte at a time.
inline std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = filePath(name);
  platform::memory_files::Bytes* held = platform::memory_files::find(path);
  if (!held) held = &platform::memory_files::put(path, {});
  held->resize(bytes.size());
  if (!bytes.empty()) std::memcpy(held->data(), bytes.data(), bytes.size());
  return path;
}

// The file's bytes as they are now; a later write through BinaryFile changes them.
inline const std::vector<uint8_t>& readFile(const std::string& path) {
  const auto* held = platform::memory_files::find(path);
  if (!held) fail("a file the target did not write");
  return *held;
}

// Reads the fuzzer's bytes front to back; past the end every read gives 0.
class Cursor {
 public:
  Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
  uint32_t u24() { return static_cast<uint32_t>(u16() | byte() << 16); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// The entry bytes the editor reads and writes, [offset, width), typed from the file layout
// here rather than taken from the field table under test.
inline const std::vector<std::pair<uint32_t, uint32_t>>& listedEntryRanges() {
  static const std::vector<std::pair<uint32_t, uint32_t>> ranges = {
      {0, 3},  {10, 24}, {38, 2}, {40, 2}, {42, 2},  {46, 2}, {50, 2},
      {52, 1}, {61, 1},  {63, 1}, {68, 5}, {77, 14}, {97, 6}, {106, 96}};
  return ranges;
}

// Header byte of one image: bits 0-1 release, bit 2 no signature, bit 3 cut short, bit 4 a
// longer file. Cutting and lengthening take a 16-bit amount from the cursor.
inline const shipdata::ReleaseInfo& imageRelease(uint8_t header) {
  return shipdata::releases()[header & 3];
}

// Fills `image` (its buffer is kept between inputs: a fresh 180 KB block at every input costs
// more than the code under test).
inline void baseImage(uint8_t header, Cursor& in, std::vector<uint8_t>& image) {
  const shipdata::ReleaseInfo& rel = imageRelease(header);
  uint64_t length = shipdata::requiredLength(rel);
  if (header & 8) {
    length -= 1 + in.u16() % length;  // 0 .. required - 1
  } else if (header & 16) {
    length += in.u16();
  }
  image.assign(length, 0);
  if (!(header & 4)) {
    for (size_t i = 0; i < rel.signature.size(); ++i)
      if (rel.signatureOffset + i < image.size())
        image[rel.signatureOffset + i] = static_cast<uint8_t>(rel.signature[i]);
  }
}

inline void put(std::vector<uint8_t>& image, uint64_t offset, uint8_t value) {
  if (offset < image.size()) image[offset] = value;
}

// One patch from the cursor. The selector's low two bits choose what is changed, so that
// random input lands where the format has meaning:
//   0 a patch site (selector bits 2+ pick it): on bytes, off bytes or raw bytes from the input
//   1 a run of bytes in the ship table
//   2 one byte of a release signature block (any release)
//   3 one byte anywhere in the file
inline void applyPatch(std::vector<uint8_t>& image, const shipdata::ReleaseInfo& rel,
                       uint8_t selector, Cursor& in) {
  const unsigned which = selector >> 2;
  switch (selector & 3) {
    case 0: {
      const auto& site = shipdata::patchSites(rel)[which % 10];
      const uint8_t mode = in.byte();
      for (size_t i = 0; i < site.offBytes.size(); ++i) {
        uint8_t v = mode == 0 ? site.onBytes[i] : mode == 1 ? site.offBytes[i] : in.byte();
        put(image, site.offset + i, v);
      }
      break;
    }
    case 1: {
      const uint32_t tableLen = shipdata::kShipEntrySize * static_cast<uint32_t>(rel.shipCount);
      const uint32_t at = in.u16() % tableLen;
      const uint8_t n = in.byte();
      for (uint32_t i = 0; i < n && !in.done(); ++i)
        put(image, rel.shipTableOffset + at + i, in.byte());
      break;
    }
    case 2: {
      const auto& other = shipdata::releases()[which & 3];
      put(image, other.signatureOffset - 7 + (which >> 2) % 13, in.byte());
      break;
    }
    default:
      if (!image.empty()) {
        const uint32_t at = in.u24() % image.size();
        image[at] = in.byte();
      }
      break;
  }
}

// The file at path reads back as exactly these tables and settings.
FUZZ_UNTRACED inline void checkReadsAs(const std::string& path,
                                       const shipdata::ShipFileData& expected) {
  const shipdata::ReadResult again = shipdata::readShipFile(path);
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(again.data.release == expected.release);
  FUZZ_CHECK(again.data.ships == expected.ships);
  FUZZ_CHECK(again.data.racks == expected.racks);
  FUZZ_CHECK(again.data.settings == expected.settings);
}

}  // namespace fuzzsupport
