#include "terminal/screen_painter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "support/vt_screen.h"

namespace terminal {
namespace {

// The sequences of an xterm-like terminal with 16 colours, typed from ECMA-48 and xterm's
// control sequences rather than read from terminfo.
TerminalCodes xtermCodes() {
  TerminalCodes codes;
  codes.clear = "\033[H\033[2J";
  codes.plain = "\033[m";
  codes.bold = "\033[1m";
  codes.reverse = "\033[7m";
  codes.hideCursor = "\033[?25l";
  codes.showCursor = "\033[?25h";
  codes.colours = 16;
  for (int i = 0; i < 16; ++i) {
    codes.foreground[static_cast<size_t>(i)] =
        "\033[" + std::to_string(i < 8 ? 30 + i : 90 + i - 8) + "m";
    codes.background[static_cast<size_t>(i)] =
        "\033[" + std::to_string(i < 8 ? 40 + i : 100 + i - 8) + "m";
  }
  codes.moveTo = [](int row, int col) {
    return "\033[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  };
  return codes;
}

// Whether a character takes one column comes from the locale, as in the editor itself.
class ScreenPainterTest : public ::testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_CTYPE, "C.UTF-8"); }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

forms::Screen sampleScreen() {
  forms::Screen screen;
  for (int r = 0; r < forms::kScreenRows; ++r)
    for (int c = 0; c < forms::kScreenCols; ++c)
      screen.at(r, c) = forms::Cell(U'\u2592', forms::kBlue, forms::kCyan);
  screen.text(0, 0, "File  Ship", forms::kBlack, forms::kLightGrey);
  screen.at(3, 5) = forms::Cell(U'\u2500', forms::kWhite, forms::kBlue);
  return screen;
}

// Checks every cell of the test terminal against the screen at origin: character and the
// colours of the 16-colour mapping (palette index -> ANSI number).
void expectShows(const testsupport::VtScreen& terminal, const forms::Screen& screen, int top,
                 int left) {
  constexpr int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  int wrong = 0;
  for (int r = 0; r < forms::kScreenRows; ++r) {
    for (int c = 0; c < forms::kScreenCols; ++c) {
      const forms::Cell& want = screen.at(r, c);
      const testsupport::VtCell& got = terminal.at(top + r, left + c);
      if (got.ch != want.ch || got.fg != kAnsi[want.fg] || got.bg != kAnsi[want.bg]) {
        if (++wrong <= 5)
          ADD_FAILURE() << "cell " << r << "," << c << ": " << static_cast<uint32_t>(got.ch) << " "
                        << got.fg << "/" << got.bg << " for " << static_cast<uint32_t>(want.ch);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(ScreenPainterTest, AFullFrameThenOnlyTheChangedCells) {
  ScreenPainter painter(xtermCodes(), true);
  painter.setSize(27, 84);
  testsupport::VtScreen terminal(27, 84);
  forms::Screen screen = sampleScreen();
  terminal.feed(painter.frame(screen, 1, 2, std::nullopt));
  expectShows(terminal, screen, 1, 2);
  EXPECT_FALSE(terminal.cursorVisible());

  EXPECT_EQ(painter.frame(screen, 1, 2, std::nullopt), "") << "nothing changed, nothing sent";

  screen.at(10, 40) = forms::Cell('X', forms::kYellow, forms::kRed);
  const std::string change = painter.frame(screen, 1, 2, std::nullopt);
  terminal.feed(change);
  expectShows(terminal, screen, 1, 2);
  EXPECT_EQ(change, "\033[12;43H\033[93m\033[41mX") << "one move, the new colours, the cell";

  // Two words on a row with three unchanged cells between: one move, the gap sent again.
  screen.text(20, 10, "Mk", forms::kBlack, forms::kWhite);
  screen.text(20, 15, "II", forms::kBlack, forms::kWhite);
  const std::string words = painter.frame(screen, 1, 2, std::nullopt);
  terminal.feed(words);
  expectShows(terminal, screen, 1, 2);
  EXPECT_EQ(words.find("\033[22;18H"), std::string::npos) << "no jump over the gap";
  EXPECT_EQ(words.find('H'), words.rfind('H')) << words;
  // A wider gap is jumped over.
  screen.text(20, 30, "A", forms::kBlack, forms::kWhite);
  screen.text(20, 40, "B", forms::kBlack, forms::kWhite);
  const std::string apart = painter.frame(screen, 1, 2, std::nullopt);
  terminal.feed(apart);
  expectShows(terminal, screen, 1, 2);
  EXPECT_NE(apart.find("\033[22;43H"), std::string::npos) << apart;
}

TEST_F(ScreenPainterTest, TheCursorIsPlacedLastAndShownOnlyWhenAsked) {
  ScreenPainter painter(xtermCodes(), true);
  painter.setSize(25, 80);
  testsupport::VtScreen terminal(25, 80);
  const forms::Screen screen = sampleScreen();
  terminal.feed(painter.frame(screen, 0, 0, CursorPlace{7, 9}));
  EXPECT_TRUE(terminal.cursorVisible());
  EXPECT_EQ(terminal.cursorRow(), 7);
  EXPECT_EQ(terminal.cursorCol(), 9);
  terminal.feed(painter.frame(screen, 0, 0, CursorPlace{7, 9}));
  EXPECT_EQ(painter.frame(screen, 0, 0, CursorPlace{7, 9}), "");
  terminal.feed(painter.frame(screen, 0, 0, std::nullopt));
  EXPECT_FALSE(terminal.cursorVisible());
  terminal.feed(painter.frame(screen, 0, 0, CursorPlace{30, 0}));
  EXPECT_FALSE(terminal.cursorVisible()) << "a cursor off the screen stays hidden";
}

// At exactly 80 x 25 the screen's bottom right cell is the terminal's: where writing it
// would scroll the terminal, it is left alone; with the deferred wrap it is painted.
TEST_F(ScreenPainterTest, TheBottomRightCellNeverScrollsTheTerminal) {
  for (bool scrolls : {false, true}) {
    SCOPED_TRACE(scrolls);
    TerminalCodes codes = xtermCodes();
    codes.lastCellScrolls = scrolls;
    ScreenPainter painter(codes, true);
    painter.setSize(25, 80);
    testsupport::VtScreen terminal(25, 80);
    forms::Screen screen = sampleScreen();
    screen.at(24, 79) = forms::Cell('Z', forms::kBlack, forms::kLightGrey);
    const std::string bytes = painter.frame(screen, 0, 0, CursorPlace{0, 0});
    terminal.feed(bytes);
    EXPECT_EQ(terminal.scrolled(), 0);
    EXPECT_EQ(terminal.at(24, 79).ch, scrolls ? U' ' : U'Z');
    EXPECT_EQ(terminal.at(24, 78).ch, U'\u2592');
    EXPECT_EQ(terminal.cursorRow(), 0);
  }
}

// A terminal that may not move the cursor with reverse on gets the attributes turned off
// before each move, and set again after it.
TEST_F(ScreenPainterTest, AttributesAreOffWhileTheCursorMovesWhereTheTerminalNeedsIt) {
  for (bool movesInAttributes : {true, false}) {
    SCOPED_TRACE(movesInAttributes);
    TerminalCodes codes = xtermCodes();
    codes.colours = 0;
    codes.movesInAttributes = movesInAttributes;
    ScreenPainter painter(codes, true);
    painter.setSize(25, 80);
    forms::Screen screen;
    screen.text(0, 0, "A", forms::kWhite, forms::kBlue);  // a highlight: reverse
    screen.text(5, 0, "B", forms::kWhite, forms::kBlue);
    const std::string bytes = painter.frame(screen, 0, 0, std::nullopt);
    const size_t move = bytes.find("\033[6;1H");
    ASSERT_NE(move, std::string::npos);
    const size_t reverseBefore = bytes.rfind("\033[7m", move);
    const size_t plainBefore = bytes.rfind("\033[m", move);
    ASSERT_NE(reverseBefore, std::string::npos);
    if (movesInAttributes) {
      EXPECT_TRUE(plainBefore == std::string::npos || plainBefore < reverseBefore) << bytes;
    } else {
      EXPECT_EQ(plainBefore + 3, move) << "off just before the move";
    }
    testsupport::VtScreen terminal(25, 80);
    terminal.feed(bytes);
    EXPECT_TRUE(terminal.at(5, 0).reverse);
    EXPECT_EQ(terminal.at(5, 0).ch, U'B');
  }
}

TEST_F(ScreenPainterTest, WithoutUtf8OnlyAsciiIsSent) {
  ScreenPainter painter(xtermCodes(), false);
  painter.setSize(25, 80);
  forms::Screen screen = sampleScreen();
  screen.at(5, 5) = forms::Cell(U'\u00e9', forms::kBlack, forms::kLightGrey);  // é
  const std::string bytes = painter.frame(screen, 0, 0, std::nullopt);
  for (char ch : bytes) ASSERT_LT(static_cast<unsigned char>(ch), 0x80);
  testsupport::VtScreen terminal(25, 80);
  terminal.feed(bytes);
  EXPECT_EQ(terminal.at(5, 5).ch, U'?') << "a letter ASCII lacks is not passed off as another";
  EXPECT_EQ(terminal.at(3, 5).ch, U'-') << "a frame line in ASCII";
}

TEST_F(ScreenPainterTest, TheTooSmallMessageIsSentOnceUntilTheSizeChanges) {
  ScreenPainter painter(xtermCodes(), true);
  painter.setSize(10, 20);
  testsupport::VtScreen terminal(10, 20);
  terminal.feed(painter.frame(sampleScreen(), 0, 0, CursorPlace{1, 1}));
  const std::string first = painter.message("Terminal too small: 80 x 25 needed");
  terminal.feed(first);
  EXPECT_EQ(terminal.text(0, 0, 20), "Terminal too small: ");
  EXPECT_EQ(terminal.text(1, 0, 20), std::string(20, ' '));
  EXPECT_FALSE(terminal.cursorVisible());
  EXPECT_EQ(painter.message("Terminal too small: 80 x 25 needed"), "");
  painter.setSize(10, 30);
  EXPECT_NE(painter.message("Terminal too small: 80 x 25 needed"), "");
}

}  // namespace
}  // namespace terminal
