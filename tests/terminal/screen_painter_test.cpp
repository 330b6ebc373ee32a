#include "terminal/screen_painter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "forms/cp437.h"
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

// A shown cursor is hidden while cells are written, so it never runs across the screen, and
// shown again at its place after them; a frame that only moves it leaves it shown.
TEST_F(ScreenPainterTest, TheCursorIsHiddenWhileCellsAreWritten) {
  ScreenPainter painter(xtermCodes(), true);
  painter.setSize(25, 80);
  testsupport::VtScreen terminal(25, 80);
  forms::Screen screen = sampleScreen();
  const std::string first = painter.frame(screen, 0, 0, CursorPlace{7, 9});
  EXPECT_EQ(first.substr(0, 6), "\033[?25l") << "hidden before the clear";
  terminal.feed(first);
  ASSERT_TRUE(terminal.cursorVisible());

  screen.text(10, 40, "XY", forms::kBlack, forms::kLightGrey);
  const std::string change = painter.frame(screen, 0, 0, CursorPlace{7, 9});
  EXPECT_EQ(change, "\033[?25l\033[11;41H\033[30m\033[47mXY\033[8;10H\033[?25h");
  // Played a byte at a time: each cell is written with the cursor hidden.
  std::string row = terminal.text(10, 0, 80);
  for (char byte : change) {
    terminal.feed(std::string_view(&byte, 1));
    if (terminal.text(10, 0, 80) != row) {
      EXPECT_FALSE(terminal.cursorVisible());
      row = terminal.text(10, 0, 80);
    }
  }
  EXPECT_EQ(terminal.text(10, 40, 2), "XY");
  EXPECT_TRUE(terminal.cursorVisible());
  EXPECT_EQ(terminal.cursorRow(), 7);
  EXPECT_EQ(terminal.cursorCol(), 9);

  EXPECT_EQ(painter.frame(screen, 0, 0, CursorPlace{2, 3}), "\033[3;4H");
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

// A golden screen file (tests/support/golden_screen.h) back as a screen; masked cells ('~')
// become blanks.
forms::Screen readGoldenScreen(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  forms::Screen screen;
  if (lines.size() < 3 * forms::kScreenRows + 2) {
    ADD_FAILURE() << "short golden screen " << path;
    return screen;
  }
  const auto colour = [](char hex) -> uint8_t {
    return static_cast<uint8_t>(hex <= '9' ? hex - '0' : hex - 'A' + 10);
  };
  constexpr auto kRows = static_cast<size_t>(forms::kScreenRows);
  for (int r = 0; r < forms::kScreenRows; ++r) {
    const auto row = static_cast<size_t>(r);
    const std::u32string chars = forms::cp437::decodeUtf8(lines[row]);
    const std::string& fg = lines[kRows + 1 + row];
    const std::string& bg = lines[2 * kRows + 2 + row];
    for (int c = 0; c < forms::kScreenCols; ++c) {
      const auto i = static_cast<size_t>(c);
      if (fg[i] == '~') continue;
      screen.at(r, c) = forms::Cell(chars[i], colour(fg[i]), colour(bg[i]));
    }
  }
  return screen;
}

// Every dialog's golden screen painted on an 8-colour terminal: no character meets its
// background, though bold is taken as no brighter than plain.
TEST_F(ScreenPainterTest, NoTextMeetsItsBackgroundInEightColours) {
  TerminalCodes codes = xtermCodes();
  codes.colours = 8;
  int screens = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VARKEL_TEST_DATA_DIR)) {
    if (entry.path().extension() != ".txt") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++screens;
    const forms::Screen screen = readGoldenScreen(entry.path());
    ScreenPainter painter(codes, true);
    painter.setSize(25, 80);
    testsupport::VtScreen terminal(25, 80);
    terminal.feed(painter.frame(screen, 0, 0, std::nullopt));
    std::string met;
    for (int r = 0; r < forms::kScreenRows; ++r) {
      for (int c = 0; c < forms::kScreenCols; ++c) {
        const testsupport::VtCell& cell = terminal.at(r, c);
        ASSERT_EQ(cell.ch, screen.at(r, c).ch) << r << "," << c;
        ASSERT_TRUE(cell.fg >= 0 && cell.fg < 8 && cell.bg >= 0 && cell.bg < 8) << r << "," << c;
        if (cell.ch != U' ' && cell.fg == cell.bg)
          met += " " + std::to_string(r) + "," + std::to_string(c);
      }
    }
    EXPECT_EQ(met, "") << "text in its background's colour at";
  }
  EXPECT_GE(screens, 9);
}

// The cells that vanished where bold is drawn no brighter: the labels under the main window's
// list, its list pointer, a question box's focused button frame; white on light grey, they
// come as bold yellow (bold ANSI 3) on ANSI 7, as every other cell of the same colours.
TEST_F(ScreenPainterTest, WhiteOnLightGreyComesAsBoldYellowInEightColours) {
  TerminalCodes codes = xtermCodes();
  codes.colours = 8;
  const struct {
    const char* screen;
    int row, col;
    const char* text;
  } cases[] = {
      {"main_window_start.txt", 21, 12, "Open File:"},
      {"main_window_start.txt", 5, 11, "\u25ba"},
      {"golden_question_box.txt", 12, 40, "\u2554\u2550"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    ScreenPainter painter(codes, true);
    painter.setSize(25, 80);
    testsupport::VtScreen terminal(25, 80);
    terminal.feed(
        painter.frame(readGoldenScreen(std::filesystem::path(VARKEL_TEST_DATA_DIR) / c.screen), 0,
                      0, std::nullopt));
    const int length = static_cast<int>(forms::cp437::decodeUtf8(c.text).size());
    ASSERT_EQ(terminal.text(c.row, c.col, length), c.text);
    for (int col = c.col; col < c.col + length; ++col) {
      const testsupport::VtCell& cell = terminal.at(c.row, col);
      EXPECT_EQ(cell.fg, 3) << col;
      EXPECT_TRUE(cell.bold) << col;
      EXPECT_EQ(cell.bg, 7) << col;
    }
  }
}

}  // namespace
}  // namespace terminal
