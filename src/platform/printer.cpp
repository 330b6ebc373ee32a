#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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

IoResult failure(const char* what, const PrintTarget& target, const std::string& reason) {
  const char* separator = target.shown.ends_with(':') ? " " : ": ";  // "LPT1: Disk full"
  return IoResult{std::string(what) + " " + target.shown + separator + reason};
}

IoResult failure(const char* what, const PrintTarget& target, int err) {
  return failure(what, target, errorText(err));
}

// Why a non-blocking open failed, in the user's terms.
std::string openErrorText(const std::string& path, int err) {
  struct stat st {};
  if (err == ENXIO && sys::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
    return "Nothing is reading from it";
  }
  return errorText(err);
}

// A write to a pipe whose reader has gone raises SIGPIPE, which would end the program: it is
// held back for the write and, when the write caused it, taken off again.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeHeld() {
    if (raised_ && !wasPending_) {
      const timespec now{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;
  void raised() { raised_ = true; }

 private:
  sigset_t pipe_{};
  sigset_t old_{};
  bool wasPending_ = false;
  bool raised_ = false;
};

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
  if (fd_ >= 0) sys::close(fd_);
}

namespace {

int openRetrying(const std::string& path, int flags) {
  int fd;
  do {
    fd = sys::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

IoResult PrinterChannel::open(const std::string& destination) {
  if (fd_ >= 0) {
    IoResult closed = close();
    if (!closed) return closed;
  }
  target_ = resolvePrintTarget(destination, deviceDir_);
  // Never wait in open: a pipe nobody reads or a port without a ready printer would hang.
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  if (target_.append) flags |= O_APPEND;
  if (int err = faults::check(faults::Op::OpenWrite, target_.path))
    return failure("Cannot open", target_, err);
  created_ = false;
  int fd = openRetrying(target_.path, flags);
  // Only an ordinary file name in append mode may bring a new file into being; one the job
  // made is removed again when the job fails.
  if (fd < 0 && errno == ENOENT && target_.append && !target_.port) {
    fd = openRetrying(target_.path, flags | O_CREAT | O_EXCL);
    created_ = fd >= 0;
  }
  if (fd < 0) return failure("Cannot open", target_, openErrorText(target_.path, errno));
  // Without its type and length a file's old bytes could not be told from the report's.
  struct stat st {};
  if (sys::fstat(fd, &st) != 0) {
    IoResult result = failure("Cannot open", target_, errno);
    sys::close(fd);
    regular_ = created_;
    startSize_ = 0;
    fd_ = -1;
    result.error += undo();
    return result;
  }
  regular_ = S_ISREG(st.st_mode);
  startSize_ = regular_ ? st.st_size : 0;
  // A device name that is in fact a regular file gets the report alone, no old tail after it.
  if (!target_.append && !target_.port && regular_) {
    int result;
    do {
      result = sys::ftruncate(fd, 0);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
      const int err = errno;
      sys::close(fd);
      return failure("Cannot write to", target_, err);
    }
    startSize_ = 0;
  }
  fd_ = fd;
  deadline_ = std::chrono::steady_clock::now() + waitLimit_;
  return {};
}

IoResult PrinterChannel::write(std::string_view bytes) {
  if (fd_ < 0) return IoResult{"Cannot write to " + target_.shown + ": not open"};
  if (int err = faults::checkFd(faults::Op::Write, fd_))
    return failure("Cannot write to", target_, err);
  SigpipeHeld sigpipe;
  while (!bytes.empty()) {
    const ssize_t n = sys::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      const int err = errno;
      if (err == EPIPE) sigpipe.raised();
      return failure("Cannot write to", target_, err);
    }
    // Not ready: wait for room, within what is left of the job's limit.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) return failure("Cannot write to", target_, "Not ready (timed out)");
    pollfd p{fd_, POLLOUT, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 60000)));
    if (ready < 0 && errno != EINTR) return failure("Cannot write to", target_, errno);
  }
  return {};
}

IoResult PrinterChannel::close() {
  if (fd_ < 0) return {};
  IoResult result;
  // Devices may not support fsync; only a file needs its data on disk.
  if (regular_) {
    int synced = 0;
    if (int err = faults::checkFd(faults::Op::Sync, fd_)) {
      synced = -1;
      errno = err;
    } else {
      do {
        synced = sys::fsync(fd_);
      } while (synced != 0 && errno == EINTR);
    }
    if (synced != 0) {
      result = failure("Cannot write to", target_, errno);
      result.error += cancel().error;
      return result;
    }
  }
  // close(2) is never retried: under Linux the descriptor is gone even after EINTR.
  if (sys::close(fd_) != 0 && errno != EINTR) {
    result = failure("Cannot close", target_, errno);
    fd_ = -1;
    result.error += undo();
  }
  fd_ = -1;
  return result;
}

IoResult PrinterChannel::cancel() {
  if (fd_ < 0) return {};
  IoResult result{undo()};
  sys::close(fd_);
  fd_ = -1;
  return result;
}

std::string PrinterChannel::undo() {
  if (!regular_) return {};
  regular_ = false;
  int result;
  if (created_) {
    result = sys::unlink(target_.path.c_str());
    if (result != 0) return "; " + target_.shown + " could not be removed: " + errorText(errno);
    return {};
  }
  do {
    result = fd_ >= 0 ? sys::ftruncate(fd_, startSize_)
                      : sys::truncate(target_.path.c_str(), startSize_);
  } while (result != 0 && errno == EINTR);
  if (result != 0)
    return "; what was written could not be taken off " + target_.shown + ": " + errorText(errno);
  return {};
}

IoResult printText(const std::string& destination, std::string_view text,
                   const std::string& deviceDir, std::chrono::milliseconds waitLimit) {
  PrinterChannel channel(deviceDir, waitLimit);
  IoResult result = channel.open(destination);
  if (!result) return result;
  result = channel.write(text);
  if (!result) {
    result.error += channel.cancel().error;
    return result;
  }
  return channel.close();
}

}  // namespace platform
