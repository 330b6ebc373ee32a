// What tells one version of a file from another without reading it: which file the path led
// to (device and inode), its length, its last modification and its owner.
#pragma once

#include <cstdint>

namespace platform {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  uint32_t owner = 0;  // the user id the file belongs to
  bool operator==(const FileIdentity&) const = default;
};

}  // namespace platform
