#include "platform/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fault_injection.h"

namespace platform {

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// 1-3 for "LPT1".."LPT3" with an optional colon, any case; 0 otherwise.
int portNumber(const std::string& name) {
  std::string u = upper(name);
  if (u.size() == 5 && u.back() == ':') u.pop_back();
  if (u.size() != 4 || u.compare(0, 3, "LPT") != 0) return 0;
  if (u[3] < '1' || u[3] > '3') return 0;
  return u[3] - '0';
}

IoResult failure(const char* what, const PrintTarget& target, int err) {
  const char* separator = target.shown.ends_with(':') ? " " : ": ";  // "LPT1: Disk full"
  return IoResult{std::string(what) + " " + target.shown + separator + errorText(err)};
}

}  // namespace

PrintTarget resolvePrintTarget(const std::string& destination, const std::string& deviceDir) {
  const std::string name = destination.empty() ? "LPT1" : destination;
  PrintTarget target;
  target.shown = name;
  target.append = !(name.size() == 5 && name.back() == ':');
  if (int n = portNumber(name)) {
    target.port = true;
    target.path = deviceDir + "/lp" + std::to_string(n - 1);
  } else {
    target.path = name;
  }
  return target;
}

PrinterChannel::~PrinterChannel() {
  if (fd_ >= 0) ::close(fd_);
}

IoResult PrinterChannel::open(const std::string& destination) {
  if (fd_ >= 0) {
    IoResult closed = close();
    if (!closed) return closed;
  }
  target_ = resolvePrintTarget(destination, deviceDir_);
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
  if (target_.append) flags |= O_APPEND;
  // Only an ordinary file name in append mode may bring a new file into being.
  if (target_.append && !target_.port) flags |= O_CREAT;
  if (int err = faults::check(faults::Op::OpenWrite, target_.path))
    return failure("Cannot open", target_, err);
  int fd;
  do {
    fd = ::open(target_.path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return failure("Cannot open", target_, errno);
  fd_ = fd;
  return {};
}

IoResult PrinterChannel::write(std::string_view bytes) {
  if (fd_ < 0) return IoResult{"Cannot write to " + target_.shown + ": not open"};
  if (int err = faults::checkFd(faults::Op::Write, fd_))
    return failure("Cannot write to", target_, err);
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure("Cannot write to", target_, errno);
    }
    if (n == 0) return failure("Cannot write to", target_, EIO);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

IoResult PrinterChannel::close() {
  if (fd_ < 0) return {};
  IoResult result;
  struct stat st {};
  // Devices may not support fsync; only a file needs its data on disk.
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
    if (int err = faults::checkFd(faults::Op::Sync, fd_))
      result = failure("Cannot write to", target_, err);
    else if (::fsync(fd_) != 0)
      result = failure("Cannot write to", target_, errno);
  }
  if (::close(fd_) != 0 && result.ok()) result = failure("Cannot close", target_, errno);
  fd_ = -1;
  return result;
}

IoResult printText(const std::string& destination, std::string_view text,
                   const std::string& deviceDir) {
  PrinterChannel channel(deviceDir);
  IoResult result = channel.open(destination);
  if (!result) return result;
  result = channel.write(text);
  IoResult closed = channel.close();
  return result ? closed : result;
}

}  // namespace platform
