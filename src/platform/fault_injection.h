// Test-only: makes chosen file operations of the platform layer fail (or runs a hook just before
// them), so tests can show how the editor copes with a full disk, a read-only directory or a
// file that changes under it. Nothing in the program arms it; when unarmed a check is one load.
//
//   platform::faults::failNext(platform::faults::Op::Write, dir, ENOSPC);
//   ...  // the next write to a file in `dir` fails with "Disk full"
//   platform::faults::clear();
//
// It also numbers every system call the platform layer makes on a file (a "step") and can fail
// any one of them, so a test can walk an operation through a failure at each of its steps:
//
//   platform::faults::countSteps();   ...; int n = platform::faults::stepCount();
//   platform::faults::failStep(3, EIO);   // the third step of what follows fails
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/page_sync.h"

namespace platform::faults {

enum class Op {
  Open,       // any open (read or write)
  OpenWrite,  // an open that may write or create: ReadWrite files, copy targets, printers
  Write,
  Sync,     // fsync at close
  Rename,   // the copy's final rename onto the target
  ListDir,  // opening a directory to read its entries
  // Only numbered as steps:
  Read,
  Close,
  Create,      // a new temporary file
  Chmod,       // its permissions
  Truncate,    // cutting a file to a length
  Stat,        // a file's type and length (stat, fstat)
  ReadDir,     // the next entry of an open directory
  Unlink,      // removing a file
  ChangeDir,   // making a directory current
  CurrentDir,  // telling the current directory (getcwd)
  Lock,        // taking or releasing a lock on an open file
  Link,        // giving an unnamed file its name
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

// A step's injected outcome that is no errno: a read or write moves only part of its bytes.
inline constexpr int kShort = -1;

struct StepRecord {
  Op op;
  std::string path;
};
// Numbers the steps from here on, from 1, failing none.
void countSteps();
// Numbers the steps from here on, from 1; step n gets `error` (an errno or kShort).
void failStep(int n, int error);
// Within the walk begun by failStep, step n fails too (a second fault, e.g. in the clean-up).
void alsoFailStep(int n, int error);
// Numbers the steps from here on, from 1; the process is killed (SIGKILL) just before step n,
// as a crash or a kill from outside would end it. For a child process of a test.
void killBeforeStep(int n);
// Steps numbered since countSteps or failStep, and what each was.
int stepCount();
const std::vector<StepRecord>& steps();

namespace detail {
extern bool armed;
extern bool stepping;
int fire(Op op, const std::string& path);
int fireFd(Op op, int fd);
int step(Op op, const std::string& path);
int stepFd(Op op, int fd);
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

// The system calls the platform layer makes on files, each one a step a test can fail. An
// injected failure looks to the caller exactly like the real one (-1 and errno).
namespace platform::sys {

namespace detail {
inline int stepFd(faults::Op op, int fd) {
  return faults::detail::stepping ? faults::detail::stepFd(op, fd) : 0;
}
inline int stepPath(faults::Op op, const char* path) {
  return faults::detail::stepping ? faults::detail::step(op, path) : 0;
}
inline int fail(int error) {
  errno = error;
  return -1;
}
// A short transfer moves half the bytes (a single byte cannot be cut).
inline size_t cut(int error, size_t n) {
  return error == faults::kShort && n > 1 ? n / 2 : n;
}
}  // namespace detail

inline int open(const char* path, int flags, mode_t mode = 0) {
  if (int e = detail::stepPath(faults::Op::Open, path); e > 0) return detail::fail(e);
  return ::open(path, flags, mode);
}
inline int mkstemp(char* pathTemplate) {
  if (int e = detail::stepPath(faults::Op::Create, pathTemplate); e > 0) return detail::fail(e);
  return ::mkstemp(pathTemplate);
}
inline ssize_t read(int fd, void* buf, size_t n) {
  const int e = detail::stepFd(faults::Op::Read, fd);
  if (e > 0) return detail::fail(e);
  return ::read(fd, buf, detail::cut(e, n));
}
inline ssize_t pread(int fd, void* buf, size_t n, off_t offset) {
  const int e = detail::stepFd(faults::Op::Read, fd);
  if (e > 0) return detail::fail(e);
  return ::pread(fd, buf, detail::cut(e, n), offset);
}
inline ssize_t write(int fd, const void* buf, size_t n) {
  const int e = detail::stepFd(faults::Op::Write, fd);
  if (e > 0) return detail::fail(e);
  return ::write(fd, buf, detail::cut(e, n));
}
inline ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
  const int e = detail::stepFd(faults::Op::Write, fd);
  if (e > 0) return detail::fail(e);
  return ::pwrite(fd, buf, detail::cut(e, n), offset);
}
// Not a step: moving the offset or asking where a file's data lies changes nothing on disk.
inline off_t lseek(int fd, off_t offset, int whence) {
  return ::lseek(fd, offset, whence);
}
inline int fsync(int fd) {
  if (int e = detail::stepFd(faults::Op::Sync, fd); e > 0) return detail::fail(e);
  if (::fsync(fd) != 0) return -1;
  return platform::syncThroughPage(fd);
}
// Linux releases the descriptor even when close fails, so an injected failure closes it too.
inline int close(int fd) {
  const int e = detail::stepFd(faults::Op::Close, fd);
  const int r = ::close(fd);
  return e > 0 ? detail::fail(e) : r;
}
// F_OFD_SETLK and friends: one lock request on an open file description.
inline int lock(int fd, int cmd, struct flock* request) {
  if (int e = detail::stepFd(faults::Op::Lock, fd); e > 0) return detail::fail(e);
  return ::fcntl(fd, cmd, request);
}
inline int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  if (int e = detail::stepPath(faults::Op::Link, to); e > 0) return detail::fail(e);
  return ::linkat(fromDir, from, toDir, to, flags);
}
inline int rename(const char* from, const char* to) {
  if (int e = detail::stepPath(faults::Op::Rename, to); e > 0) return detail::fail(e);
  return ::rename(from, to);
}
inline int fchmod(int fd, mode_t mode) {
  if (int e = detail::stepFd(faults::Op::Chmod, fd); e > 0) return detail::fail(e);
  return ::fchmod(fd, mode);
}
inline int ftruncate(int fd, off_t length) {
  if (int e = detail::stepFd(faults::Op::Truncate, fd); e > 0) return detail::fail(e);
  return ::ftruncate(fd, length);
}
inline int truncate(const char* path, off_t length) {
  if (int e = detail::stepPath(faults::Op::Truncate, path); e > 0) return detail::fail(e);
  return ::truncate(path, length);
}
inline int fstat(int fd, struct stat* st) {
  if (int e = detail::stepFd(faults::Op::Stat, fd); e > 0) return detail::fail(e);
  return ::fstat(fd, st);
}
inline int stat(const char* path, struct stat* st) {
  if (int e = detail::stepPath(faults::Op::Stat, path); e > 0) return detail::fail(e);
  return ::stat(path, st);
}
inline int lstat(const char* path, struct stat* st) {
  if (int e = detail::stepPath(faults::Op::Stat, path); e > 0) return detail::fail(e);
  return ::lstat(path, st);
}
inline ssize_t readlink(const char* path, char* buf, size_t size) {
  if (int e = detail::stepPath(faults::Op::Stat, path); e > 0) return detail::fail(e);
  return ::readlink(path, buf, size);
}
inline int chdir(const char* path) {
  if (int e = detail::stepPath(faults::Op::ChangeDir, path); e > 0) return detail::fail(e);
  return ::chdir(path);
}
inline int fchdir(int fd) {
  if (int e = detail::stepFd(faults::Op::ChangeDir, fd); e > 0) return detail::fail(e);
  return ::fchdir(fd);
}
inline char* getcwd(char* buf, size_t size) {
  if (int e = detail::stepPath(faults::Op::CurrentDir, "."); e > 0) {
    errno = e;
    return nullptr;
  }
  return ::getcwd(buf, size);
}
inline int unlink(const char* path) {
  if (int e = detail::stepPath(faults::Op::Unlink, path); e > 0) return detail::fail(e);
  return ::unlink(path);
}
inline DIR* opendir(const char* path) {
  if (int e = detail::stepPath(faults::Op::ListDir, path); e > 0) {
    errno = e;
    return nullptr;
  }
  return ::opendir(path);
}
// The end of the directory is nullptr with errno unchanged; a failure sets errno.
inline dirent* readdir(DIR* dir) {
  if (int e = detail::stepFd(faults::Op::ReadDir, ::dirfd(dir)); e > 0) {
    errno = e;
    return nullptr;
  }
  return ::readdir(dir);
}

}  // namespace platform::sys
