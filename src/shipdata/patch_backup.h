// The old bytes of the ranges a writer patches in place, kept so that a patch failing at any
// step (a write, the flush, the close) is taken back and the file is left as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/binary_file.h"

namespace shipdata {

class PatchBackup {
 public:
  // Reads and keeps the bytes of a range before it is written.
  platform::IoResult keep(const platform::BinaryFile& file, uint64_t offset, uint64_t length);
  // Ends a patch whose writes came to `written`: flushes and closes the file. When a write, the
  // flush or the close failed, the kept bytes are written back first (through a new handle on
  // `path` once the old one is gone) and the first failure is returned.
  platform::IoResult finish(platform::BinaryFile& file, const std::string& path,
                            platform::IoResult written) const;

 private:
  struct Range {
    uint64_t offset;
    size_t start;  // of its bytes in bytes_
    size_t length;
  };
  std::vector<Range> ranges_;
  std::vector<uint8_t> bytes_;  // of every range, one after the other: one block, not one each

  platform::IoResult putBack(platform::BinaryFile& file) const;
};

}  // namespace shipdata
