#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/binary_file.h"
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

// Reads dir's entries of the wanted kind whose names `accept` takes, in directory order; only
// those names are looked at. `enough` ends the reading early. The first reason an entry or
// the directory could not be read goes to `error`; the entries read are returned all the same.
std::vector<DirEntry> readEntries(const std::string& dir, Kind wanted,
                                  const std::function<bool(const std::string&)>& accept,
                                  std::string* error,
                                  const std::function<bool(const std::string&)>& enough = {}) {
  std::vector<DirEntry> out;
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
    if (name == "." || name == ".." || !accept(name)) continue;
    std::string why;
    if (kindOf(joinPath(dir, name), &why) != wanted) {
      if (firstError.empty()) firstError = why;
      continue;
    }
    out.push_back({name});
    if (enough && enough(name)) break;
  }
  ::closedir(d);
  if (error) *error = firstError;
  return out;
}

std::vector<DirEntry> listEntries(const std::string& dir, Kind wanted, const std::string* pattern,
                                  std::string* error) {
  std::vector<DirEntry> out = readEntries(
      dir, wanted,
      [&](const std::string& name) { return !pattern || matchesPattern(name, *pattern); }, error);
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) {
    const std::string ua = toUpper(a.name), ub = toUpper(b.name);
    return ua != ub ? ua < ub : a.name < b.name;
  });
  return out;
}

IoResult writeAll(int fd, const std::vector<char>& data) {
  if (int err = faults::checkFd(faults::Op::Write, fd)) return {errorText(err)};
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = sys::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {errorText(errno)};
    }
    if (n == 0) return {"Nothing could be written"};
    done += static_cast<size_t>(n);
  }
  return {};
}

IoResult readAll(const std::string& path, std::vector<char>& data, mode_t& mode) {
  if (int err = faults::check(faults::Op::Open, path)) return {errorText(err)};
  int fd;
  do {
    fd = sys::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {errorText(errno)};
  struct stat st {};
  if (sys::fstat(fd, &st) != 0) {
    const int err = errno;
    sys::close(fd);
    return {errorText(err)};
  }
  if (!S_ISREG(st.st_mode)) {
    sys::close(fd);
    return {"Not an ordinary file"};
  }
  mode = st.st_mode & 07777;
  data.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = sys::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      sys::close(fd);
      return {errorText(err)};
    }
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
  }
  // A failed close may mean the bytes read were not all there: the copy would be wrong.
  if (sys::close(fd) != 0 && errno != EINTR) return {errorText(errno)};
  return {};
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
  std::string abs = absolutePath(path);
  if (abs.empty() || abs == "/") return abs;
  size_t slash = abs.find_last_of('/');
  if (slash == 0 || slash == std::string::npos) return "/";
  return abs.substr(0, slash);
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::vector<DirEntry> listSubdirectories(const std::string& dir, std::string* error) {
  if (error) error->clear();
  return listEntries(dir, Kind::Dir, nullptr, error);
}

std::vector<DirEntry> listFiles(const std::string& dir, const std::string& pattern,
                                std::string* error) {
  if (error) error->clear();
  return listEntries(dir, Kind::File, &pattern, error);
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
  const std::string wanted = toUpper(name);
  std::string unreadable;
  // An exact spelling wins and ends the search; a case twin is taken only from a whole listing.
  const std::vector<DirEntry> found = readEntries(
      dir, Kind::File, [&](const std::string& entry) { return toUpper(entry) == wanted; },
      &unreadable, [&](const std::string& entry) { return entry == name; });
  for (const DirEntry& e : found)
    if (e.name == name) return joinPath(dir, e.name);
  if (!unreadable.empty()) {
    if (error) *error = unreadable;
    return {};
  }
  if (found.empty()) return {};
  // Of several case twins, the one a sorted listing shows first.
  const auto first = std::min_element(found.begin(), found.end(),
                                      [](const auto& a, const auto& b) { return a.name < b.name; });
  return joinPath(dir, first->name);
}

IoResult copyFile(const std::string& from, const std::string& to) {
  struct stat source {
  }, target{};
  if (sys::stat(from.c_str(), &source) != 0) return {errorText(errno)};
  if (sys::stat(to.c_str(), &target) == 0) {
    // Copying onto itself would change nothing.
    if (source.st_dev == target.st_dev && source.st_ino == target.st_ino) return {};
    if (S_ISDIR(target.st_mode)) return {"Is a directory"};
  } else if (!nothingThere(errno)) {
    return {errorText(errno)};
  }
  std::vector<char> data;
  mode_t mode = 0644;
  if (IoResult r = readAll(from, data, mode); !r) return r;

  // Write a temporary file beside the target and rename it over, so that a failed copy never
  // leaves a half-written target behind.
  IoResult where;
  const std::string targetPath = absolutePath(to, &where);
  if (targetPath.empty()) return where;  // no folder to put the temporary file in
  std::string dir = parentDirectory(targetPath);
  std::string base = targetPath.substr(targetPath.find_last_of('/') + 1);
  std::string tmpl = joinPath(dir, "." + base + ".XXXXXX");
  std::vector<char> tmpName(tmpl.begin(), tmpl.end());
  tmpName.push_back('\0');
  if (int err = faults::check(faults::Op::OpenWrite, targetPath)) return {errorText(err)};
  int fd = sys::mkstemp(tmpName.data());
  if (fd < 0) return {errorText(errno)};
  IoResult r = writeAll(fd, data);
  if (r && sys::fchmod(fd, mode) != 0) r = {errorText(errno)};
  if (r) {
    if (int err = faults::checkFd(faults::Op::Sync, fd)) r = {errorText(err)};
  }
  if (r) {
    int synced;
    do {
      synced = sys::fsync(fd);
    } while (synced != 0 && errno == EINTR);
    if (synced != 0) r = {errorText(errno)};
  }
  // close(2) is never retried: under Linux the descriptor is gone even after EINTR.
  if (sys::close(fd) != 0 && r && errno != EINTR) r = {errorText(errno)};
  if (r) {
    if (int err = faults::check(faults::Op::Rename, targetPath)) r = {errorText(err)};
  }
  if (r && sys::rename(tmpName.data(), targetPath.c_str()) != 0) r = {errorText(errno)};
  if (!r && sys::unlink(tmpName.data()) != 0) {
    const std::string left = tmpName.data();
    r.error += "; the unfinished copy " + left.substr(left.find_last_of('/') + 1) +
               " could not be removed: " + errorText(errno);
  }
  return r;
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
