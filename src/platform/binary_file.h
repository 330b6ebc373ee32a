// Byte-range access to an existing file. Opening never creates, truncates or extends it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/io_result.h"

namespace platform {

class BinaryFile {
 public:
  enum class Mode { Read, ReadWrite };
  // Opens an existing regular file; fails (with the reason) if it is missing or a directory.
  static std::optional<BinaryFile> open(const std::string& path, Mode mode, IoResult* result);
  BinaryFile(BinaryFile&& other) noexcept;
  BinaryFile& operator=(BinaryFile&& other) noexcept;
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;
  ~BinaryFile();

  uint64_t size() const;
  // Reads exactly out.size() bytes at offset; a short read is an error.
  IoResult read(uint64_t offset, std::span<uint8_t> out) const;
  // Writes at offset; refuses to write past the current end of the file.
  IoResult write(uint64_t offset, std::span<const uint8_t> bytes);
  // Flushes written data to disk (fsync); nothing to do when nothing was written since.
  IoResult sync();
  // Flushes written data to disk (fsync) and closes; reports a failure of either.
  IoResult close();

 private:
  explicit BinaryFile(int fd) : fd_(fd) {}
  int fd_ = -1;
  bool written_ = false;
};

// Reads a whole range from a file at path, opening and closing it.
IoResult readRange(const std::string& path, uint64_t offset, std::span<uint8_t> out);

}  // namespace platform
