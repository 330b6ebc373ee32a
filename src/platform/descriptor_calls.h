// The small steps on file descriptors that the platform layer's file operations share: an
// errno as a result, a call retried while a signal interrupts it, a sync and a close.
#pragma once

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>

#include "platform/fault_injection.h"
#include "platform/io_result.h"

namespace platform::fd {

inline IoResult failure(int err) {
  return {errorText(err), err};
}

// Runs a system call again for as long as a signal interrupts it.
template <class Call>
auto retrying(Call call) {
  decltype(call()) r;
  do {
    r = call();
  } while (r < 0 && errno == EINTR);
  return r;
}

inline IoResult syncFd(int fd) {
  return retrying([&] { return sys::fsync(fd); }) == 0 ? IoResult{} : failure(errno);
}

// close(2) is never retried: under Linux the descriptor is gone even after EINTR. A failure
// is reported only when nothing failed before.
inline IoResult closeFd(int fd, IoResult r) {
  if (sys::close(fd) != 0 && r && errno != EINTR) r = failure(errno);
  return r;
}

// Writes all of `bytes` at the descriptor's position, however many calls it takes.
inline IoResult writeAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        retrying([&] { return sys::write(fd, bytes.data() + done, bytes.size() - done); });
    if (n < 0) return failure(errno);
    if (n == 0) return {"Nothing could be written"};
    done += static_cast<size_t>(n);
  }
  return {};
}

// A hidden name beside the file at `path`, ".NAME." and six characters that differ from call
// to call, for a file on its way to that name.
std::string hiddenNameBeside(const std::string& path);

}  // namespace platform::fd
