#include "platform/memory_files.h"

#include <map>

namespace platform::memory_files {
namespace detail {
bool any = false;
}

namespace {

// A map keeps each file's bytes at one address while others come and go.
std::map<std::string, Bytes, std::less<>>& files() {
  static std::map<std::string, Bytes, std::less<>> held;
  return held;
}

std::vector<Write>& writeLog() {
  static std::vector<Write> log;
  return log;
}
bool logging = false;

}  // namespace

void logWrites() {
  logging = true;
}

const std::vector<Write>& writes() {
  return writeLog();
}

void clearWrites() {
  writeLog().clear();  // keeps its memory for the next input's writes
}

Bytes& put(const std::string& path, Bytes bytes) {
  Bytes& held = files()[path];
  held = std::move(bytes);
  detail::any = true;
  return held;
}

void remove(const std::string& path) {
  files().erase(path);
  detail::any = !files().empty();
}

void clear() {
  files().clear();
  detail::any = false;
}

namespace detail {

Bytes* find(const std::string& path) {
  auto it = files().find(path);
  return it == files().end() ? nullptr : &it->second;
}

void noteWrite(const Bytes* file, uint64_t offset, uint64_t length) {
  if (logging) writeLog().push_back({file, offset, length});
}

}  // namespace detail
}  // namespace platform::memory_files
