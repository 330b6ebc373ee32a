/*
 * Reads and patches existing files in place through positioned I/O, backed by either a descriptor
 * or a registered memory image. Opening picks the backing; readAt and writeAt then hide the
 * difference, while read and write loop over them until the whole span is transferred. A
 * successful write sets written_, and sync clears it, so closing flushes only when something is
 * pending. Failures come back as text in an IoResult, not as exceptions.
 */
#include "platform/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/fault_injection.h"

namespace platform {
namespace {

// The result pointer is optional; without one the message is dropped and the caller sees only the
// empty return value.
void setError(IoResult* result, std::string error) {
  if (result) result->error = std::move(error);
}

}  // namespace

std::string errorText(int err) {
  switch (err) {
    case ENOENT:
      return "No such file";
    case EACCES:
    case EPERM:
      return "Permission denied";
    case EISDIR:
      return "Is a directory";
    case ENOTDIR:
      return "Not a directory";
    case EROFS:
      return "Read-only file system";
    case ENOSPC:
      return "Disk full";
    default:
      return std::strerror(err);
  }
}

std::optional<BinaryFile> BinaryFile::open(const std::string& path, Mode mode, IoResult* result) {
  if (result) result->error.clear();
  if (path.empty()) {
    setError(result, "No such file");
    return std::nullopt;
  }
  // Never O_CREAT or O_TRUNC: a ship or pilot file is only ever patched in place.
  int flags = (mode == Mode::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  // Checked before the memory lookup, so an injected open fault also hits paths that are served
  // from an image.
  if (int err =
          faults::check(mode == Mode::ReadWrite ? faults::Op::OpenWrite : faults::Op::Open, path)) {
    setError(result, errorText(err));
    return std::nullopt;
  }
  if (memory_files::Bytes* memory = memory_files::find(path))
    return BinaryFile(memory, mode == Mode::ReadWrite);
  int fd;
  do {
    fd = sys::open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    setError(result, errorText(errno));
    return std::nullopt;
  }
  // Asks the open descriptor rather than the path, so the file tested is the very one that will be
  // used, even if the path is replaced meanwhile.
  struct stat st {};
  if (sys::fstat(fd, &st) != 0) {
    // Saved first because close may overwrite errno.
    int err = errno;
    sys::close(fd);
    setError(result, errorText(err));
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    sys::close(fd);
    setError(result, S_ISDIR(st.st_mode) ? "Is a directory" : "Not an ordinary file");
    return std::nullopt;
  }
  // O_NONBLOCK only kept the open from hanging on a FIFO; regular files ignore it, but clear it.
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return BinaryFile(fd);
}

// The source gives up its descriptor and its pending-write flag, so only the new object closes and
// flushes the file.
BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : fd_(other.fd_), memory_(other.memory_), writable_(other.writable_), written_(other.written_) {
  other.fd_ = -1;
  other.memory_ = nullptr;
  other.written_ = false;
}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
  if (this != &other) {
    if (isOpen()) close();
    fd_ = other.fd_;
    memory_ = other.memory_;
    writable_ = other.writable_;
    written_ = other.written_;
    other.fd_ = -1;
    other.memory_ = nullptr;
    other.written_ = false;
  }
  return *this;
}

// The outcome of this close is lost; a caller that must know whether its data was flushed has to
// call close itself first.
BinaryFile::~BinaryFile() {
  if (isOpen()) close();
}

ssize_t BinaryFile::readAt(uint8_t* out, size_t count, uint64_t offset) const {
  if (!memory_) return sys::pread(fd_, out, count, static_cast<off_t>(offset));
  if (offset >= memory_->size()) return 0;
  // The check above keeps this subtraction from wrapping. With 100 bytes, a request for 10 at
  // offset 96 is cut to 4.
  count = std::min<uint64_t>(count, memory_->size() - offset);
  std::memcpy(out, memory_->data() + offset, count);
  return static_cast<ssize_t>(count);
}

ssize_t BinaryFile::writeAt(const uint8_t* bytes, size_t count, uint64_t offset) {
  if (!memory_) return sys::pwrite(fd_, bytes, count, static_cast<off_t>(offset));
  // Fails as pwrite does on a read-only descriptor, so write() reports both backings through
  // errno.
  if (!writable_) {
    errno = EBADF;
    return -1;
  }
  if (offset >= memory_->size()) return 0;  // an image, like the files here, never grows
  count = std::min<uint64_t>(count, memory_->size() - offset);
  std::memcpy(memory_->data() + offset, bytes, count);
  memory_files::detail::noteWrite(memory_, offset, count);
  return static_cast<ssize_t>(count);
}

std::optional<uint64_t> BinaryFile::size(IoResult* result) const {
  const std::optional<FileIdentity> now = identity(result);
  if (!now) return std::nullopt;
  return now->size;
}

std::optional<FileIdentity> BinaryFile::identity(IoResult* result) const {
  if (result) result->error.clear();
  // An image has no device, inode or times, so images of equal size yield the same values here.
  if (memory_) return FileIdentity{0, 0, memory_->size(), 0, 0};
  if (fd_ < 0) {
    setError(result, "File is not open");
    return std::nullopt;
  }
  struct stat st {};
  if (sys::fstat(fd_, &st) != 0) {
    setError(result, errorText(errno));
    return std::nullopt;
  }
  return FileIdentity{static_cast<uint64_t>(st.st_dev),
                      static_cast<uint64_t>(st.st_ino),
                      static_cast<uint64_t>(st.st_size),
                      st.st_mtim.tv_sec,
                      st.st_mtim.tv_nsec,
                      static_cast<uint32_t>(st.st_uid)};
}

// The lock belongs to this open file description, not to the process: a second open of the same
// file conflicts even within one program, and closing that one does not release this lock.
IoResult BinaryFile::lock(Lock kind, std::chrono::milliseconds wait) {
  if (memory_) return {};
  if (fd_ < 0) return {"File is not open"};
  struct flock request {};
  request.l_type = kind == Lock::Exclusive ? F_WRLCK : F_RDLCK;
  request.l_whence = SEEK_SET;  // l_start 0, l_len 0: the whole file, however long
  // Asked for again and again rather than waited for in the kernel, so the wait has a bound.
  constexpr std::chrono::milliseconds kRetry{10};
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (sys::lock(fd_, F_OFD_SETLK, &request) == 0) return {};
    const int err = errno;
    if (err == EINTR) continue;
    // Locks the file system does not keep protect nothing, but stop nobody either.
    if (err == EINVAL || err == EOPNOTSUPP) return {};
    if (err != EAGAIN && err != EACCES) return {errorText(err), err};
    // The deadline is tested after an attempt, so a wait of zero still tries once. The error code
    // lets a caller tell a busy file from a real failure.
    if (std::chrono::steady_clock::now() >= until)
      return {"The file is being written by another program.", EWOULDBLOCK};
    std::this_thread::sleep_for(kRetry);
  }
}

IoResult BinaryFile::read(uint64_t offset, std::span<uint8_t> out) const {
  if (!isOpen()) return {"File is not open"};
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = readAt(out.data() + done, out.size() - done, offset + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {errorText(errno)};
    }
    // A short read continues at the next byte, but the end before the span is full is an error.
    // Ten bytes at offset 96 of a 100-byte file get 4, then 0, and fail with out partly filled.
    if (n == 0) return {"Unexpected end of file"};
    done += static_cast<size_t>(n);
  }
  return {};
}

IoResult BinaryFile::write(uint64_t offset, std::span<const uint8_t> bytes,
                           std::optional<uint64_t> knownEnd) {
  if (!isOpen()) return {"File is not open"};
  if (bytes.empty()) return {};
  IoResult sized;
  const std::optional<uint64_t> end = knownEnd ? knownEnd : size(&sized);
  if (!end) return sized;
  // Comparing offset first keeps the subtraction from wrapping, where offset plus length could
  // overflow. With an end of 100 and offset 96, 4 bytes pass and 5 are refused before anything is
  // written.
  if (offset > *end || bytes.size() > *end - offset) return {"Write past the end of the file"};
  if (int err = faults::checkFd(faults::Op::Write, fd_)) return {errorText(err)};
  // Declared outside the branch because bytes may point into it for the whole loop below. The
  // injected fault stores complements, 0x0F as 0xF0, yet still reports success.
  std::vector<uint8_t> other;
  if (faults::storesOtherBytes(fd_)) {
    for (uint8_t b : bytes) other.push_back(static_cast<uint8_t>(~b));
    bytes = other;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = writeAt(bytes.data() + done, bytes.size() - done, offset + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {errorText(errno)};
    }
    if (n == 0) return {"Nothing could be written"};
    // Set per chunk, so a write that fails halfway still has its stored part flushed on close.
    written_ = true;
    done += static_cast<size_t>(n);
  }
  return {};
}

IoResult BinaryFile::sync() {
  if (memory_) {
    written_ = false;
    return {};
  }
  if (fd_ < 0) return {"File is not open"};
  if (!written_) return {};
  if (int err = faults::checkFd(faults::Op::Sync, fd_)) return {errorText(err)};
  int r;
  do {
    r = sys::fsync(fd_);
  } while (r != 0 && errno == EINTR);
  // On failure written_ stays set, so a later sync or close calls fsync again.
  if (r != 0) return {errorText(errno)};
  written_ = false;
  return {};
}

// The descriptor is closed even when the flush fails, and the flush error takes precedence over
// one from close. A repeated call succeeds and does nothing.
IoResult BinaryFile::close() {
  if (memory_) {
    memory_ = nullptr;
    written_ = false;
    return {};
  }
  if (fd_ < 0) return {};
  IoResult result = sync();
  // close(2) must not be retried on EINTR under Linux: the descriptor is gone either way, and
  // anything written was flushed above.
  if (sys::close(fd_) != 0 && result.ok() && errno != EINTR) result.error = errorText(errno);
  fd_ = -1;
  written_ = false;
  return result;
}

// Clearing the flag first makes close skip the flush; bytes already written are not undone.
void BinaryFile::discard() {
  written_ = false;
  close();
}

IoResult readRange(const std::string& path, uint64_t offset, std::span<uint8_t> out) {
  IoResult result;
  auto file = BinaryFile::open(path, BinaryFile::Mode::Read, &result);
  if (!file) return result;
  result = file->read(offset, out);
  IoResult closed = file->close();
  // A read error outranks a close error.
  if (result.ok()) result = closed;
  return result;
}

}  // namespace platform
