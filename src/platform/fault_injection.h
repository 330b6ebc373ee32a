// Test-only: makes chosen file operations of the platform layer fail (or runs a hook just before
// them), so tests can show how the editor copes with a full disk, a read-only directory or a
// file that changes under it. Nothing in the program arms it; when unarmed a check is one load.
//
//   platform::faults::failNext(platform::faults::Op::Write, dir, ENOSPC);
//   ...  // the next write to a file in `dir` fails with "Disk full"
//   platform::faults::clear();
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace platform::faults {

enum class Op {
  Open,       // any open (read or write)
  OpenWrite,  // an open that may write or create: ReadWrite files, copy targets, printers
  Write,
  Sync,    // fsync at close
  Rename,  // the copy's final rename onto the target
};

struct Fault {
  Op op = Op::Open;
  // The file, or a directory: then every path below it matches too.
  std::string path;
  // errno the operation fails with; 0 lets it run (after `before`).
  int error = 0;
  // Matching operations to let through before this one fires.
  int skip = 0;
  // Runs just before the operation, e.g. to delete or replace the file.
  std::function<void()> before;
};

// Each fault fires once, at the first matching operation after `skip`.
void inject(Fault fault);
inline void failNext(Op op, std::string path, int error, int skip = 0) {
  inject({op, std::move(path), error, skip, {}});
}
// Runs `hook` just before the next matching operation, which then fails with `error` (0: runs).
inline void beforeNext(Op op, std::string path, std::function<void()> hook, int error = 0) {
  inject({op, std::move(path), error, 0, std::move(hook)});
}
void clear();
// Faults not fired yet.
int pending();

namespace detail {
extern bool armed;
int fire(Op op, const std::string& path);
int fireFd(Op op, int fd);
}  // namespace detail

// Called by the platform layer before the real call: 0, or the errno to fail with.
inline int check(Op op, const std::string& path) {
  return detail::armed ? detail::fire(op, path) : 0;
}
inline int checkFd(Op op, int fd) {
  return detail::armed ? detail::fireFd(op, fd) : 0;
}

// A write that reports success but stores other bytes (each one inverted), as a failing disk
// or another program writing at the same moment would leave them. Fires once, at the first
// write to a file under `path` after `skip` writes; clear() removes it too.
void storeOtherBytesNext(std::string path, int skip = 0);

namespace detail {
extern bool otherBytesArmed;
bool fireOtherBytes(int fd);
}  // namespace detail

// Called by a write before it stores its bytes: whether to store others instead.
inline bool storesOtherBytes(int fd) {
  return detail::otherBytesArmed && detail::fireOtherBytes(fd);
}

}  // namespace platform::faults
