/*
 * Keeps the state behind the injected failures, in function-local statics without a lock. One
 * table holds faults matched by operation and path, another the writes that are to store other
 * bytes, and a separate walk numbers system calls and fails or kills by number. The flags in
 * detail let the inline checks in the header skip all this while nothing is set, so they must
 * change together with the tables. Paths are made canonical when a fault is stored, to compare
 * equal with the names the kernel gives for descriptors.
 */
#include "platform/fault_injection.h"

#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform::faults {
namespace detail {
bool armed = false;
bool stepping = false;
bool otherBytesArmed = false;
}  // namespace detail

namespace {

struct Walk {
  std::map<int, int> failures;  // step number -> its error; none: count only
  int killBefore = 0;           // the step the process dies at; 0: none
  std::vector<StepRecord> log;
};

Walk& walk() {
  static Walk w;
  return w;
}

// The descriptor's path as the kernel knows it; a deleted file keeps its old name.
std::string pathOfFd(int fd) {
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::vector<char> buf(4096);
  // Calls readlink directly, not through platform::sys, so looking up a name is not itself counted
  // as a step.
  ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  std::string path(buf.data(), static_cast<size_t>(n));
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() &&
      path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
    path.resize(path.size() - kDeleted.size());
  return path;
}

std::vector<Fault>& table() {
  static std::vector<Fault> faults;
  return faults;
}

std::string canonical(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p =
      std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? path : p.string();
}

// The character after the prefix must be a slash: "/tmp/a" covers "/tmp/a/b" but not "/tmp/ab".
bool covers(const std::string& faultPath, const std::string& path) {
  if (path == faultPath) return true;
  return path.size() > faultPath.size() && path.compare(0, faultPath.size(), faultPath) == 0 &&
         (faultPath.back() == '/' || path[faultPath.size()] == '/');
}

// A fault on Open also catches OpenWrite, but one on OpenWrite leaves plain opens alone.
bool matches(Op wanted, Op actual) {
  return wanted == actual || (wanted == Op::Open && actual == Op::OpenWrite);
}

struct OtherBytes {
  std::string path;
  int skip = 0;
};

std::vector<OtherBytes>& otherBytesTable() {
  static std::vector<OtherBytes> writes;
  return writes;
}

int fireResolved(Op op, const std::string& path) {
  auto& faults = table();
  for (size_t i = 0; i < faults.size(); ++i) {
    Fault& f = faults[i];
    if (!matches(f.op, op) || !covers(f.path, path)) continue;
    // Faults behind the one that fires are not counted down: two on the same file with skips 0 and
    // 1 fail the first and third operations.
    if (f.skip > 0) {
      --f.skip;
      continue;
    }
    // Taken out of the table before the hook runs, because the hook may inject faults or do file
    // operations that change the table and would leave f dangling.
    Fault fired = std::move(f);
    faults.erase(faults.begin() + static_cast<std::ptrdiff_t>(i));
    detail::armed = !faults.empty();
    if (fired.before) fired.before();
    return fired.error;
  }
  return 0;
}

}  // namespace

void inject(Fault fault) {
  fault.path = canonical(fault.path);
  table().push_back(std::move(fault));
  detail::armed = true;
}

void clear() {
  table().clear();
  detail::armed = false;
  walk() = Walk{};
  detail::stepping = false;
  otherBytesTable().clear();
  detail::otherBytesArmed = false;
}

void countSteps() {
  failStep(0, 0);
}

void failStep(int n, int error) {
  walk() = Walk{};
  if (n > 0) walk().failures[n] = error;
  detail::stepping = true;
}

// Keeps the log and the numbering, so n still counts from the start of the walk.
void alsoFailStep(int n, int error) {
  walk().failures[n] = error;
}

void killBeforeStep(int n) {
  walk() = Walk{};
  walk().killBefore = n;
  detail::stepping = true;
}

int stepCount() {
  return static_cast<int>(walk().log.size());
}

// Refers to the live log: later steps add to it, and a new walk or clear() empties it.
const std::vector<StepRecord>& steps() {
  return walk().log;
}

int pending() {
  return static_cast<int>(table().size() + otherBytesTable().size());
}

void storeOtherBytesNext(std::string path, int skip) {
  otherBytesTable().push_back({canonical(path), skip});
  detail::otherBytesArmed = true;
}

namespace detail {

int fire(Op op, const std::string& path) {
  return fireResolved(op, canonical(path));
}

int fireFd(Op op, int fd) {
  std::string path = pathOfFd(fd);
  return path.empty() ? 0 : fireResolved(op, path);
}

int step(Op op, const std::string& path) {
  Walk& w = walk();
  w.log.push_back({op, path});
  // The step is logged first, so the log's size is its number, counted from 1, and a killBefore of
  // 0 never matches.
  if (static_cast<int>(w.log.size()) == w.killBefore) ::raise(SIGKILL);
  const auto failure = w.failures.find(static_cast<int>(w.log.size()));
  return failure == w.failures.end() ? 0 : failure->second;
}

// A descriptor without a known path still counts as a step, with an empty path, which keeps the
// numbering complete.
int stepFd(Op op, int fd) {
  return step(op, pathOfFd(fd));
}

bool fireOtherBytes(int fd) {
  const std::string path = pathOfFd(fd);
  if (path.empty()) return false;
  auto& writes = otherBytesTable();
  for (size_t i = 0; i < writes.size(); ++i) {
    if (!covers(writes[i].path, path)) continue;
    if (writes[i].skip > 0) {
      --writes[i].skip;
      continue;
    }
    writes.erase(writes.begin() + static_cast<std::ptrdiff_t>(i));
    detail::otherBytesArmed = !writes.empty();
    return true;
  }
  return false;
}

}  // namespace detail
}  // namespace platform::faults
