// What tells one version of a file from another without reading it: which file the path led
// to (device and inode), its length and its last modification.
#pragma once

#include <cstdint>

namespace platform {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

}  // namespace platform
