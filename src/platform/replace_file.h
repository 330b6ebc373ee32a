// Whole files written for the user by the command line: a file's content replaced in one step,
// and a document read only when it is an ordinary file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/io_result.h"

namespace platform {

// Puts `bytes` at `path` so that the path holds the old content or the new one, never a part:
// the bytes go to a temporary file in the same folder (unnamed where the system can make one),
// which is synced and renamed over the target only when complete. An existing target keeps its
// permissions; a symbolic link is followed. A target that is no ordinary file (a device, a
// pipe) is written as it is. A failure leaves the target as it was and no temporary behind.
IoResult replaceFileWith(const std::string& path, std::span<const uint8_t> bytes);

// Reads the whole file at path into `bytes`. Anything but an ordinary file (a directory, a
// named pipe, a device, a socket) is refused at once, without waiting on it, with its kind;
// a file longer than `limit` bytes with code EFBIG, before it is read.
IoResult readOrdinaryFile(const std::string& path, std::string& bytes, uint64_t limit = UINT64_MAX);

}  // namespace platform
