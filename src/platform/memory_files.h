// Test-only: files held in memory under a path of their own, so that fuzz targets and tests
// can read and patch a file image through BinaryFile without a system call. BinaryFile::open
// and fileExists find such a path before the file system does. Nothing in the program puts a
// file here; while none is held, a lookup is one load.
//
//   auto& bytes = platform::memory_files::put("/memory/GAME.OVL", image);
//   shipdata::readShipFile("/memory/GAME.OVL");  // reads `bytes`; a save patches them
//   platform::memory_files::clear();
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::memory_files {

using Bytes = std::vector<uint8_t>;

// Holds `bytes` as the file at `path` (replacing one held there). The reference stays valid
// until the file is removed; writing through it changes the file.
Bytes& put(const std::string& path, Bytes bytes);
void remove(const std::string& path);
void clear();

// One write into a held file: which file, where, how many bytes.
struct Write {
  const Bytes* file;
  uint64_t offset;
  uint64_t length;
};
// From now on the writes into held files are kept (only then: a long fuzz run would otherwise
// pile them up).
void logWrites();
// The writes kept since the last clearWrites, in order.
const std::vector<Write>& writes();
void clearWrites();

namespace detail {
extern bool any;
Bytes* find(const std::string& path);
void noteWrite(const Bytes* file, uint64_t offset, uint64_t length);
}  // namespace detail

// The file held at exactly this path, or nullptr.
inline Bytes* find(const std::string& path) {
  return detail::any ? detail::find(path) : nullptr;
}

}  // namespace platform::memory_files
