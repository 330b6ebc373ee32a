// A child process on a pseudo-terminal for tests of programs that drive a real terminal.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/vt_screen.h"

namespace testsupport {

// A child process on a fresh pseudo-terminal, driven from the test: its output is collected
// as it comes, and the terminal can be typed into and resized.
class PtyChild {
 public:
  // Runs body in the child with the given TERM; the child exits 0 when body returns.
  template <typename Body>
  PtyChild(const char* term, int rows, int cols, Body body) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", term, 1);
      body();
      _exit(0);
    }
  }
  ~PtyChild() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }
  // Reads until `text` is in the output at or after `from`; false when 5 s pass without it.
  bool waitFor(std::string_view text, size_t from = 0) {
    while (output_.find(text, from) == std::string::npos)
      if (!readSome()) return false;
    return true;
  }
  // Reads until the terminal, played on a VT model of rows x cols, shows what `shows` wants;
  // false when 5 s pass without it.
  bool waitForScreen(int rows, int cols, const std::function<bool(const VtScreen&)>& shows) {
    for (;;) {
      VtScreen screen(rows, cols);
      screen.feed(output_);
      if (shows(screen)) return true;
      if (!readSome()) return false;
    }
  }
  void type(std::string_view bytes) { (void)!write(master_, bytes.data(), bytes.size()); }
  void send(int sig) { kill(pid_, sig); }
  // The terminal's modes as the child last set them (the pty's master shares them).
  termios modes() const {
    termios modes{};
    tcgetattr(master_, &modes);
    return modes;
  }
  // Sets the terminal's modes from outside, as a shell does for a job that stopped.
  void setModes(const termios& modes) { tcsetattr(master_, TCSANOW, &modes); }
  // The terminal goes away, as when its window is closed.
  void hangUp() {
    close(master_);
    master_ = -1;
  }
  // Waits up to 5 s for the child to end; its wait status, nothing if it goes on.
  std::optional<int> waitForEnd() {
    for (int i = 0; i < 500 && pid_ > 0; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      usleep(10000);
    }
    return std::nullopt;
  }
  // The kernel tells the child's terminal with a SIGWINCH.
  void resize(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  // Reads the rest of the output and waits for the child; its wait status.
  int finish() {
    while (readSome()) {
    }
    int status = 0;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  bool readSome() {
    if (pid_ <= 0) return false;
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, 5000) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;  // EIO once the child has gone
    output_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  std::string output_;
};

}  // namespace testsupport
