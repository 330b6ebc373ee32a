// Byte-range access to an existing file. Opening never creates, truncates or extends it.
// A path held by memory_files opens that image instead (tests and fuzz targets only).
#pragma once

#include <sys/types.h>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_identity.h"
#include "platform/io_result.h"
#include "platform/memory_files.h"

namespace platform {

class BinaryFile {
 public:
  enum class Mode { Read, ReadWrite };
  // Opens an existing regular file; fails (with the reason) if it is missing or a directory.
  static std::optional<BinaryFile> open(const std::string& path, Mode mode, IoResult* result);
  // Takes over an open descriptor of a regular file (closed with the BinaryFile).
  static BinaryFile adopt(int fd) { return BinaryFile(fd); }
  BinaryFile(BinaryFile&& other) noexcept;
  BinaryFile& operator=(BinaryFile&& other) noexcept;
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;
  ~BinaryFile();

  // The file's current length; when it cannot be learned, nothing, and the reason in `result`.
  std::optional<uint64_t> size(IoResult* result = nullptr) const;
  // Which file this is and how it is now; nothing, with the reason, when it cannot be learned.
  std::optional<FileIdentity> identity(IoResult* result = nullptr) const;

  // An advisory lock on the whole file, held by this handle until it is closed: shared by
  // readers, exclusive for a writer (open file description locks, so two handles of one
  // process exclude each other too). Another program's conflicting lock is waited for up to
  // `wait`; after that the result's code is EWOULDBLOCK. A file system that keeps no locks
  // is not locked, and that is no failure.
  enum class Lock { Shared, Exclusive };
  static constexpr std::chrono::milliseconds kLockWait{2000};
  IoResult lock(Lock kind, std::chrono::milliseconds wait = kLockWait);
  // Whether this is an image held in memory (tests and fuzz targets), not a file on disk.
  bool inMemory() const { return memory_ != nullptr; }
  // Reads exactly out.size() bytes at offset; a short read is an error.
  IoResult read(uint64_t offset, std::span<uint8_t> out) const;
  // Writes at offset; refuses to write past the current end of the file, or past `knownEnd`
  // where the caller has learned the length already and holds the file locked.
  IoResult write(uint64_t offset, std::span<const uint8_t> bytes,
                 std::optional<uint64_t> knownEnd = std::nullopt);
  // Flushes written data to disk (fsync); nothing to do when nothing was written since.
  IoResult sync();
  // Flushes written data to disk (fsync) and closes; reports a failure of either.
  IoResult close();
  // Closes without flushing, for a file whose bytes are of no more use (a copy being dropped).
  void discard();

 private:
  explicit BinaryFile(int fd) : fd_(fd) {}
  BinaryFile(memory_files::Bytes* memory, bool writable) : memory_(memory), writable_(writable) {}
  bool isOpen() const { return fd_ >= 0 || memory_; }
  // One pread / pwrite, on the descriptor or on the image in memory.
  ssize_t readAt(uint8_t* out, size_t count, uint64_t offset) const;
  ssize_t writeAt(const uint8_t* bytes, size_t count, uint64_t offset);
  int fd_ = -1;
  memory_files::Bytes* memory_ = nullptr;
  bool writable_ = false;  // of an image in memory; a descriptor knows its own mode
  bool written_ = false;
};

// Reads a whole range from a file at path, opening and closing it.
IoResult readRange(const std::string& path, uint64_t offset, std::span<uint8_t> out);

}  // namespace platform
