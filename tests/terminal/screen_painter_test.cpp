#include "terminal/screen_painter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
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

// The same terminal sent the VGA colours themselves: as RGB values, or as 256-colour indices in
// xterm's form.
TerminalCodes vgaCodes(TerminalCodes::Source source) {
  TerminalCodes codes = xtermCodes();
  codes.source = source;
  fillVgaColours(codes, [](bool background, int index) {
    return "\033[" + std::string(background ? "48" : "38") + ";5;" + std::to_string(index) + "m";
  });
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
  EXPECT_EQ(terminal.text(1, 0, 20), "80 x 25 needed      ");
  EXPECT_EQ(terminal.text(2, 0, 20), std::string(20, ' '));
  EXPECT_FALSE(terminal.cursorVisible());
  EXPECT_EQ(painter.message("Terminal too small: 80 x 25 needed"), "");
  painter.setSize(10, 30);
  EXPECT_NE(painter.message("Terminal too small: 80 x 25 needed"), "");
  EXPECT_EQ(painter.message("Terminal too small: 80 x 25 needed"), "");
  EXPECT_NE(painter.message("Another text"), "") << "another text is sent at once";
}

// The message wrapped at blanks to the terminal's width, on the rows it has; the bottom right
// cell is left alone where writing it would scroll.
TEST_F(ScreenPainterTest, TheMessageIsWrappedToTheTerminal) {
  const struct {
    const char* text;
    int rows, cols;
    bool lastCellScrolls;
    std::vector<std::string> shown;  // the rows from the top, trailing blanks left out
  } cases[] = {
      {"Too small. Make it larger, or press Ctrl+Q to quit.",
       5,
       20,
       false,
       {"Too small. Make it", "larger, or press", "Ctrl+Q to quit.", "", ""}},
      {"Too small. Make it larger, or press Ctrl+Q to quit.",
       2,
       20,
       false,
       {"Too small. Make it", "larger, or press"}},
      {"abcdefghijklmnopqrstuvwxyz end",
       4,
       10,
       false,
       {"abcdefghij", "klmnopqrst", "uvwxyz end", ""}},
      {"one  two   three", 2, 9, false, {"one two", "three"}},
      {"0123456789 abcdefghij", 2, 10, true, {"0123456789", "abcdefghi"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.cols));
    TerminalCodes codes = xtermCodes();
    codes.lastCellScrolls = c.lastCellScrolls;
    ScreenPainter painter(codes, true);
    painter.setSize(c.rows, c.cols);
    testsupport::VtScreen terminal(c.rows, c.cols);
    terminal.feed(painter.message(c.text));
    EXPECT_EQ(terminal.scrolled(), 0);
    for (int r = 0; r < c.rows; ++r) {
      std::string row = terminal.text(r, 0, c.cols);
      row.erase(row.find_last_not_of(' ') + 1);
      EXPECT_EQ(row, c.shown[static_cast<size_t>(r)]) << r;
    }
  }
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

// Two cells changed after a full frame, through each way of sending colours: white on light
// grey, then black on brown next to it.
TEST_F(ScreenPainterTest, EachWayOfSendingColoursPaintsTheVgaColours) {
  TerminalCodes eight = xtermCodes();
  eight.colours = 8;
  const struct {
    const char* name;
    TerminalCodes codes;
    const char* expected;
  } cases[] = {
      {"direct", vgaCodes(TerminalCodes::Source::Direct),
       "\033[4;6H\033[38;2;255;255;255m\033[48;2;170;170;170mX"
       "\033[38;2;0;0;0m\033[48;2;170;85;0mY"},
      {"256 colours", vgaCodes(TerminalCodes::Source::Cube256),
       "\033[4;6H\033[38;5;231m\033[48;5;248mX\033[38;5;16m\033[48;5;130mY"},
      {"16 colours", xtermCodes(), "\033[4;6H\033[97m\033[47mX\033[30m\033[43mY"},
      {"8 colours", eight, "\033[4;6H\033[1m\033[33m\033[47mX\033[m\033[30m\033[43mY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenPainter painter(c.codes, true);
    painter.setSize(25, 80);
    forms::Screen screen = sampleScreen();
    painter.frame(screen, 0, 0, std::nullopt);
    screen.at(3, 5) = forms::Cell(U'X', forms::kWhite, forms::kLightGrey);
    screen.at(3, 6) = forms::Cell(U'Y', forms::kBlack, forms::kBrown);
    EXPECT_EQ(painter.frame(screen, 0, 0, std::nullopt), c.expected);
  }
}

// xterm's 256 colours: the 6 x 6 x 6 cube from 16 and 24 greys from 232; below 16 its default
// palette.
graphics::Rgb xterm256(int index) {
  constexpr graphics::Rgb kLow[16] = {
      {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},  {0, 0, 238}, {205, 0, 205},
      {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
      {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  if (index < 16) return kLow[index];
  if (index >= 232) {
    const auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
  }
  const auto level = [](int i) { return static_cast<uint8_t>(i == 0 ? 0 : 55 + 40 * i); };
  const int i = index - 16;
  return {level(i / 36), level(i / 6 % 6), level(i % 6)};
}

// WCAG's contrast ratio of two sRGB colours.
double contrast(graphics::Rgb a, graphics::Rgb b) {
  const auto linear = [](uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const auto luminance = [&](graphics::Rgb c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  };
  const double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The text and background colours in force when the first 'A' of the bytes is written, read
// from their SGR sequences (38/48 with ;2;r;g;b or ;5;index).
std::pair<graphics::Rgb, graphics::Rgb> coloursOfFirstA(const std::string& bytes) {
  graphics::Rgb fg{}, bg{};
  for (size_t i = 0; i < bytes.size() && bytes[i] != 'A'; ++i) {
    if (bytes.compare(i, 2, "\033[") != 0) continue;
    const size_t end = bytes.find_first_of("ABCDEFGHJKlhm", i + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    std::vector<int> values;
    std::istringstream in(bytes.substr(i + 2, end - i - 2));
    for (std::string v; std::getline(in, v, ';');) values.push_back(v.empty() ? 0 : std::stoi(v));
    for (size_t k = 0; k < values.size(); ++k) {
      if (values[k] != 38 && values[k] != 48) continue;
      graphics::Rgb& into = values[k] == 38 ? fg : bg;
      if (k + 4 < values.size() && values[k + 1] == 2) {
        into = {static_cast<uint8_t>(values[k + 2]), static_cast<uint8_t>(values[k + 3]),
                static_cast<uint8_t>(values[k + 4])};
        k += 4;
      } else if (k + 2 < values.size() && values[k + 1] == 5) {
        into = xterm256(values[k + 2]);
        k += 2;
      }
    }
    i = end;
  }
  return {fg, bg};
}

// Every text and background pair the dialogs' golden screens use reaches a direct-colour
// terminal with the contrast of the VGA pair, and a 256-colour one with it as near as the
// cube's levels allow (they lie up to 10 from the VGA's 0x55 and 0xAA, which moves no pair's
// contrast by more than an eighth).
TEST_F(ScreenPainterTest, ContrastOfEveryPairTheFormsUseIsTheVgaContrast) {
  constexpr graphics::Rgb kVga[16] = {
      {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
      {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
      {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
      {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
  std::set<std::pair<int, int>> pairs;
  for (const auto& entry : std::filesystem::directory_iterator(VARKEL_TEST_DATA_DIR)) {
    if (entry.path().extension() != ".txt") continue;
    const forms::Screen screen = readGoldenScreen(entry.path());
    for (int r = 0; r < forms::kScreenRows; ++r)
      for (int c = 0; c < forms::kScreenCols; ++c)
        pairs.insert({screen.at(r, c).fg, screen.at(r, c).bg});
  }
  ASSERT_GE(pairs.size(), 10u);
  const struct {
    TerminalCodes::Source source;
    double tolerance;  // of the ratio of the two contrasts
  } ways[] = {{TerminalCodes::Source::Direct, 1e-9}, {TerminalCodes::Source::Cube256, 0.125}};
  for (const auto& way : ways) {
    for (const auto& [fg, bg] : pairs) {
      SCOPED_TRACE(std::to_string(fg) + " on " + std::to_string(bg) +
                   (way.source == TerminalCodes::Source::Direct ? ", direct" : ", 256"));
      forms::Screen screen;
      for (int r = 0; r < forms::kScreenRows; ++r)
        for (int c = 0; c < forms::kScreenCols; ++c)
          screen.at(r, c) = forms::Cell(U'A', static_cast<uint8_t>(fg), static_cast<uint8_t>(bg));
      ScreenPainter painter(vgaCodes(way.source), true);
      painter.setSize(25, 80);
      const auto [shownFg, shownBg] = coloursOfFirstA(painter.frame(screen, 0, 0, std::nullopt));
      const double want = contrast(kVga[fg], kVga[bg]);
      EXPECT_NEAR(contrast(shownFg, shownBg) / want, 1.0, way.tolerance) << want;
    }
  }
}

}  // namespace
}  // namespace terminal
