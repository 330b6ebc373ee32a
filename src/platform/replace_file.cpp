/*
 * Replaces a file's content through a synced temporary that is renamed over the target, and reads
 * a document only after checking what kind of file was opened. In replaceFileWith one IoResult
 * runs through write, mode, sync, link, close and rename; once it fails, the later steps up to the
 * rename are skipped and any hidden name is unlinked. The order matters: the data must be synced
 * before the rename makes it visible, and the folder is synced last.
 */
#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/descriptor_calls.h"
#include "platform/durable_file.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"

namespace platform {
namespace {

using fd::closeFd;
using fd::failure;
using fd::retrying;
using fd::syncFd;

// A test can make the document's write fail as a full disk would.
IoResult writeAll(int fd, std::span<const uint8_t> bytes) {
  if (int err = faults::checkFd(faults::Op::Write, fd)) return failure(err);
  return fd::writeAll(fd, bytes);
}

// The permissions a file made by this process gets: 0666 less the umask.
mode_t newFileMode() {
  // umask can only be read by setting it, so the second call puts the old mask back. With a mask
  // of 022 the result is 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

IoResult writeInPlace(const std::string& path, std::span<const uint8_t> bytes) {
  const int fd = retrying([&] { return sys::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY); });
  if (fd < 0) return failure(errno);
  return closeFd(fd, writeAll(fd, bytes));
}

}  // namespace

IoResult replaceFileWith(const std::string& path, std::span<const uint8_t> bytes) {
  std::string target = path;
  struct stat st {};
  bool exists = sys::lstat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return failure(errno);
  if (exists && S_ISLNK(st.st_mode)) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real) {
      target = real;
      std::free(real);  // NOLINT(cppcoreguidelines-no-malloc): realpath's own buffer
      exists = sys::stat(target.c_str(), &st) == 0;
      if (!exists && errno != ENOENT) return failure(errno);
    } else if (errno != ENOENT) {
      return failure(errno);
    } else {
      // `target` is still the link's own path here, so the rename replaces the link itself.
      exists = false;  // a dangling link: it is replaced by the file
    }
  }
  // Renaming over a device or pipe would put an ordinary file in its place, so these are opened
  // and written directly.
  if (exists && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return failure(EISDIR);
    return writeInPlace(target, bytes);
  }
  if (int err = faults::check(faults::Op::OpenWrite, target)) return failure(err);
  const std::string dir = parentDirectory(target);
  // 07777 drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes
  // 0644.
  const mode_t mode = exists ? (st.st_mode & 07777) : newFileMode();

  std::string hidden;
  int fd = retrying([&] { return sys::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); });
  const bool unnamed = fd >= 0;
  if (!unnamed) {
    // These errors mean that O_TMPFILE is not supported here, so a named temporary is tried;
    // others, such as EACCES, are final.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return failure(errno);
    hidden = fd::hiddenNameBeside(target);
    hidden.replace(hidden.size() - 6, 6, "XXXXXX");
    fd = sys::mkstemp(hidden.data());
    if (fd < 0) return failure(errno);
  }
  IoResult r = writeAll(fd, bytes);
  // Another owner's mode cannot always be given; the content matters more than the mode.
  if (r) (void)sys::fchmod(fd, mode);
  if (r) {
    if (int err = faults::checkFd(faults::Op::Sync, fd)) r = failure(err);
  }
  if (r) r = syncFd(fd);
  // linkat cannot replace an existing name, so the unnamed file first gets a hidden one for rename
  // to move.
  if (r && unnamed) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int tries = 0; tries < 100; ++tries) {
      hidden = fd::hiddenNameBeside(target);
      if (sys::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0)
        break;
      const int err = errno;
      // The name was not made by this call; left set, the cleanup below would unlink someone
      // else's file.
      hidden.clear();
      if (err != EEXIST) {
        r = failure(err);
        break;
      }
    }
    // Reached with `r` still good only when all 100 names were taken.
    if (r && hidden.empty()) r = failure(EEXIST);
  }
  r = closeFd(fd, r);
  if (r) {
    if (int err = faults::check(faults::Op::Rename, target)) r = failure(err);
  }
  if (r && sys::rename(hidden.c_str(), target.c_str()) != 0) r = failure(errno);
  if (!r) {
    if (!hidden.empty() && sys::unlink(hidden.c_str()) != 0)
      r.error +=
          "; the unfinished " + fileNameOf(hidden) + " could not be removed: " + errorText(errno);
    return r;
  }
  return syncFolderOf(target);
}

IoResult readOrdinaryFile(const std::string& path, std::string& bytes, uint64_t limit) {
  // Without O_NONBLOCK the open of a named pipe would wait for a writer.
  const int fd = retrying(
      [&] { return sys::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); });
  if (fd < 0) {
    if (errno == ENXIO) return {"is a socket, not a file", ENXIO};
    return failure(errno);
  }
  struct stat st {};
  IoResult r;
  // Checked on the open descriptor, so the kind and size belong to the very file that is read.
  if (sys::fstat(fd, &st) != 0) {
    r = failure(errno);
  } else if (S_ISDIR(st.st_mode)) {
    r = {"is a directory, not a file", EISDIR};
  } else if (S_ISFIFO(st.st_mode)) {
    r = {"is a named pipe, not a file (give a pipe's document as - on standard input)", ESPIPE};
  } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    r = {"is a device, not a file", ENODEV};
  } else if (!S_ISREG(st.st_mode)) {
    r = {"is not an ordinary file", EINVAL};
  } else if (static_cast<uint64_t>(st.st_size) > limit) {
    r = failure(EFBIG);
  }
  // Cleared on a refusal too, so the caller's old content never remains; a failure during reading
  // leaves the part read so far.
  bytes.clear();
  if (r) {
    bytes.reserve(static_cast<size_t>(st.st_size));
    char piece[1 << 16];
    for (;;) {
      const ssize_t n = retrying([&] { return sys::read(fd, piece, sizeof piece); });
      if (n < 0) {
        r = failure(errno);
        break;
      }
      if (n == 0) break;
      bytes.append(piece, static_cast<size_t>(n));
      if (bytes.size() > limit) {  // grew while it was read
        r = failure(EFBIG);
        break;
      }
    }
  }
  return closeFd(fd, r);
}

}  // namespace platform
