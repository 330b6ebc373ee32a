/*
 * Creates, inspects, reads and removes small files, either on disk through the sys wrappers or,
 * for Storage::Memory, among the images of memory_files. Creation first tries an unnamed file that
 * is linked into place, and falls back to an exclusive create under the final name where that
 * cannot be done. Neither creation nor removal syncs the folder, so a caller that needs the entry
 * itself to survive a crash calls syncFolderOf afterwards.
 */
#include "platform/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptor_calls.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "platform/memory_files.h"

namespace platform {
namespace {

using fd::closeFd;
using fd::failure;
using fd::syncFd;
using fd::writeAll;

// Writes `bytes` to an open descriptor and syncs it.
IoResult writeAndSync(int fd, std::span<const uint8_t> bytes) {
  IoResult r = writeAll(fd, bytes);
  return r ? syncFd(fd) : r;
}

// The file made whole without a name, then linked in: nobody ever sees it half written, and a
// kill on the way leaves nothing. Nothing, with `usable` false, where the system cannot.
IoResult createUnnamedThenLink(const std::string& path, std::span<const uint8_t> bytes,
                               bool& usable) {
  usable = true;
  int fd;
  do {
    fd = sys::open(folderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // These three codes mean that O_TMPFILE is not supported here, so the plain way is worth a
    // try. Anything else, such as EACCES or ENOSPC, stays the final answer.
    usable = errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL;
    return failure(errno);
  }
  IoResult r = writeAndSync(fd, bytes);
  bool linked = false;
  if (r) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // linkat does not replace an existing name but fails with EEXIST, which keeps the promise
    // never to overwrite. AT_SYMLINK_FOLLOW is needed to link the open file rather than the /proc
    // entry that stands for it.
    linked = sys::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
    // Without /proc the descriptor cannot be named: made the plain way instead.
    if (!linked) {
      usable = errno != ENOENT;
      r = failure(errno);
    }
  }
  r = closeFd(fd, r);
  // Only a close that fails after the link gets here with a name to remove. When the link itself
  // failed, the name may belong to somebody else's file and must stay; the unnamed one vanishes
  // with its descriptor.
  if (!r && linked && sys::unlink(path.c_str()) != 0)
    r.error += "; " + fileNameOf(path) + " could not be removed: " + errorText(errno);
  return r;
}

}  // namespace

IoResult createSyncedFile(const std::string& path, std::span<const uint8_t> bytes,
                          Storage storage) {
  if (storage == Storage::Memory) {
    if (memory_files::find(path)) return failure(EEXIST);
    memory_files::put(path, memory_files::Bytes(bytes.begin(), bytes.end()));
    return {};
  }
  bool usable = false;
  // Success and final failures both end here. With EEXIST, for example, usable is true and the
  // error is returned without a second attempt.
  if (IoResult r = createUnnamedThenLink(path, bytes, usable); r || usable) return r;
  int fd;
  do {
    fd = sys::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  } while (fd < 0 && errno == EINTR);
  // Returning before the unlink below matters: O_EXCL has failed if the name was taken, so past
  // this point the file is one made here and may be removed.
  if (fd < 0) return failure(errno);
  IoResult r = closeFd(fd, writeAndSync(fd, bytes));
  if (!r && sys::unlink(path.c_str()) != 0)
    r.error +=
        "; the unfinished " + fileNameOf(path) + " could not be removed: " + errorText(errno);
  return r;
}

IoResult syncFolderOf(const std::string& path, Storage storage) {
  if (storage == Storage::Memory) return {};
  const std::string folder = folderOf(path);
  int fd;
  do {
    fd = sys::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return failure(errno);
  IoResult r = syncFd(fd);
  // Some file systems cannot sync a folder; their entries are as safe as they can be made.
  if (!r && r.code == EINVAL) r = {};
  return closeFd(fd, r);
}

namespace {

EntryFacts factsOf(const struct stat& st) {
  EntryFacts facts;
  facts.kind = S_ISREG(st.st_mode)   ? EntryFacts::Kind::File
               : S_ISLNK(st.st_mode) ? EntryFacts::Kind::Link
               : S_ISDIR(st.st_mode) ? EntryFacts::Kind::Folder
                                     : EntryFacts::Kind::Other;
  facts.owner = st.st_uid;
  // Keeps the permission bits along with set-user-ID, set-group-ID and sticky, and drops the file
  // type, which kind already holds.
  facts.mode = st.st_mode & 07777;
  facts.device = st.st_dev;
  facts.inode = st.st_ino;
  return facts;
}

// An entry in memory is a file of the user's own that nobody else may write.
EntryFacts memoryFacts() {
  EntryFacts facts;
  facts.kind = EntryFacts::Kind::File;
  facts.owner = currentUser();
  facts.mode = 0600;
  return facts;
}

}  // namespace

EntryFacts lookAtEntry(const std::string& path, Storage storage, IoResult* result) {
  if (result) *result = {};
  if (storage == Storage::Memory) return memory_files::find(path) ? memoryFacts() : EntryFacts{};
  struct stat st {};
  if (sys::lstat(path.c_str(), &st) == 0) return factsOf(st);
  // A missing entry or a missing folder on the way is an answer, not a failure. Other errors also
  // return Kind::None, so only `result` tells "nothing there" from "could not look".
  if (result && errno != ENOENT && errno != ENOTDIR) *result = failure(errno);
  return {};
}

// False also comes back when the look failed; check `result` before relying on absence.
bool entryExists(const std::string& path, Storage storage, IoResult* result) {
  return lookAtEntry(path, storage, result).kind != EntryFacts::Kind::None;
}

uint32_t currentUser() {
  return static_cast<uint32_t>(::geteuid());
}

// Each round looks at one path and, if it is a link, replaces it by its target. A link /a/x
// holding "../b" leads to /a/../b, which the next round looks at. An empty string means failure.
std::string followFinalLinks(const std::string& path, Storage storage, IoResult* result) {
  if (result) *result = {};
  if (storage == Storage::Memory) return path;
  std::string at = path;
  // As many links as the system itself follows in one path.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (sys::lstat(at.c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return at;
      if (result) *result = failure(errno);
      return {};
    }
    if (!S_ISLNK(st.st_mode)) return at;
    // readlink cuts a long target without saying so; the spare byte makes a full buffer the sign
    // of a cut. Some file systems report length 0 for a link, and then 256 bytes are tried.
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = sys::readlink(at.c_str(), target.data(), target.size());
    if (n < 0) {
      if (result) *result = failure(errno);
      return {};
    }
    if (static_cast<size_t>(n) == target.size()) continue;  // grew meanwhile: read again
    target.resize(static_cast<size_t>(n));
    if (target.empty()) {
      if (result) *result = failure(ENOENT);
      return {};
    }
    // Not made lexically normal: "dir/../x" must go where the system goes, through dir's link.
    at = target.front() == '/' || at.find('/') == std::string::npos
             ? target
             : at.substr(0, at.find_last_of('/') + 1) + target;
  }
  if (result) *result = failure(ELOOP);
  return {};
}

IoResult readSmallFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                       Storage storage, EntryFacts* facts) {
  bytes.clear();
  if (storage == Storage::Memory) {
    const memory_files::Bytes* held = memory_files::find(path);
    if (!held) return failure(ENOENT);
    if (facts) *facts = memoryFacts();
    if (held->size() > limit) return failure(EFBIG);
    bytes = *held;
    return {};
  }
  int fd;
  do {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one. Both can be opened here and are refused by the type check
    // below.
    fd = sys::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return failure(errno);
  IoResult r;
  struct stat st {};
  // Asking the descriptor rather than the path ties type, length and facts to the very file that
  // is read, even if the name is replaced meanwhile. The facts are filled in before the checks, so
  // they are set even when the file is refused.
  const bool looked = sys::fstat(fd, &st) == 0;
  if (looked && facts) *facts = factsOf(st);
  if (!looked) {
    r = failure(errno);
  } else if (!S_ISREG(st.st_mode)) {
    r = {"Not an ordinary file", EINVAL};
  } else if (static_cast<uint64_t>(st.st_size) > limit) {
    r = failure(EFBIG);
  } else {
    // One byte more than the length, so a file that grew meanwhile is noticed.
    bytes.resize(static_cast<size_t>(st.st_size) + 1);
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = sys::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        r = failure(errno);
        break;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    // With a limit of 100 and a file of 100 bytes the buffer holds 101; if the file has grown,
    // done reaches 101 and the read is refused.
    if (r && done > limit) r = failure(EFBIG);
    // Drops the spare byte, and leaves `bytes` empty after a failure so that no partial content
    // gets out.
    bytes.resize(r ? done : 0);
  }
  sys::close(fd);
  return r;
}

// On disk a final symbolic link is itself removed, not the file it points to.
IoResult removeEntry(const std::string& path, Storage storage) {
  if (storage == Storage::Memory) {
    if (!memory_files::find(path)) return failure(ENOENT);
    memory_files::remove(path);
    return {};
  }
  if (sys::unlink(path.c_str()) != 0) return failure(errno);
  return {};
}

}  // namespace platform
