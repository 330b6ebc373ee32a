/*
 * Checks how the terminal is asked about its picture abilities and how a drawing mode follows from
 * the answers. The query tests run askTerminal against a real pty: the test thread talks through
 * the slave side, while a FakeTerminal thread reads the queries on the master side and writes a
 * canned reply. Bytes of the reply that are no answer must come back through the channel's
 * callback, since they are keys the user typed. The environment tests need no pty; they pass a map
 * lookup in place of the process environment.
 */
#include "terminal/picture_detection.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace terminal {
namespace {

// A fake terminal on the master side of a pty: it waits for the device-attributes query and
// then writes its answer (nothing at all when silent).
class FakeTerminal {
 public:
  // Raw mode turns off echo and line buffering on the slave. Without it the reply would be echoed
  // back to the master, and the reader would wait for a newline that no reply contains.
  FakeTerminal() {
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
  }
  // The join comes before the closes, so the thread does not use a descriptor that is already
  // closed.
  ~FakeTerminal() {
    if (thread_.joinable()) thread_.join();
    close(master_);
    close(slave_);
  }
  // Has to be called before askTerminal, which blocks the test thread while this one plays the
  // terminal.
  void answer(std::string reply, bool silent = false) {
    thread_ = std::thread([this, reply, silent] {
      std::string seen;
      char buffer[256];
      // The queries may arrive in several pieces, so they are gathered until the device-attributes
      // query shows up. Both query strings end with it, so by then all of them have been read.
      while (seen.find("\033[c") == std::string::npos) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return;
        seen.append(buffer, static_cast<size_t>(n));
      }
      queries = seen;
      if (!silent) (void)!write(master_, reply.data(), reply.size());
    });
  }
  int slave() const { return slave_; }
  std::string queries;

 private:
  int master_ = -1, slave_ = -1;
  std::thread thread_;
};

// Sixel support is attribute 4 anywhere after the first parameter. The first one is the terminal
// class, so "?63;1;2;4" means sixel and "?4;6" does not. Kitty support needs the OK answer; an
// error text counts as no support.
TEST(PictureDetectionTest, AnswersOfTheTerminal) {
  struct Case {
    const char* name;
    std::string reply;
    bool silent;
    bool answered, sixel, kitty;
    // What is left of the reply once the answers are cut out, in its original order: keys typed
    // before, between or after them.
    std::string givenBack;
  } const cases[] = {
      {"sixel", "\033[?63;1;2;4;6;9;15c", false, true, true, false, ""},
      {"kitty", "\033_Gi=31;OK\033\\\033[?62;22c", false, true, false, true, ""},
      {"neither", "\033[?62;22c", false, true, false, false, ""},
      {"class 4 is no sixel", "\033[?4;6c", false, true, false, false, ""},
      {"kitty error", "\033_Gi=31;ENOTSUPPORTED:no\033\\\033[?1;2c", false, true, false, false, ""},
      {"typed keys kept", "ab\033[?62;4c", false, true, true, false, "ab"},
      {"keys between answers", "\033_Gi=31;OK\033\\x\033[A\033[?62c", false, true, false, true,
       "x\033[A"},
      {"no answer", "", true, false, false, false, ""},
  };
  for (const auto& c : cases) {
    FakeTerminal terminal;
    std::string givenBack;
    // The callback appends to givenBack by reference, so the string is declared before the channel
    // and outlives it.
    FdQueryChannel channel(terminal.slave(), terminal.slave(),
                           [&](std::string_view bytes) { givenBack += bytes; });
    terminal.answer(c.reply, c.silent);
    const auto start = std::chrono::steady_clock::now();
    const TerminalAnswers answers = askTerminal(channel);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(answers.answered, c.answered) << c.name;
    EXPECT_EQ(answers.sixel, c.sixel) << c.name;
    EXPECT_EQ(answers.kitty, c.kitty) << c.name;
    EXPECT_EQ(givenBack, c.givenBack) << c.name;
    // Bounded by the timeout, with room for a loaded machine; never waiting for a key.
    EXPECT_LT(waited, std::chrono::seconds(2)) << c.name;
    // Called without a query argument, askTerminal sends exactly kPictureQueries.
    EXPECT_EQ(std::string(kPictureQueries), terminal.queries) << c.name;
  }
}

// The pixel sizes and the sixel limit, as xterm answers them, among keys typed meanwhile;
// inside a multiplexer only the device attributes are asked.
TEST(PictureDetectionTest, SizesAndLimitAnswered) {
  struct Case {
    const char* name;
    std::string_view queries;
    std::string reply;
    // The window reports give height before width, so "4;650;720t" becomes 720, 650 and "6;13;6t"
    // becomes 6, 13. In the limit report the second parameter is a status: 0 is followed by the
    // size, while the 3 of the refused case leaves both values at 0.
    std::vector<int> sizes;  // area, cell, limit: width and height each
    std::string givenBack;
  } const cases[] = {
      {"xterm",
       kPictureQueries,
       "\033[4;650;720t\033[6;13;6t\033[?2;0;1000;1000S\033[?63;4c",
       {720, 650, 6, 13, 1000, 1000},
       ""},
      {"limit refused", kPictureQueries, "\033[?2;3;0S\033[?63;4c", {0, 0, 0, 0, 0, 0}, ""},
      {"keys between",
       kPictureQueries,
       "\033[6;20;10ta\033[1;5A\033[?62c",
       {0, 0, 10, 20, 0, 0},
       "a\033[1;5A"},
      {"multiplexer", kMultiplexerQueries, "\033[?62;4c", {0, 0, 0, 0, 0, 0}, ""},
  };
  for (const auto& c : cases) {
    FakeTerminal terminal;
    std::string givenBack;
    FdQueryChannel channel(terminal.slave(), terminal.slave(),
                           [&](std::string_view bytes) { givenBack += bytes; });
    terminal.answer(c.reply);
    const TerminalAnswers a = askTerminal(channel, c.queries);
    EXPECT_TRUE(a.answered) << c.name;
    EXPECT_EQ(std::vector<int>({a.areaWidth, a.areaHeight, a.cellWidth, a.cellHeight,
                                a.graphicsWidth, a.graphicsHeight}),
              c.sizes)
        << c.name;
    EXPECT_EQ(givenBack, c.givenBack) << c.name;
    EXPECT_EQ(terminal.queries, std::string(c.queries)) << c.name;
  }
  // The checks above compare the constants only with what was sent, so these literals pin the
  // actual bytes. The device-attributes query has to stay last, as its answer marks the end of the
  // others.
  EXPECT_EQ(std::string(kMultiplexerQueries), "\033[c");
  EXPECT_EQ(std::string(kPictureQueries),
            "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\\033[14t\033[16t\033[?2;1S\033[c");
}

// TMUX or STY being set is enough, and so is a TERM beginning with screen or tmux. A plain xterm
// name or an empty environment is not.
TEST(PictureDetectionTest, MultiplexersByTheirEnvironment) {
  using Env = std::map<std::string, std::string>;
  const std::pair<Env, bool> cases[] = {
      {{{"TMUX", "/tmp/tmux-0/default,1,0"}, {"TERM", "xterm-256color"}}, true},
      {{{"STY", "123.pts-0.host"}}, true},
      {{{"TERM", "screen.xterm-256color"}}, true},
      {{{"TERM", "tmux-256color"}}, true},
      {{{"TERM", "xterm-256color"}}, false},
      {{}, false},
  };
  for (const auto& [given, inside] : cases) {
    const Env& env = given;  // a lambda may not capture a structured binding in C++20
    // Behaves like getenv: null for an unset name, otherwise a pointer into the map's string,
    // which stays valid during the call.
    EXPECT_EQ(insideMultiplexer([&env](const char* name) -> const char* {
                auto it = env.find(name);
                return it == env.end() ? nullptr : it->second.c_str();
              }),
              inside);
  }
}

TEST(PictureDetectionTest, ModeFromAnswersAndEnvironment) {
  using Env = std::map<std::string, std::string>;
  // The three flags are answered, sixel and kitty, in that order.
  const TerminalAnswers none{}, plain{true, false, false}, sixel{true, true, false},
      kitty{true, false, true};
  // The rows fix the precedence. An iTerm2 environment wins even over a sixel answer; otherwise an
  // answer decides, and names such as xterm-kitty or foot count only when none came. Inside a
  // multiplexer the environment leads to cells, yet a sixel answer still holds there.
  struct Case {
    TerminalAnswers answers;
    Env env;
    PictureMode mode;
  } const cases[] = {
      {sixel, {{"TERM", "xterm-256color"}}, PictureMode::Sixel},
      {kitty, {{"TERM", "xterm-256color"}}, PictureMode::Kitty},
      {plain, {{"TERM", "xterm-256color"}}, PictureMode::Cells},
      {plain, {{"TERM", "xterm-kitty"}}, PictureMode::Cells},  // the answer counts first
      {plain, {{"LC_TERMINAL", "iTerm2"}}, PictureMode::Iterm2},
      {sixel, {{"TERM_PROGRAM", "iTerm.app"}}, PictureMode::Iterm2},
      {plain, {{"TMUX", "/tmp/tmux-0/default,1,0"}, {"KITTY_WINDOW_ID", "1"}}, PictureMode::Cells},
      {sixel, {{"TMUX", "/tmp/tmux-0/default,1,0"}}, PictureMode::Sixel},
      {none, {{"TERM", "screen-256color"}, {"TERM_PROGRAM", "WezTerm"}}, PictureMode::Cells},
      {none, {{"TERM", "xterm-kitty"}}, PictureMode::Kitty},
      {none, {{"KITTY_WINDOW_ID", "3"}}, PictureMode::Kitty},
      {none, {{"TERM", "foot"}}, PictureMode::Sixel},
      {none, {{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "WezTerm"}}, PictureMode::Sixel},
      {none, {{"TERM", "xterm-256color"}}, PictureMode::Cells},
      {none, {}, PictureMode::Cells},
  };
  int n = 0;
  for (const auto& c : cases) {
    const PictureMode mode = choosePictureMode(c.answers, [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    // The modes are compared as ints so that a failure prints readable numbers; n is the
    // zero-based row of the table.
    EXPECT_EQ(static_cast<int>(mode), static_cast<int>(c.mode)) << "case " << n;
    ++n;
  }
}

}  // namespace
}  // namespace terminal
