#include "terminal/terminal_session.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace terminal {
namespace {

struct ChildRun {
  std::string output;  // everything the child wrote to its terminal
  int status = 0;
};

// Runs body in a child process on a fresh pseudo-terminal of 80 x 25 with the given TERM.
template <typename Body>
ChildRun onPseudoTerminal(const char* term, Body body) {
  int master = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    setenv("TERM", term, 1);
    body();
    _exit(0);
  }
  ChildRun run;
  if (pid < 0) return run;
  char buffer[4096];
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 5000) <= 0) break;
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has gone
    run.output.append(buffer, static_cast<size_t>(n));
  }
  waitpid(pid, &run.status, 0);
  close(master);
  return run;
}

TEST(TerminalSessionTest, FatalSignalsRestoreTheTerminalAndEndByTheSignal) {
  for (int sig : {SIGQUIT, SIGTERM, SIGINT, SIGHUP}) {
    const ChildRun run = onPseudoTerminal("xterm-256color", [sig] {
      TerminalSession session;
      std::raise(sig);
    });
    ASSERT_TRUE(WIFSIGNALED(run.status)) << sig;
    EXPECT_EQ(WTERMSIG(run.status), sig);
    const std::string& out = run.output;
    const size_t on = out.find("\033[?2004h");
    ASSERT_NE(on, std::string::npos) << "bracketed paste turned on, signal " << sig;
    EXPECT_NE(out.find("\033[?1000h", 0), std::string::npos) << "mouse reports turned on";
    for (const char* off : {"\033[?2004l", "\033[?1000l", "\033[?1006l", "\033[?1049l"})
      EXPECT_NE(out.find(off, on), std::string::npos)
          << "restore sequence lacks " << off + 1 << ", signal " << sig;
  }
}

TEST(TerminalSessionTest, LeavingTurnsTheModesOff) {
  const ChildRun run = onPseudoTerminal("xterm-256color", [] { TerminalSession session; });
  ASSERT_TRUE(WIFEXITED(run.status));
  const size_t on = run.output.find("\033[?2004h");
  ASSERT_NE(on, std::string::npos);
  EXPECT_NE(run.output.find("\033[?2004l", on), std::string::npos);
  EXPECT_NE(run.output.find("\033[?1000l", on), std::string::npos);
}

TEST(TerminalSessionTest, TerminalsThatCannotBeDrivenAreRefusedBeforeDrawing) {
  for (const char* term : {"dumb", "no-such-terminal-type", ""}) {
    const ChildRun run = onPseudoTerminal(term, [] {
      try {
        TerminalSession session;
      } catch (const UnusableTerminal&) {
        _exit(2);
      }
      _exit(0);
    });
    ASSERT_TRUE(WIFEXITED(run.status)) << term;
    EXPECT_EQ(WEXITSTATUS(run.status), 2) << term;
    EXPECT_EQ(run.output, "") << term;
  }
}

}  // namespace
}  // namespace terminal

namespace {

// Without colours the paper of windows, boxes and the desktop stays plain and only the
// toolkit's highlight backgrounds turn to reverse video.
TEST(MonochromeTest, OnlyHighlightsAreReverse) {
  const struct {
    const char* cell;
    uint8_t bg;
    bool reverse;
  } cases[] = {
      {"window text and labels", forms::kLightGrey, false},
      {"text box", forms::kWhite, false},
      {"desktop and the key-help line", forms::kCyan, false},
      {"focused list selection, active title", forms::kBlue, true},
      {"unfocused list selection", forms::kDarkGrey, true},
      {"menu highlight", forms::kBlack, true},
      {"menu bar of the main window", forms::kLightBlue, true},
  };
  for (const auto& c : cases) EXPECT_EQ(terminal::monochromeReverse(c.bg), c.reverse) << c.cell;
}

}  // namespace
