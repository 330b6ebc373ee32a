// The picture shown by a real session on a pseudo-terminal: what ends it, what it survives.
#include <gtest/gtest.h>
#include <termios.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/pty_child.h"
#include "support/vt_screen.h"
#include "terminal/terminal_session.h"

namespace terminal {
namespace {

using testsupport::PtyChild;
using testsupport::VtScreen;

constexpr tcflag_t kCooked = ECHO | ICANON;

// A text screen that opens the picture at a mouse press (the picture must not take that
// click's release) and counts the keys it gets ("Keys: N, last k" with the last one); 'q' ends
// it.
class PictureSurface : public forms::Surface {
 public:
  explicit PictureSurface(TerminalSession& session) : session_(session) { show(); }
  void key(const forms::KeyEvent& event) override {
    ++keys_;
    last_ = static_cast<char>(event.ch);
    show();
    if (event.ch == 'q') quit_ = true;
  }
  void mouse(const forms::MouseEvent& event) override {
    if (event.kind != forms::MouseEvent::Kind::Press) return;
    forms::IndexedPicture picture;
    picture.width = 640;
    picture.height = 480;
    picture.pixels.assign(640 * 480, 0);
    // The cell picture names the size it was drawn at.
    picture.cells = [](int cols, int rows, bool) {
      forms::CellPicture p{cols, rows,
                           std::vector<forms::PictureCell>(static_cast<size_t>(cols) * rows)};
      const std::string text = "PICTURE " + std::to_string(cols) + "x" + std::to_string(rows);
      for (size_t i = 0; i < text.size() && static_cast<int>(i) < cols; ++i)
        p.cells[i].ch = static_cast<char32_t>(text[i]);
      return p;
    };
    session_.showPictureUntilKey(picture);
  }
  void paste(std::string_view) override {}
  const forms::Screen& render() override { return screen_; }
  bool cursor(int&, int&) const override { return false; }
  forms::MousePointer pointer() const override { return forms::MousePointer::Default; }
  bool quitRequested() const override { return quit_; }

 private:
  void show() {
    std::string text = "Keys: " + std::to_string(keys_);
    if (keys_ > 0) text += std::string(", last ") + last_;
    screen_.text(0, 0, text, forms::kBlack, forms::kLightGrey);
  }
  TerminalSession& session_;
  forms::Screen screen_;
  int keys_ = 0;
  char last_ = 0;
  bool quit_ = false;
};

// The session on a plain xterm-256color, outside any multiplexer: the terminal (the test)
// never answers the picture queries, so the picture is drawn in cells.
void runPictureSession() {
  for (const char* name : {"TMUX", "STY", "KITTY_WINDOW_ID", "TERM_PROGRAM", "LC_TERMINAL"})
    unsetenv(name);
  TerminalSession session;
  PictureSurface surface(session);
  session.run(surface);
}

// A press at screen cell (row 4, col 9) and its release, SGR reports.
constexpr std::string_view kPress = "\033[<0;10;5M";
constexpr std::string_view kRelease = "\033[<0;10;5m";

bool shows(const VtScreen& screen, int row, int col, std::string_view text) {
  return screen.text(row, col, static_cast<int>(text.size())) == text;
}

class PictureSessionTest : public ::testing::Test {
 protected:
  // Starts the session and opens the picture with a press; it stands centred at 25 x 80: 66 x
  // 25 cells from column 7.
  void SetUp() override {
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(
        child.waitForScreen(25, 80, [](const VtScreen& s) { return shows(s, 0, 0, "Keys: 0"); }));
    child.type(kPress);
    ASSERT_TRUE(waitShown(25, 80, 0, 7, "PICTURE 66x25"));
  }
  // Waits for text at (row, col) in what the session wrote from now on.
  bool waitShown(int rows, int cols, int row, int col, std::string_view text) {
    const size_t from = child.output().size();
    for (;;) {
      VtScreen screen(rows, cols);
      screen.feed(child.output().substr(from));
      if (shows(screen, row, col, text)) return true;
      if (!child.waitFor("\033", child.output().size())) return false;
    }
  }
  // Ends the picture with a key, then types 'k': the text screen (its top left at row, col)
  // counts only the 'k' unless something before the key had ended the picture already.
  void endWithKeyAndCount(int rows, int cols, int row, int col) {
    child.type("xk");
    EXPECT_TRUE(child.waitForScreen(rows, cols, [&](const VtScreen& s) {
      return s.text(row, col, 20).find("last k") != std::string::npos;
    }));
    VtScreen screen(rows, cols);
    screen.feed(child.output());
    EXPECT_EQ(screen.text(row, col, 15), "Keys: 1, last k");
    child.type("q");
    const int status = child.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  PtyChild child{"xterm-256color", 25, 80, runPictureSession};
};

// The release of the click that opened it, a late answer to the picture query and a wheel
// turn leave the picture up; the key after them ends it and is not given to the text screen.
TEST_F(PictureSessionTest, OnlyAKeyOrAPressEndsIt) {
  child.type(std::string(kRelease) + "\033[?62;22c" + "\033[4;650;720t" + "\033[<64;10;5M");
  endWithKeyAndCount(25, 80, 0, 0);
}

TEST_F(PictureSessionTest, ANewPressEndsIt) {
  child.type(std::string(kRelease) + std::string(kPress) + "k");
  EXPECT_TRUE(child.waitForScreen(
      25, 80, [](const VtScreen& s) { return shows(s, 0, 0, "Keys: 1, last k"); }));
  child.type("q");
  EXPECT_EQ(child.finish(), 0);
}

// Stopped from outside, the shell gives the terminal cooked modes back; continued, the session
// takes raw mode again and sends the picture again.
TEST_F(PictureSessionTest, AStopAndContinueKeepRawModeAndThePicture) {
  EXPECT_EQ(child.modes().c_lflag & kCooked, 0u);
  child.send(SIGSTOP);
  termios cooked = child.modes();
  cooked.c_lflag |= kCooked;
  child.setModes(cooked);
  child.send(SIGCONT);
  ASSERT_TRUE(waitShown(25, 80, 0, 7, "PICTURE 66x25"));
  EXPECT_EQ(child.modes().c_lflag & kCooked, 0u) << "raw mode after the stop";
  endWithKeyAndCount(25, 80, 0, 0);
}

// A resize draws the picture again at the new size: 80 x 30 cells from column 10 at 30 x 100.
TEST_F(PictureSessionTest, AResizeDrawsItAgain) {
  child.resize(30, 100);
  ASSERT_TRUE(waitShown(30, 100, 0, 10, "PICTURE 80x30"));
  endWithKeyAndCount(30, 100, 2, 10);
}

}  // namespace
}  // namespace terminal
