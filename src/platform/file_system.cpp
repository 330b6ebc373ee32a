#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/binary_file.h"
#include "platform/descriptor_calls.h"
#include "platform/durable_file.h"
#include "platform/fault_injection.h"
#include "platform/memory_files.h"

namespace platform {
namespace {

char upperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Glob match with * and ?, ASCII case-insensitive.
bool globMatch(std::string_view name, std::string_view pattern) {
  size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || upperChar(pattern[p]) == upperChar(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool matchOne(std::string_view name, std::string_view pattern) {
  if (globMatch(name, pattern)) return true;
  // As on the old system, "NAME.*" also matches a name without an extension.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    return globMatch(name, pattern.substr(0, pattern.size() - 2));
  return false;
}

enum class Kind { Other, File, Dir };

// Whether a failed stat means there is simply nothing there (a name removed meanwhile, a
// dangling or looping link) rather than a file that cannot be looked at.
bool nothingThere(int err) {
  return err == ENOENT || err == ENOTDIR || err == ELOOP;
}

// What is at path; Other, with the reason in `error`, when it cannot be looked at.
Kind kindOf(const std::string& path, std::string* error = nullptr) {
  struct stat st {};
  if (sys::stat(path.c_str(), &st) != 0) {
    if (error && !nothingThere(errno)) *error = errorText(errno);
    return Kind::Other;
  }
  if (S_ISREG(st.st_mode)) return Kind::File;
  if (S_ISDIR(st.st_mode)) return Kind::Dir;
  return Kind::Other;
}

// The kinds of entry a listing takes, as bits.
constexpr unsigned kFiles = 1, kDirs = 2;

unsigned bitOf(Kind kind) {
  return kind == Kind::File ? kFiles : kind == Kind::Dir ? kDirs : 0;
}

// A directory's ordinary files and subdirectories as read, in directory order.
struct Entries {
  std::vector<DirEntry> files, dirs;
};

// Reads dir once, taking each entry whose name `wants` asks for in the kinds it names (kFiles,
// kDirs); only those names are looked at. `enough` ends the reading early. The first reason an
// entry or the directory could not be read goes to `error`; the entries read are returned all
// the same.
Entries readEntries(const std::string& dir,
                    const std::function<unsigned(const std::string&)>& wants, std::string* error,
                    const std::function<bool(const std::string&)>& enough = {}) {
  Entries out;
  std::string firstError;
  const std::string where = dir.empty() ? "." : dir;
  int err = faults::check(faults::Op::ListDir, where);
  DIR* d = err != 0 ? nullptr : sys::opendir(where.c_str());
  if (!d) {
    if (error) *error = errorText(err != 0 ? err : errno);
    return out;
  }
  for (;;) {
    errno = 0;
    const dirent* e = sys::readdir(d);
    if (!e) {
      if (errno != 0 && firstError.empty()) firstError = errorText(errno);
      break;
    }
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const unsigned wanted = wants(name);
    if (wanted == 0) continue;
    // The directory tells most entries' kind itself; only links and file systems that do not
    // say are looked at.
    Kind kind = e->d_type == DT_REG ? Kind::File : e->d_type == DT_DIR ? Kind::Dir : Kind::Other;
    std::string why;
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) kind = kindOf(joinPath(dir, name), &why);
    if ((bitOf(kind) & wanted) == 0) {
      if (firstError.empty()) firstError = why;
      continue;
    }
    std::vector<DirEntry>& into = kind == Kind::File ? out.files : out.dirs;
    into.push_back({std::move(name)});
    if (enough && enough(into.back().name)) break;
  }
  ::closedir(d);
  if (error) *error = firstError;
  return out;
}

// Sorted without regard to case, case twins in byte order; each name's key is made once, not
// at every comparison.
std::vector<DirEntry> sortedEntries(std::vector<DirEntry> entries) {
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) keys.emplace_back(toUpper(entries[i].name), i);
  std::sort(keys.begin(), keys.end(), [&entries](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : entries[a.second].name < entries[b.second].name;
  });
  std::vector<DirEntry> sorted;
  sorted.reserve(entries.size());
  for (const auto& key : keys) sorted.push_back(std::move(entries[key.second]));
  return sorted;
}

using fd::closeFd;
using fd::failure;
using fd::retrying;
using fd::syncFd;

// The file being copied, open for reading.
struct Source {
  int fd = -1;
  off_t size = 0;
  mode_t mode = 0644;
};

IoResult openSource(const std::string& path, Source& source) {
  if (int err = faults::check(faults::Op::Open, path)) return failure(err);
  source.fd = retrying([&] { return sys::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
  if (source.fd < 0) return failure(errno);
  struct stat st {};
  IoResult r;
  if (sys::fstat(source.fd, &st) != 0)
    r = failure(errno);
  else if (!S_ISREG(st.st_mode))
    r = {"Not an ordinary file"};
  if (!r) {
    sys::close(source.fd);
    return r;
  }
  source.size = st.st_size;
  source.mode = st.st_mode & 07777;
  return {};
}

const char* const kSourceChanged = "The file changed while it was being copied";

// Copies the bytes in [offset, end) of one file to the same place in another, a piece at a time.
IoResult copyRange(int from, int to, off_t offset, off_t end, std::vector<char>& piece) {
  while (offset < end) {
    const size_t want = static_cast<size_t>(std::min<off_t>(end - offset, piece.size()));
    const ssize_t got = sys::pread(from, piece.data(), want, offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      return failure(errno);
    }
    if (got == 0) return {kSourceChanged};
    for (ssize_t done = 0; done < got;) {
      const ssize_t n =
          sys::pwrite(to, piece.data() + done, static_cast<size_t>(got - done), offset + done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return failure(errno);
      }
      if (n == 0) return {"Nothing could be written"};
      done += n;
    }
    offset += got;
  }
  return {};
}

// Copies the source's data into `to` in pieces of fixed size, leaving its holes as holes where
// the file system tells where they are, and gives the copy the source's length.
IoResult copyData(const Source& source, int to) {
  if (int err = faults::checkFd(faults::Op::Write, to)) return failure(err);
  constexpr size_t kPiece = size_t{1} << 20;
  std::vector<char> piece(kPiece);
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
  bool holesKnown = true;
#endif
  for (off_t at = 0; at < source.size;) {
    off_t start = at, stop = source.size;
#if defined(SEEK_DATA) && defined(SEEK_HOLE)  // the browser's file system has no holes
    if (holesKnown) {
      start = sys::lseek(source.fd, at, SEEK_DATA);
      if (start < 0 && errno == ENXIO) break;  // nothing but a hole up to the end
      if (start >= 0) stop = sys::lseek(source.fd, start, SEEK_HOLE);
      if (start < 0 || stop < 0) {
        if (errno == ENXIO) return {kSourceChanged};
        if (errno != EINVAL && errno != EOPNOTSUPP) return failure(errno);
        holesKnown = false;  // this file system cannot tell: every byte is copied
        start = at;
        stop = source.size;
      }
    }
#endif
    stop = std::min(stop, source.size);
    if (start >= stop) break;  // data only beyond the length the copy takes
    if (IoResult r = copyRange(source.fd, to, start, stop, piece); !r) return r;
    at = stop;
  }
  if (retrying([&] { return sys::ftruncate(to, source.size); }) != 0) return failure(errno);
  return {};
}

// A copy on its way to the target's name, and what of it is on disk so far.
struct Copy {
  std::string dir, target;
  bool replaces = false;  // the target is there, and the user agreed to replace it
  int fd = -1;
  std::string name;              // the name the copy has on disk now; "" while it has none
  bool unnamedUnusable = false;  // an unnamed file cannot be named here: nothing was made
  bool staged = false;           // a StagedCopy's: linked under the target's own hidden name
};

// The hidden name a staged copy has between its link and its rename over the target.
std::string stagingName(const std::string& target) {
  return hiddenSibling(target, "-saving");
}

// Whether `there`, as found at `name`, is a staged copy of ours that nobody is writing any
// more: a regular file of the user's that nobody else may write and that no lock holds.
bool leftoverCopy(const std::string& name, const EntryFacts& there) {
  if (there.kind != EntryFacts::Kind::File || there.owner != currentUser() ||
      (there.mode & 022) != 0)
    return false;
  const int fd = retrying(
      [&] { return sys::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); });
  if (fd < 0) return false;
  // Read only, the descriptor can ask for a read lock, which fails as well while the Save As
  // holds its write lock.
  struct flock request {};
  request.l_type = F_RDLCK;
  request.l_whence = SEEK_SET;
  struct stat opened {};
  const bool free = retrying([&] { return sys::lock(fd, F_OFD_SETLK, &request); }) == 0 ||
                    errno == EINVAL || errno == EOPNOTSUPP;
  const bool same =
      sys::fstat(fd, &opened) == 0 && opened.st_dev == there.device && opened.st_ino == there.inode;
  sys::close(fd);
  return free && same;
}

// Opens the file the copy is written into (to read too: a staged copy is read back): unnamed
// where the system can make one, so that a kill leaves nothing; else a hidden file beside the
// target, renamed over it at the end.
IoResult createCopyFile(Copy& copy, bool unnamed) {
  if (int err = faults::check(faults::Op::OpenWrite, copy.target)) return failure(err);
  if (unnamed) {
    copy.fd =
        retrying([&] { return sys::open(copy.dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
    if (copy.fd >= 0) return {};
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return failure(errno);
  }
  std::string name = fd::hiddenNameBeside(copy.target);
  name.replace(name.size() - 6, 6, "XXXXXX");
  copy.fd = sys::mkstemp(name.data());
  if (copy.fd < 0) return failure(errno);
  copy.name = name;
  return {};
}

// Gives the open unnamed copy a name, failing with EEXIST if something is there already.
IoResult linkCopy(Copy& copy, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(copy.fd);
  if (sys::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    const int err = errno;
    // Without /proc the descriptor cannot be named; the folder itself is there.
    struct stat st {};
    if (err == ENOENT && sys::stat(copy.dir.c_str(), &st) == 0) copy.unnamedUnusable = true;
    return failure(err);
  }
  copy.name = name;
  return {};
}

// POSIX cannot put an unnamed file over an existing name in one call: the finished copy is
// linked under a hidden name and then renamed over the target. A kill between the two calls
// (at the close between them, or just before the rename) leaves that hidden copy behind.
IoResult linkHidden(Copy& copy) {
  if (copy.staged) {
    const std::string name = stagingName(copy.target);
    IoResult r = linkCopy(copy, name);
    // One that an earlier Save As left when it was killed is taken away first.
    if (!r && r.code == EEXIST) {
      IoResult looked;
      if (leftoverCopy(name, lookAtEntry(name, Storage::Disk, &looked)) &&
          sys::unlink(name.c_str()) == 0)
        r = linkCopy(copy, name);
    }
    if (!r && r.code == EEXIST) r.error = fileNameOf(name) + " is in the way";
    return r;
  }
  for (int tries = 1;; ++tries) {
    IoResult r = linkCopy(copy, fd::hiddenNameBeside(copy.target));
    if (r || r.code != EEXIST || tries == 100) return r;
  }
}

// Puts the finished copy under the target's name: a new name is linked, and fails if a file
// appeared there meanwhile; a hidden name is renamed over the target.
IoResult nameAsTarget(Copy& copy) {
  if (int err = faults::check(faults::Op::Rename, copy.target)) return failure(err);
  if (copy.name.empty()) return linkCopy(copy, copy.target);
  if (sys::rename(copy.name.c_str(), copy.target.c_str()) != 0) return failure(errno);
  copy.name = copy.target;
  return {};
}

// After a failure: takes away what the copy made, or says what could not be.
IoResult undoCopy(Copy& copy, IoResult r) {
  if (copy.fd >= 0) sys::close(copy.fd);
  copy.fd = -1;
  if (copy.name.empty()) return r;
  if (copy.name == copy.target && copy.replaces) {
    r.error += "; " + fileNameOf(copy.target) + " was replaced by the copy all the same";
  } else if (sys::unlink(copy.name.c_str()) != 0) {
    r.error += "; the unfinished copy " + fileNameOf(copy.name) +
               " could not be removed: " + errorText(errno);
  }
  return r;
}

// The source's bytes and permissions in a new file in the target's folder, not yet under the
// target's name. A failure leaves the copy for undoCopy.
IoResult stageCopy(const std::string& from, Copy& copy, bool unnamed) {
  Source source;
  if (IoResult r = openSource(from, source); !r) return r;
  IoResult r = createCopyFile(copy, unnamed);
  if (r) r = copyData(source, copy.fd);
  // A failed close may mean the bytes read were not all there: the copy would be wrong.
  r = closeFd(source.fd, r);
  if (r && sys::fchmod(copy.fd, source.mode) != 0) r = failure(errno);
  return r;
}

// Syncs the staged copy and puts it under the target's name, then syncs the folder.
IoResult publishCopy(Copy& copy) {
  IoResult r;
  if (int err = faults::checkFd(faults::Op::Sync, copy.fd)) r = failure(err);
  if (r) r = syncFd(copy.fd);
  if (r && copy.name.empty()) r = copy.replaces ? linkHidden(copy) : nameAsTarget(copy);
  if (copy.fd >= 0) {
    r = closeFd(copy.fd, r);
    copy.fd = -1;
  }
  if (r && copy.name != copy.target) r = nameAsTarget(copy);
  if (r) r = syncFolderOf(copy.target);
  return r;
}

IoResult copyOnce(const std::string& from, Copy& copy, bool unnamed) {
  IoResult r = stageCopy(from, copy, unnamed);
  if (r) r = publishCopy(copy);
  return r ? r : undoCopy(copy, r);
}

// Where the copy of `from` onto `to` is made; nothing, with the reason, when it cannot be.
std::optional<Copy> copyPlace(const std::string& from, const std::string& to, bool& replaces,
                              IoResult& r) {
  struct stat source {
  }, target{};
  if (sys::stat(from.c_str(), &source) != 0) {
    r = failure(errno);
    return std::nullopt;
  }
  replaces = sys::stat(to.c_str(), &target) == 0;
  if (replaces) {
    if (source.st_dev == target.st_dev && source.st_ino == target.st_ino) {
      r = {"It is the file itself"};
      return std::nullopt;
    }
    if (S_ISDIR(target.st_mode)) {
      r = failure(EISDIR);
      return std::nullopt;
    }
  } else if (!nothingThere(errno)) {
    r = failure(errno);
    return std::nullopt;
  }
  const std::string targetPath = absolutePath(to, &r);
  if (targetPath.empty()) return std::nullopt;  // no folder to make the copy in
  Copy copy;
  copy.dir = parentDirectory(targetPath);
  copy.target = targetPath;
  copy.replaces = replaces;
  return copy;
}

}  // namespace

std::vector<std::string> drives() {
  return {"/"};
}

std::string currentDrive() {
  return "/";
}

IoResult setCurrentDrive(const std::string& drive) {
  if (drive == "/") return {};
  return {"No such drive"};
}

std::string currentDirectory(IoResult* result) {
  if (result) *result = {};
  std::vector<char> buf(PATH_MAX);
  for (;;) {
    if (sys::getcwd(buf.data(), buf.size())) return buf.data();
    if (errno != ERANGE) break;
    buf.resize(buf.size() * 2);
  }
  if (result) *result = {"The current folder cannot be found: " + errorText(errno), errno};
  return "";
}

IoResult setCurrentDirectory(const std::string& path) {
  if (path.empty()) return {"No such directory"};
  if (sys::chdir(path.c_str()) != 0) return {errorText(errno), errno};
  return {};
}

std::string absolutePath(const std::string& name, IoResult* result) {
  if (result) *result = {};
  std::filesystem::path p(name);
  if (!p.is_absolute()) {
    const std::string here = currentDirectory(result);
    if (here.empty()) return "";
    p = std::filesystem::path(here) / p;
  }
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string parentDirectory(const std::string& path) {
  const std::string abs = absolutePath(path);
  if (abs.empty() || abs == "/") return abs;
  return folderOf(abs);
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::vector<DirEntry> listSubdirectories(const std::string& dir, std::string* error) {
  if (error) error->clear();
  return sortedEntries(readEntries(
                           dir, [](const std::string&) { return kDirs; }, error)
                           .dirs);
}

std::vector<DirEntry> listFiles(const std::string& dir, const std::string& pattern,
                                std::string* error) {
  if (error) error->clear();
  auto wants = [&](const std::string& name) { return matchesPattern(name, pattern) ? kFiles : 0u; };
  return sortedEntries(readEntries(dir, wants, error).files);
}

FolderListing listFolder(const std::string& dir, const std::string& pattern) {
  FolderListing listing;
  auto wants = [&](const std::string& name) {
    return kDirs | (matchesPattern(name, pattern) ? kFiles : 0u);
  };
  Entries entries = readEntries(dir, wants, &listing.error);
  listing.subdirectories = sortedEntries(std::move(entries.dirs));
  listing.files = sortedEntries(std::move(entries.files));
  return listing;
}

bool matchesPattern(const std::string& name, const std::string& pattern) {
  if (pattern.empty()) return true;
  // Several patterns may be given, separated by ';'.
  std::string_view rest = pattern;
  for (;;) {
    size_t semi = rest.find(';');
    std::string_view one = rest.substr(0, semi);
    if (!one.empty() && matchOne(name, one)) return true;
    if (semi == std::string_view::npos) return false;
    rest.remove_prefix(semi + 1);
  }
}

std::string findFile(const std::string& dir, const std::string& name, std::string* error) {
  if (error) error->clear();
  if (name.empty() || name.find_first_of("/\\:*?") != std::string::npos) return {};
  // A folder too deep to be named with its file in one path is searched as the current
  // folder, when it is that, and the file named by its name alone.
  const std::string here;
  const std::string& in =
      joinPath(dir, name).size() >= PATH_MAX && dir == currentDirectory() ? here : dir;
  // The exact spelling wins, found without reading the folder; a case twin is taken only from
  // a whole listing.
  std::string unreadable;
  const std::string exact = joinPath(in, name);
  if (kindOf(exact, &unreadable) == Kind::File) return exact;
  if (!unreadable.empty()) {
    if (error) *error = unreadable;
    return {};
  }
  const std::string wanted = toUpper(name);
  const std::vector<DirEntry> found =
      readEntries(
          in, [&](const std::string& entry) { return toUpper(entry) == wanted ? kFiles : 0u; },
          &unreadable, [&](const std::string& entry) { return entry == name; })
          .files;
  for (const DirEntry& e : found)
    if (e.name == name) return joinPath(in, e.name);
  if (!unreadable.empty()) {
    if (error) *error = unreadable;
    return {};
  }
  if (found.empty()) return {};
  // Of several case twins, the one a sorted listing shows first.
  const auto first = std::min_element(found.begin(), found.end(),
                                      [](const auto& a, const auto& b) { return a.name < b.name; });
  return joinPath(in, first->name);
}

IoResult copyFile(const std::string& from, const std::string& to) {
  bool replaces = false;
  IoResult r;
  const std::optional<Copy> start = copyPlace(from, to, replaces, r);
  // Copying onto itself would change nothing.
  if (!start) return r.error == "It is the file itself" ? IoResult{} : r;
  Copy copy = *start;
  r = copyOnce(from, copy, true);
  if (!r && copy.unnamedUnusable) {
    copy = *start;
    r = copyOnce(from, copy, false);
  }
  return r;
}

struct StagedCopy::Held {
  Copy copy;
  bool published = false;
};

std::optional<StagedCopy> StagedCopy::make(const std::string& from, const std::string& to,
                                           IoResult* result) {
  IoResult r;
  bool replaces = false;
  std::optional<Copy> start = copyPlace(from, to, replaces, r);
  if (!start) {
    if (result) *result = r;
    return std::nullopt;
  }
  // Linked in only at the end, the copy must be one the system can name then: where /proc
  // cannot name a descriptor, it is a hidden file from the start.
  struct stat proc {};
  const bool unnamed = ::stat("/proc/self/fd", &proc) == 0;
  StagedCopy staged;
  staged.held_ = std::make_unique<Held>();
  staged.held_->copy = *start;
  staged.held_->copy.staged = true;
  r = stageCopy(from, staged.held_->copy, unnamed);
  if (r) {
    // Held locked until it is published, so that it is never taken for a kill's leftover.
    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    if (retrying([&] { return sys::lock(staged.held_->copy.fd, F_OFD_SETLK, &request); }) != 0 &&
        errno != EINVAL && errno != EOPNOTSUPP)
      r = failure(errno);
  }
  if (!r) {
    r = undoCopy(staged.held_->copy, r);
    staged.held_->published = true;  // nothing left to take away
    if (result) *result = r;
    return std::nullopt;
  }
  if (result) *result = {};
  return staged;
}

StagedCopy::StagedCopy() = default;
StagedCopy::StagedCopy(StagedCopy&&) noexcept = default;
StagedCopy& StagedCopy::operator=(StagedCopy&&) noexcept = default;

StagedCopy::~StagedCopy() {
  if (held_ && !held_->published) undoCopy(held_->copy, {});
}

bool StagedCopy::replaces() const {
  return held_->copy.replaces;
}

std::optional<BinaryFile> StagedCopy::open(IoResult* result) const {
  const int fd = ::fcntl(held_->copy.fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    if (result) *result = failure(errno);
    return std::nullopt;
  }
  if (result) *result = {};
  return BinaryFile::adopt(fd);
}

IoResult StagedCopy::publish() {
  IoResult r = publishCopy(held_->copy);
  if (!r) r = undoCopy(held_->copy, r);
  held_->published = true;
  return r;
}

IoResult removeLeftoverCopy(const std::string& path) {
  const std::string name = stagingName(path);
  IoResult looked;
  const EntryFacts there = lookAtEntry(name, Storage::Disk, &looked);
  if (!looked) return looked;
  // One that cannot be removed (a medium that cannot be written) harms nobody where it is.
  if (leftoverCopy(name, there)) sys::unlink(name.c_str());
  return {};
}

bool isSameFile(const std::string& a, const std::string& b, std::string* error) {
  if (error) error->clear();
  struct stat sa {
  }, sb{};
  for (auto [path, st] : {std::pair{&a, &sa}, std::pair{&b, &sb}}) {
    if (sys::stat(path->c_str(), st) == 0) continue;
    if (error && !nothingThere(errno)) *error = errorText(errno);
    return false;
  }
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool fileExists(const std::string& path, std::string* error) {
  if (error) error->clear();
  if (memory_files::find(path)) return true;
  if (path.empty()) return false;
  struct stat st {};
  if (sys::stat(path.c_str(), &st) == 0) return true;
  if (error && !nothingThere(errno)) *error = errorText(errno);
  return false;
}

IoResult removeFile(const std::string& path) {
  if (sys::unlink(path.c_str()) != 0) return {errorText(errno)};
  return {};
}

// Read with stdio: a file stream here would link the whole C++ locale machinery into the program.
long long availableMemory() {
  FILE* in = std::fopen("/proc/meminfo", "re");
  if (in == nullptr) return 0;
  long long result = 0;
  char line[256];
  while (std::fgets(line, sizeof line, in) != nullptr) {
    long long kib = 0;
    if (std::sscanf(line, "MemAvailable: %lld", &kib) == 1) {
      result = kib * 1024;
      break;
    }
  }
  std::fclose(in);
  return result;
}

std::string toUpper(std::string text) {
  for (char& c : text) c = upperChar(c);
  return text;
}

}  // namespace platform
