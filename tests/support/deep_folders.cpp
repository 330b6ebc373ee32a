/*
 * Builds and removes folder chains through directory descriptors, so each step names a single
 * entry and the chain's total length is not bound by PATH_MAX. makeFolderChain steps down holding
 * only the current folder open; removeTree opens the parent and lets removeAt recurse, emptying a
 * folder before removing it. Making throws on failure, while removing passes silently over what it
 * cannot delete.
 */
#include "support/deep_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace testsupport {
namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Removes the entry `name` of the folder open as `parent`, a folder with all it holds.
void removeAt(int parent, const std::string& name) {
  // Plain unlink deals with files and symbolic links; a folder fails with EISDIR on Linux or EPERM
  // under POSIX, and only then does the code go on.
  if (::unlinkat(parent, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) return;
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  // Collected before anything is deleted, so the listing does not change under readdir.
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    if (entry != "." && entry != "..") names.push_back(entry);
  }
  for (const std::string& entry : names) removeAt(::dirfd(dir), entry);
  ::closedir(dir);
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

std::string makeFolderChain(const std::string& top, int depth, const std::string& stem,
                            const std::string& fileName, const std::vector<uint8_t>& bytes) {
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail(top);
  std::string path = top;
  for (int i = 0; i < depth; ++i) {
    const std::string name = stem + std::to_string(i);
    // EEXIST is accepted, so a second call can reuse or extend a chain.
    if (::mkdirat(fd, name.c_str(), 0755) != 0 && errno != EEXIST) fail("mkdir " + name);
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    if (next < 0) fail("open " + name);
    fd = next;
    path += "/" + name;
  }
  if (!fileName.empty()) {
    const int file = ::openat(fd, fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0 ||
        ::write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      ::close(fd);
      fail("write " + fileName);
    }
    ::close(file);
  }
  ::close(fd);
  return path;
}

void removeTree(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string parent = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Without a slash, npos + 1 wraps to 0, so "a" is removed from "." under its whole name; "/t/a"
  // gives parent "/t" and name "a".
  removeAt(fd, path.substr(slash + 1));
  ::close(fd);
}

}  // namespace testsupport
