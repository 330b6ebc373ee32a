#include "terminal/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "forms/desktop.h"
#include "platform/printer.h"
#include "support/pty_child.h"
#include "support/vt_screen.h"
#include "terminal/input_router.h"

namespace terminal {
namespace {

using testsupport::PtyChild;

// The DEC private modes the session turns on while it runs and off on every way out.
struct SessionMode {
  int mode;
  const char* what;
};
constexpr SessionMode kSessionModes[] = {{1049, "alternate screen"},
                                         {1000, "mouse reports"},
                                         {1006, "SGR mouse coordinates"},
                                         {2004, "bracketed paste"},
                                         {1036, "meta sends escape"}};

// The session's restore on leaving starts by turning bracketed paste off.
constexpr std::string_view kModesOffStart = "\033[?2004l";

struct ChildRun {
  bool started = false;
  std::string output;  // everything the child wrote to its terminal
  int status = 0;
};

// Runs body in a child process on a fresh pseudo-terminal of 80 x 25 with the given TERM.
template <typename Body>
ChildRun onPseudoTerminal(const char* term, Body body) {
  PtyChild child(term, 25, 80, body);
  ChildRun run;
  if (!child.started()) return run;
  run.started = true;
  run.status = child.finish();
  run.output = child.output();
  return run;
}

// A screen to paint: fixed cells, key presses handed to a callback.
class TestSurface : public forms::Surface {
 public:
  void key(const forms::KeyEvent& event) override {
    if (onKey) onKey(event);
  }
  void mouse(const forms::MouseEvent&) override {}
  void paste(std::string_view) override {}
  const forms::Screen& render() override { return screen; }
  bool cursor(int&, int&) const override { return false; }
  forms::MousePointer pointer() const override { return forms::MousePointer::Default; }
  bool quitRequested() const override { return quit; }
  std::optional<std::chrono::steady_clock::time_point> nextChange() const override {
    return change;
  }

  forms::Screen screen;
  std::optional<std::chrono::steady_clock::time_point> change;
  std::function<void(const forms::KeyEvent&)> onKey;
  bool quit = false;
};

// In a child: a session over a surface showing `mark` at (row, col) that counts the keys it
// gets ("Keys seen: N" at the start of row countRow) and ends at 'q'.
void runKeyCounter(std::string_view mark, int row, int col, int countRow) {
  TestSurface surface;
  surface.screen.text(row, col, mark, forms::kBlack, forms::kLightGrey);
  int keys = 0;
  surface.onKey = [&](const forms::KeyEvent& event) {
    surface.screen.text(countRow, 0, "Keys seen: " + std::to_string(++keys), forms::kBlack,
                        forms::kLightGrey);
    if (event.ch == 'q') surface.quit = true;
  };
  TerminalSession session;
  session.run(surface);
}

TEST(TerminalSessionTest, FatalSignalsRestoreTheTerminalAndEndByTheSignal) {
  for (int sig : {SIGQUIT, SIGTERM, SIGINT, SIGHUP, SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) {
    const ChildRun run = onPseudoTerminal("xterm-256color", [sig] {
      const rlimit noCore{0, 0};  // the default action of some of them dumps core
      setrlimit(RLIMIT_CORE, &noCore);
      TerminalSession session;
      if (sig == SIGABRT) std::abort();  // as a failed assertion ends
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

// Each signal whose default action ends the process (SIGKILL aside), sent from outside while
// the session runs: the session gives the terminal back, then the process ends by the signal.
struct EndingSignal {
  int number;
  std::string name;
};

void PrintTo(const EndingSignal& sig, std::ostream* out) {
  *out << sig.name;
}

std::vector<EndingSignal> endingSignals() {
  std::vector<EndingSignal> all{
      {SIGHUP, "SIGHUP"},       {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"}, {SIGILL, "SIGILL"},
      {SIGTRAP, "SIGTRAP"},     {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
      {SIGUSR1, "SIGUSR1"},     {SIGSEGV, "SIGSEGV"}, {SIGUSR2, "SIGUSR2"}, {SIGPIPE, "SIGPIPE"},
      {SIGALRM, "SIGALRM"},     {SIGTERM, "SIGTERM"}, {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"},
      {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}, {SIGSYS, "SIGSYS"},   {SIGIO, "SIGIO"},
      {SIGSTKFLT, "SIGSTKFLT"}, {SIGPWR, "SIGPWR"},
  };
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    all.push_back({sig, "SIGRTMIN_" + std::to_string(sig - SIGRTMIN)});
  return all;
}

class EndingSignalTest : public testing::TestWithParam<EndingSignal> {};

TEST_P(EndingSignalTest, RestoresTheTerminalAndEndsByTheSignal) {
  const int sig = GetParam().number;
  PtyChild child("xterm-256color", 25, 80, [] {
    const rlimit noCore{0, 0};  // the default action of some of them dumps core
    setrlimit(RLIMIT_CORE, &noCore);
    runKeyCounter("ready", 0, 0, 1);
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor("ready"));
  constexpr tcflag_t kCooked = ECHO | ICANON;
  EXPECT_EQ(child.modes().c_lflag & kCooked, 0u) << "raw mode while the session runs";
  const size_t from = child.output().size();
  child.send(sig);
  const int status = child.finish();
  ASSERT_TRUE(WIFSIGNALED(status)) << "wait status " << status;
  EXPECT_EQ(WTERMSIG(status), sig);
  EXPECT_EQ(child.modes().c_lflag & kCooked, kCooked) << "echo and canonical input back";
  // The modes on the test terminal as the session set them, then after the signal.
  testsupport::VtScreen terminal(25, 80);
  terminal.feed(child.output().substr(0, from));
  const auto& modes = kSessionModes;
  for (const auto& m : modes) ASSERT_TRUE(terminal.modeOn(m.mode)) << m.what << " on at first";
  terminal.feed(child.output().substr(from));
  for (const auto& m : modes) EXPECT_FALSE(terminal.modeOn(m.mode)) << m.what << " left on";
  EXPECT_TRUE(terminal.cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(AllEndingSignals, EndingSignalTest, testing::ValuesIn(endingSignals()),
                         [](const testing::TestParamInfo<EndingSignal>& info) {
                           return info.param.name;
                         });

// A signal the editor was started with set to be ignored (nohup's SIGHUP, a parent's SIGPIPE)
// stays ignored: the session goes on taking keys, and leaves it ignored when it ends.
TEST(TerminalSessionTest, SignalsIgnoredAtStartStayIgnored) {
  for (int sig : {SIGHUP, SIGPIPE, SIGUSR1}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    PtyChild child("xterm-256color", 25, 80, [sig] {
      std::signal(sig, SIG_IGN);
      runKeyCounter("ready", 0, 0, 1);
      struct sigaction after {};
      sigaction(sig, nullptr, &after);
      if (after.sa_handler != SIG_IGN) _exit(3);
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitFor("ready"));
    const size_t from = child.output().size();
    child.send(sig);
    child.type("x");
    EXPECT_TRUE(child.waitFor("Keys seen: 1", from)) << "the session went on after the signal";
    child.type("q");
    const int status = child.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  }
}

// The printer channel holds SIGPIPE back while it writes: a print to a pipe whose reader has
// gone fails with its message and the session, whose handler has SIGPIPE, goes on.
TEST(TerminalSessionTest, APrintToAPipeWithoutReaderDoesNotEndTheSession) {
  char dir[] = "/tmp/varkel-session-print-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string pipe = std::string(dir) + "/PIPE.OUT";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const ChildRun run = onPseudoTerminal("xterm-256color", [&pipe] {
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    TerminalSession session;
    platform::PrinterChannel channel;
    if (reader < 0 || !channel.open(pipe).ok()) _exit(3);
    close(reader);
    const platform::IoResult written = channel.write("text");
    if (written.error.find("Broken pipe") == std::string::npos) _exit(4);
  });
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
      << "wait status " << run.status;
}

// With SIGHUP ignored a terminal that goes away still ends the session, with the exit status
// of a hangup: there is nothing left to read keys from.
TEST(TerminalSessionTest, AGoneTerminalEndsTheSessionThoughSighupIsIgnored) {
  PtyChild child("xterm-256color", 25, 80, [] {
    std::signal(SIGHUP, SIG_IGN);
    runKeyCounter("ready", 0, 0, 1);
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor("ready"));
  child.hangUp();
  const std::optional<int> status = child.waitForEnd();
  ASSERT_TRUE(status) << "the session goes on without its terminal";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGHUP)
      << "wait status " << *status;
}

TEST(TerminalSessionTest, LeavingTurnsTheModesOff) {
  const ChildRun run = onPseudoTerminal("xterm-256color", [] { TerminalSession session; });
  ASSERT_TRUE(WIFEXITED(run.status));
  const size_t on = run.output.find("\033[?2004h");
  ASSERT_NE(on, std::string::npos);
  EXPECT_NE(run.output.find("\033[?2004l", on), std::string::npos);
  EXPECT_NE(run.output.find("\033[?1000l", on), std::string::npos);
}

// The modes a session sets, as the test terminal shows them after the output: on while it
// runs, off once it has given the terminal back. The terminal was left by a program before
// with the cursor keys and the keypad in application mode; the session puts them back into
// normal mode, the one the decoder reads, and never sets application mode itself.
void expectSessionModes(std::string_view output, bool on) {
  testsupport::VtScreen terminal(25, 80);
  terminal.feed("\033[?1h\033=");
  terminal.feed(output);
  const auto& modes = kSessionModes;
  for (const auto& m : modes) EXPECT_EQ(terminal.modeOn(m.mode), on) << m.what;
  EXPECT_FALSE(terminal.modeOn(1)) << "application cursor keys";
  EXPECT_FALSE(terminal.keypadApplication());
  if (!on) {
    EXPECT_TRUE(terminal.cursorVisible());
  }
}

// Every way out of a running session but the fatal signals (EndingSignalTest): its end, exit()
// with the session still open, and a suspend by Ctrl+Z, after which it takes the terminal back.
TEST(TerminalSessionTest, TheModesAreOnWhileItRunsAndOffAfterEachWayOut) {
  constexpr std::string_view kEnterScreen = "\033[?1049h";
  const struct {
    const char* way;
    std::function<void()> body;
    std::string_view keys;
    bool byExit = false;  // std::exit(), with the session left open
  } ways[] = {
      {"the session ends", [] { runKeyCounter("ready", 0, 0, 1); }, "q"},
      {"exit() while it runs",
       [] {
         TestSurface surface;
         surface.screen.text(0, 0, "ready", forms::kBlack, forms::kLightGrey);
         surface.onKey = [](const forms::KeyEvent&) { std::exit(0); };
         auto* session = new TerminalSession;  // never destroyed: the exit hook restores
         session->run(surface);
       },
       "x", true},
      {"suspend", [] { runKeyCounter("ready", 0, 0, 1); }, "\x1a"},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    PtyChild child("xterm-256color", 25, 80, w.body);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitFor("ready"));
    const size_t from = child.output().size();
    expectSessionModes(child.output(), true);
    for (const char* smkx : {"\033[?1h", "\033="})
      EXPECT_EQ(child.output().find(smkx), std::string::npos) << "application mode set";
    child.type(w.keys);
    if (w.keys == "\x1a") {
      // The child leads its own session, so its group is orphaned and the kernel drops the
      // stop: the session takes the terminal back at once, entering its screen again.
      ASSERT_TRUE(child.waitFor(kEnterScreen, from));
      const size_t back = child.output().find(kEnterScreen, from);
      ASSERT_TRUE(child.waitFor("ready", back));
      expectSessionModes(child.output().substr(0, back), false);
      expectSessionModes(child.output(), true);
      child.type("q");
    }
    const int status = child.finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // After an exit() a sanitizer's leak check, which comes after the session's exit hook, may
    // find what the test process had left behind before the fork, and end with status 1.
    if (!w.byExit) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    expectSessionModes(child.output(), false);
  }
}

// Without an alternate screen (a VT100) what the editor drew stays: leaving puts the cursor
// at the start of the bottom row so the shell's prompt comes below it, at the size the
// terminal has then.
TEST(TerminalSessionTest, LeavingPutsTheCursorOnTheBottomRow) {
  PtyChild child("vt100", 25, 80, [] {
    TestSurface surface;
    surface.screen.text(0, 0, "ready", forms::kBlack, forms::kLightGrey);
    surface.onKey = [&](const forms::KeyEvent&) { surface.quit = true; };
    TerminalSession session;
    session.run(surface);
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor("ready"));
  const size_t from = child.output().size();
  child.resize(30, 90);
  ASSERT_TRUE(child.waitFor("ready", from));
  child.type("q");
  const int status = child.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  testsupport::VtScreen terminal(30, 90);
  terminal.feed(child.output().substr(from));
  EXPECT_EQ(terminal.cursorRow(), 29);
  EXPECT_EQ(terminal.cursorCol(), 0);
  EXPECT_TRUE(terminal.cursorVisible());
  EXPECT_EQ(terminal.text(2, 5, 5), "ready") << "the screen stays as it was";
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

// Palette entries and their terminal colours, typed from the 16-colour text palette: with 16
// colours each has its own (ANSI order: black, red, green, yellow, blue, magenta, cyan, white,
// then the bright ones); with 8 the bright half is its dark twin shown bold; with 256 the
// nearest of xterm's cube (levels 0, 95, 135, ..., 255) or grey ramp (8, 18, ..., 238).
struct PaletteEntry {
  const char* name;
  int sixteen;
  int eight;
  bool bold;
  int cube;
};
constexpr PaletteEntry kPaletteLooks[16] = {
    {"black", 0, 0, false, 16},       {"blue", 4, 4, false, 19},
    {"green", 2, 2, false, 34},       {"cyan", 6, 6, false, 37},
    {"red", 1, 1, false, 124},        {"magenta", 5, 5, false, 127},
    {"brown", 3, 3, false, 130},      {"light grey", 7, 7, false, 248},
    {"dark grey", 8, 0, true, 240},   {"light blue", 12, 4, true, 63},
    {"light green", 10, 2, true, 83}, {"light cyan", 14, 6, true, 87},
    {"light red", 9, 1, true, 203},   {"light magenta", 13, 5, true, 207},
    {"yellow", 11, 3, true, 227},     {"bright white", 15, 7, true, 231},
};

// With 8 colours a text colour whose dark twin is its background's is shown in the nearest
// VGA colour that differs (the squared differences of red, green and blue weighted 299, 587
// and 114; of equals the first). Worked out by hand: text colour, dark background, shown as.
constexpr struct {
  int fg, bg, shown;
} kEightColourStandIns[] = {
    {0, 0, 1}, {8, 0, 6},    // black, dark grey on black: blue, brown
    {1, 1, 0}, {9, 1, 8},    // blue, light blue on blue: black, dark grey
    {2, 2, 3}, {10, 2, 11},  // green, light green on green: cyan, light cyan
    {3, 3, 2}, {11, 3, 10},  // cyan, light cyan on cyan: green, light green
    {4, 4, 5}, {12, 4, 6},   // red, light red on red: magenta, brown
    {5, 5, 4}, {13, 5, 12},  // magenta, light magenta on magenta: red, light red
    {6, 6, 8}, {14, 6, 15},  // brown, yellow on brown: dark grey, white
    {7, 7, 8}, {15, 7, 14},  // light grey, white on light grey: dark grey, yellow
};

CellLook expectedLook(int colourMode, int fg, int bg) {
  const PaletteEntry &f = kPaletteLooks[fg], &b = kPaletteLooks[bg];
  if (colourMode == 256) return CellLook{f.cube, b.cube, false, false};
  if (colourMode == 16) return CellLook{f.sixteen, b.sixteen, false, false};
  if (colourMode == 8) {
    for (const auto& standIn : kEightColourStandIns) {
      if (standIn.fg == fg && standIn.bg == (bg & 7)) {
        const PaletteEntry& shown = kPaletteLooks[standIn.shown];
        return CellLook{shown.eight, b.eight, shown.bold, false};
      }
    }
    return CellLook{f.eight, b.eight, f.bold, false};
  }
  // Without colours only highlights are reverse: the paper colours (cyan, light grey, bright
  // white) stay plain.
  const bool paper = bg == 3 || bg == 7 || bg == 15;
  return CellLook{-1, -1, false, !paper};
}

// The cells that vanished on 8-colour terminals where bold is not drawn bright (focused
// button frames, the list pointer, focused check boxes, the labels of the file boxes): white
// on light grey, now bold yellow, that is bold ANSI 3 on ANSI 7.
TEST(CellLookTest, WhiteOnLightGreyStaysVisibleInEightColours) {
  EXPECT_EQ(cellLook(8, forms::kWhite, forms::kLightGrey), (CellLook{3, 7, true, false}));
  EXPECT_EQ(cellLook(8, forms::kWhite, forms::kWhite), (CellLook{3, 7, true, false}));
  EXPECT_EQ(cellLook(16, forms::kWhite, forms::kLightGrey), (CellLook{15, 7, false, false}));
  EXPECT_EQ(cellLook(8, forms::kBlack, forms::kLightGrey), (CellLook{0, 7, false, false}));
}

TEST(CellLookTest, PaletteColoursInEachColourMode) {
  for (int mode : {16, 8, 0}) {
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 16; ++bg) {
        SCOPED_TRACE(std::to_string(mode) + " colours: " + kPaletteLooks[fg].name + " on " +
                     kPaletteLooks[bg].name);
        const CellLook look = cellLook(mode, static_cast<uint8_t>(fg), static_cast<uint8_t>(bg));
        const CellLook expected = expectedLook(mode, fg, bg);
        EXPECT_EQ(look.foreground, expected.foreground);
        EXPECT_EQ(look.background, expected.background);
        EXPECT_EQ(look.bold, expected.bold);
        EXPECT_EQ(look.reverse, expected.reverse);
        if (mode == 8) {
          EXPECT_NE(look.foreground, look.background) << "text meets its background";
        }
      }
    }
  }
}

// The session paints each palette colour as the terminal can show it: the bytes it wrote are
// played on a test terminal and each cell's colours, bold and reverse read from there.
TEST(TerminalSessionTest, CellsArePaintedInTheColoursTheTerminalHas) {
  const struct {
    const char* term;
    int colourMode;
  } cases[] = {{"xterm-256color", 256}, {"rxvt-unicode", 16}, {"xterm", 8}, {"vt100", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    const ChildRun run = onPseudoTerminal(c.term, [] {
      unsetenv("COLORTERM");
      TestSurface surface;
      for (int fg = 0; fg < 16; ++fg)
        for (int bg = 0; bg < 16; ++bg)
          surface.screen.put(fg, bg, 'A' + static_cast<uint8_t>(bg), static_cast<uint8_t>(fg),
                             static_cast<uint8_t>(bg));
      surface.screen.text(24, 0, "painted", forms::kBlack, forms::kLightGrey);
      TerminalSession session;
      session.attach(surface);
      session.refresh();
    });
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    const std::string& out = run.output;
    // What the terminal showed before the session left its screen.
    testsupport::VtScreen terminal(25, 80);
    terminal.feed(out.substr(0, out.rfind(kModesOffStart)));
    ASSERT_EQ(terminal.text(24, 0, 7), "painted");
    std::string wrong;
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 16; ++bg) {
        const testsupport::VtCell& cell = terminal.at(fg, bg);
        const CellLook want = expectedLook(c.colourMode, fg, bg);
        const CellLook got{cell.fg, cell.bg, cell.bold, cell.reverse};
        if (!(got == want) || cell.ch != U'A' + static_cast<char32_t>(bg))
          wrong +=
              std::string(" ") + kPaletteLooks[fg].name + " on " + kPaletteLooks[bg].name + ";";
      }
    }
    EXPECT_EQ(wrong, "") << "cells painted wrongly:";
  }
}

// Where COLORTERM says the terminal takes direct colour, every palette colour goes as its VGA
// value, text and background alike, and no palette number is sent.
TEST(TerminalSessionTest, DirectColourSendsTheVgaValues) {
  const ChildRun run = onPseudoTerminal("xterm", [] {
    setenv("COLORTERM", "truecolor", 1);
    TestSurface surface;
    for (int fg = 0; fg < 16; ++fg)
      surface.screen.put(fg, 0, 'A', static_cast<uint8_t>(fg), static_cast<uint8_t>(15 - fg));
    TerminalSession session;
    session.attach(surface);
    session.refresh();
  });
  ASSERT_TRUE(run.started);
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
  const std::string& out = run.output;
  constexpr const char* kVga[16] = {"0;0;0",     "0;0;170",    "0;170;0",    "0;170;170",
                                    "170;0;0",   "170;0;170",  "170;85;0",   "170;170;170",
                                    "85;85;85",  "85;85;255",  "85;255;85",  "85;255;255",
                                    "255;85;85", "255;85;255", "255;255;85", "255;255;255"};
  for (int i = 0; i < 16; ++i) {
    EXPECT_NE(out.find(std::string("\033[38;2;") + kVga[i] + "m"), std::string::npos) << i;
    EXPECT_NE(out.find(std::string("\033[48;2;") + kVga[i] + "m"), std::string::npos) << i;
  }
  for (int n = 0; n < 8; ++n)
    for (const char* first : {"3", "4"})
      EXPECT_EQ(out.find("\033[" + (first + std::to_string(n)) + "m"), std::string::npos) << n;
}

// Frame k of a run of frames in which every cell changes: characters and both colours.
forms::Screen changingFrame(int k) {
  forms::Screen screen;
  for (int r = 0; r < forms::kScreenRows; ++r)
    for (int c = 0; c < forms::kScreenCols; ++c)
      screen.at(r, c) = forms::Cell(static_cast<char32_t>(U'a' + (r * 7 + c + k) % 26),
                                    static_cast<uint8_t>((r + c + k) % 16),
                                    static_cast<uint8_t>((r * 3 + c + 2 * k + 5) % 16));
  return screen;
}

// A terminal that stops reading for a while, its output non-blocking (as a program before may
// have left it): the session waits until it reads again rather than dropping the rest of a
// frame, so the terminal ends up showing every cell of the last one. The frames together are
// several times what the pseudo-terminal holds.
TEST(TerminalSessionTest, AFullTerminalIsWaitedForNotDropped) {
  constexpr int kFrames = 12;
  PtyChild child("xterm-256color", 25, 80, [] {
    unsetenv("COLORTERM");
    fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    TestSurface surface;
    TerminalSession session;
    session.attach(surface);
    for (int k = 0; k < kFrames; ++k) {
      surface.screen = changingFrame(k);
      session.refresh();
    }
  });
  ASSERT_TRUE(child.started());
  usleep(700 * 1000);  // not read meanwhile: the terminal's buffer fills
  const int status = child.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string& out = child.output();
  EXPECT_GT(out.size(), 200000u) << "the frames overflow the terminal's buffer";
  testsupport::VtScreen terminal(25, 80);
  terminal.feed(out.substr(0, out.rfind(kModesOffStart)));
  const forms::Screen last = changingFrame(kFrames - 1);
  int wrong = 0;
  for (int r = 0; r < forms::kScreenRows; ++r) {
    for (int c = 0; c < forms::kScreenCols; ++c) {
      const forms::Cell& want = last.at(r, c);
      const testsupport::VtCell& got = terminal.at(r, c);
      const CellLook look = expectedLook(256, want.fg, want.bg);
      if (got.ch != want.ch || got.fg != look.foreground || got.bg != look.background) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "cells of the last frame not shown";
}

// Raw mode: the control keys a terminal would turn into signals or flow control reach the
// editor: Ctrl+C, Ctrl+S and Ctrl+Q as keys, Ctrl+\\ (no key of the editor's) without ending it
// by SIGQUIT; typed text is not echoed.
TEST(TerminalSessionTest, ControlKeysReachTheEditorAsKeys) {
  PtyChild child("xterm-256color", 25, 80, [] { runKeyCounter("ready", 0, 0, 1); });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor("ready"));
  const size_t from = child.output().size();
  child.type("\x03\x1c\x13\x11x");
  // Ctrl+C, Ctrl+S, Ctrl+Q and x; only the cells that change are sent, so the count is read
  // off the terminal as it shows it.
  EXPECT_TRUE(child.waitForScreen(25, 80, [](const auto& screen) {
    return screen.text(1, 0, 12) == "Keys seen: 4";
  })) << child.output().substr(from);
  child.type("q");
  const int status = child.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(child.output().find("^C", from), std::string::npos) << "no echo";
}

// Too small: the message alone, from the top left, wrapped to the width. Grown: the 80 x 25 screen,
// centred. Each change of size reaches the session as a SIGWINCH from the terminal; after each
// the session repaints everything, so what it wrote from then on is played on a test terminal
// of the new size.
TEST(TerminalSessionTest, ResizesRepaintTheScreenOrTheTooSmallMessage) {
  constexpr std::string_view kMark = "Resize mark: 80x25";
  PtyChild child("xterm-256color", 20, 60, [kMark] { runKeyCounter(kMark, 12, 31, 24); });
  ASSERT_TRUE(child.started());
  // Not a desktop: no Ctrl+Q to offer.
  const std::string kMessage = "Terminal too small: 80 x 25 needed. Make it larger to go on.";
  ASSERT_TRUE(child.waitFor(kMessage)) << child.output();

  struct Phase {
    int rows, cols;
    size_t from;
  };
  std::vector<Phase> phases{{20, 60, 0}};
  const auto resize = [&](int rows, int cols) {
    phases.push_back({rows, cols, child.output().size()});
    child.resize(rows, cols);
  };
  resize(27, 84);
  ASSERT_TRUE(child.waitFor(kMark, phases.back().from)) << "no repaint after growing";
  child.type("s");
  ASSERT_TRUE(child.waitFor("Keys seen: 1", phases.back().from));
  resize(24, 30);
  ASSERT_TRUE(child.waitFor("needed. Make it larger to go", phases.back().from))
      << "no message after shrinking";
  resize(25, 80);
  ASSERT_TRUE(child.waitFor(kMark, phases.back().from)) << "no repaint at the exact size";
  child.type("q");
  const int status = child.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // Each phase as the terminal showed it at its end (the last one before the session left).
  const std::string& out = child.output();
  std::vector<testsupport::VtScreen> shown;
  for (size_t i = 0; i < phases.size(); ++i) {
    const size_t to = i + 1 < phases.size() ? phases[i + 1].from : out.rfind(kModesOffStart);
    shown.emplace_back(phases[i].rows, phases[i].cols);
    shown.back().feed(out.substr(phases[i].from, to - phases[i].from));
  }
  const std::string blank20(20, ' ');
  EXPECT_EQ(shown[0].text(0, 0, 60), kMessage + std::string(60 - kMessage.size(), ' '));
  EXPECT_EQ(shown[1].text(1 + 12, 2 + 31, static_cast<int>(kMark.size())), kMark);
  EXPECT_EQ(shown[1].text(1 + 24, 2, 12), "Keys seen: 1");
  EXPECT_EQ(shown[1].text(0, 0, 20), blank20) << "outside the screen stays blank";
  // The narrow message is wrapped at its blanks.
  EXPECT_EQ(shown[2].text(0, 0, 30), "Terminal too small: 80 x 25   ");
  EXPECT_EQ(shown[2].text(1, 0, 30), "needed. Make it larger to go  ");
  EXPECT_EQ(shown[2].text(2, 0, 30), "on." + std::string(27, ' '));
  EXPECT_EQ(shown[2].text(3, 0, 30), std::string(30, ' '));
  EXPECT_EQ(shown[2].scrolled(), 0);
  EXPECT_EQ(shown[3].text(12, 31, static_cast<int>(kMark.size())), kMark);
  // The frame the q would bring is not sent: leaving the alternate screen would throw it away.
  EXPECT_EQ(shown[3].text(24, 0, 12), "Keys seen: 1");
}

// xterm's "meta sends escape" is asked at the start, before the session sets it, and given back
// on leaving as the terminal answered: set, reset, or left alone where it does not know it;
// without an answer reset, as the session set it. The answer comes among the keys.
TEST(TerminalSessionTest, MetaSendsEscapeIsGivenBackAsTheTerminalHadIt) {
  const struct {
    const char* name;
    std::string answer;
    const char* restore;  // what the way out sends for 1036
    bool onAfter;
  } cases[] = {
      {"set before", "\033[?1036;1$y", "\033[?1036h", true},
      {"reset before", "\033[?1036;2$y", "\033[?1036l", false},
      {"not known", "\033[?1036;0$y", "", true},
      {"reset for good", "\033[?1036;4$y", "", true},
      {"no answer", "", "\033[?1036l", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtyChild child("xterm", 25, 80, [] { runKeyCounter("ready", 0, 0, 1); });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitFor("ready"));
    child.type("a" + c.answer);
    ASSERT_TRUE(child.waitFor("Keys seen: 1"));
    child.type("q");
    const int status = child.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string& out = child.output();
    const size_t asked = out.find("\033[?1036$p");
    ASSERT_NE(asked, std::string::npos) << "1036 is not asked";
    EXPECT_LT(asked, out.find("\033[?1036h")) << "asked after it is set";
    EXPECT_EQ(out.find("\033[?1036$p", asked + 1), std::string::npos) << "asked twice";
    const size_t leaving = out.rfind(kModesOffStart);
    ASSERT_NE(leaving, std::string::npos);
    testsupport::VtScreen terminal(25, 80);
    terminal.feed(out.substr(0, leaving));
    EXPECT_EQ(terminal.text(1, 0, 13), "Keys seen: 1 ") << "the answer typed nothing";
    const std::string way = out.substr(leaving);
    EXPECT_EQ(way.find("1036") == std::string::npos, *c.restore == '\0') << way;
    if (*c.restore != '\0') {
      EXPECT_NE(way.find(c.restore), std::string::npos) << way;
    }
    terminal.feed(way);
    EXPECT_EQ(terminal.modeOn(1036), c.onAfter);
  }
}

// In a child: the session over an empty desktop, its application's indicator saying `indicator`
// ("" while nothing is unsaved).
void runDesktop(const char* indicator) {
  forms::Desktop desktop;
  desktop.setHintIndicator([indicator] { return std::string(indicator); });
  TerminalSession session;
  desktop.setFrontEnd(&session);
  session.run(desktop);
  desktop.setFrontEnd(nullptr);
}

// On a terminal too small for the screen, Ctrl+Q quits when nothing is unsaved, as the message
// says, leaving the terminal as it was.
TEST(TerminalSessionTest, CtrlQQuitsFromTheTooSmallScreen) {
  PtyChild child("xterm", 20, 60, [] { runDesktop(""); });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitForScreen(20, 60, [](const testsupport::VtScreen& screen) {
    return screen.text(0, 0, 60) ==
               "Terminal too small: 80 x 25 needed. Make it larger, or press" &&
           screen.text(1, 0, 15) == "Ctrl+Q to quit.";
  })) << child.output();
  child.type("q\033\003");  // q, Esc and Ctrl+C are no way out
  child.type("\021");
  ASSERT_TRUE(child.waitFor(kModesOffStart)) << "Ctrl+Q did not end the session";
  const int status = child.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  testsupport::VtScreen terminal(20, 60);
  terminal.feed(child.output());
  for (const SessionMode& mode : kSessionModes)
    EXPECT_FALSE(terminal.modeOn(mode.mode)) << mode.what << " left on";
}

// With changes unsaved the message says to make the terminal larger, and Ctrl+Q does not end
// the session: grown to 80 x 25, the desktop is there to ask about them.
TEST(TerminalSessionTest, CtrlQDoesNotQuitTheTooSmallScreenWithUnsavedChanges) {
  PtyChild child("xterm", 20, 60, [] { runDesktop("SHIP.OVL Modified"); });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitForScreen(20, 60, [](const testsupport::VtScreen& screen) {
    return screen.text(0, 0, 60) ==
               "Terminal too small: 80 x 25 needed. Make it larger to save  " &&
           screen.text(1, 0, 13) == "the changes. ";
  })) << child.output();
  child.type("\021");
  const size_t from = child.output().size();
  child.resize(25, 80);
  // The empty desktop: its cyan background, ANSI 6 on this 8-colour terminal.
  EXPECT_TRUE(child.waitForScreen(25, 80, [&](const testsupport::VtScreen&) {
    testsupport::VtScreen grown(25, 80);
    grown.feed(child.output().substr(from));
    return grown.at(12, 40).bg == 6;
  })) << "no desktop after growing";
  child.send(SIGTERM);
  child.finish();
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
  for (const auto& c : cases)
    EXPECT_EQ(terminal::cellLook(0, forms::kBlack, c.bg).reverse, c.reverse) << c.cell;
}

}  // namespace

namespace terminal {
namespace {

// How often the process has given up the processor of its own accord so far: each sleep that
// ends (a poll woken by its timeout) counts one.
long voluntarySwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  return -1;
}

TEST(TerminalSessionTest, AnIdleSessionSleepsUntilInput) {
  PtyChild child("xterm-256color", 25, 80, [] { runKeyCounter("IDLE", 3, 5, 10); });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor("IDLE"));
  usleep(200 * 1000);  // the start's own wake-ups are over
  const long before = voluntarySwitches(child.pid());
  usleep(1500 * 1000);
  const long after = voluntarySwitches(child.pid());
  ASSERT_GE(before, 0);
  // A loop that polled with a timeout would wake several times a second.
  EXPECT_LE(after - before, 1) << "the idle session woke " << (after - before) << " times";
  const size_t seen = child.output().size();
  child.type("q");
  EXPECT_EQ(child.finish(), 0);
  EXPECT_EQ(child.output().find("IDLE", seen), std::string::npos) << "nothing is painted again";
}

TEST(TerminalSessionTest, AChangeTheScreenAwaitsWakesTheSessionAtItsTime) {
  PtyChild child("xterm-256color", 25, 80, [] {
    TestSurface surface;
    surface.screen.text(2, 2, "NOW", forms::kBlack, forms::kLightGrey);
    surface.change = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    surface.onKey = [&](const forms::KeyEvent&) { surface.quit = true; };
    // The change is due at its time, with no input to wake the session.
    TerminalSession session;
    session.attach(surface);
    session.runUntil([&] {
      if (surface.change && std::chrono::steady_clock::now() >= *surface.change) {
        surface.screen.text(4, 2, "LATER", forms::kBlack, forms::kLightGrey);
        surface.change.reset();
      }
      return surface.quit;
    });
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor("NOW"));
  EXPECT_TRUE(child.waitFor("LATER"));
  child.type("q");
  EXPECT_EQ(child.finish(), 0);
}

}  // namespace
}  // namespace terminal
