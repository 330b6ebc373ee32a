#include "terminal/terminal_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace terminal {
namespace {

// The sequences of a few common terminfo entries, typed from what those terminals take
// (ECMA-48 cursor placement and SGR colours).
TEST(TerminalCodesTest, TheCodesOfCommonTerminals) {
  const struct {
    const char* term;
    int colours;
    bool lastCellScrolls;
    bool movesInAttributes;
    const char* red;        // foreground colour 1, empty without colours
    const char* brightRed;  // foreground colour 9, empty with fewer than 16
  } cases[] = {
      // VGA red #AA0000 and light red #FF5555 as the nearest of the 256 colours.
      {"xterm-256color", 16, false, true, "\033[38;5;124m", "\033[38;5;203m"},
      {"xterm", 8, false, true, "\033[31m", ""},
      {"vt100", 0, false, true, "", ""},
      {"ansi", 8, true, true, "\033[31m", ""},  // automatic margins without the deferred wrap
      {"mach", 0, true, false, "", ""},         // nor may it move with bold or reverse on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    ASSERT_TRUE(loadTerminfo(c.term, -1));
    const TerminalCodes codes = terminfoCodes();
    EXPECT_EQ(codes.colours, c.colours);
    EXPECT_EQ(codes.lastCellScrolls, c.lastCellScrolls);
    EXPECT_EQ(codes.movesInAttributes, c.movesInAttributes);
    EXPECT_EQ(codes.foreground[1], c.red);
    EXPECT_EQ(codes.foreground[9], c.brightRed);
    ASSERT_TRUE(codes.moveTo);
    EXPECT_EQ(codes.moveTo(4, 9), "\033[5;10H");
    // Padding such as the VT100's "$<2>" never reaches the terminal as text.
    EXPECT_EQ(codes.bold.find('$'), std::string::npos) << codes.bold;
    EXPECT_EQ(codes.bold.substr(0, 4), "\033[1m");
  }
  EXPECT_FALSE(loadTerminfo("no-such-terminal-type", -1));
}

// COLORTERM's direct colour goes before what terminfo says, but only for a terminal that has
// colours at all.
TEST(TerminalCodesTest, DirectColourWhereColortermSaysSo) {
  ASSERT_TRUE(loadTerminfo("xterm", -1));
  TerminalCodes codes = terminfoCodes("truecolor");
  EXPECT_EQ(codes.source, TerminalCodes::Source::Direct);
  EXPECT_EQ(codes.colours, 16);
  EXPECT_EQ(codes.foreground[1], "\033[38;2;170;0;0m");      // ANSI red: VGA red
  EXPECT_EQ(codes.background[6], "\033[48;2;0;170;170m");    // ANSI cyan: VGA cyan
  EXPECT_EQ(codes.foreground[11], "\033[38;2;255;255;85m");  // ANSI bright yellow: VGA yellow
  ASSERT_TRUE(loadTerminfo("xterm-256color", -1));
  EXPECT_EQ(terminfoCodes("24bit").background[7], "\033[48;2;170;170;170m");
  EXPECT_EQ(terminfoCodes("yes").background[7], "\033[48;5;248m");
  ASSERT_TRUE(loadTerminfo("vt100", -1));
  EXPECT_EQ(terminfoCodes("truecolor").colours, 0);
  EXPECT_EQ(terminfoCodes("truecolor").foreground[1], "");
}

TEST(TerminalCodesTest, HowColoursAreSent) {
  using Source = TerminalCodes::Source;
  const struct {
    int count;
    bool rgbFlag;
    const char* colorterm;
    Source source;
  } cases[] = {
      {0, false, "truecolor", Source::Palette}, {0, true, nullptr, Source::Palette},
      {8, false, nullptr, Source::Palette},     {16, false, "", Source::Palette},
      {88, false, nullptr, Source::Palette},    {256, false, nullptr, Source::Cube256},
      {256, false, "1", Source::Cube256},       {16777216, false, nullptr, Source::Cube256},
      {256, true, nullptr, Source::Direct},     {8, false, "truecolor", Source::Direct},
      {16, false, "24bit", Source::Direct},     {256, false, "TrueColor", Source::Cube256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + (c.rgbFlag ? " RGB " : " ") +
                 (c.colorterm ? c.colorterm : "(unset)"));
    EXPECT_EQ(colourSource(c.count, c.rgbFlag, c.colorterm), c.source);
  }
}

// The nearest of xterm's 256 colours to each VGA colour, worked out by hand: 0x55 and 0xAA
// come to the cube's 95 and 175, or, for the greys, to the ramp's 88 and 168.
TEST(TerminalCodesTest, TheNearestOfThe256ColoursToEachVgaColour) {
  const struct {
    graphics::Rgb vga;
    int index;
  } cases[] = {
      {{0x00, 0x00, 0x00}, 16},  {{0x00, 0x00, 0xAA}, 19},  {{0x00, 0xAA, 0x00}, 34},
      {{0x00, 0xAA, 0xAA}, 37},  {{0xAA, 0x00, 0x00}, 124}, {{0xAA, 0x00, 0xAA}, 127},
      {{0xAA, 0x55, 0x00}, 130}, {{0xAA, 0xAA, 0xAA}, 248}, {{0x55, 0x55, 0x55}, 240},
      {{0x55, 0x55, 0xFF}, 63},  {{0x55, 0xFF, 0x55}, 83},  {{0x55, 0xFF, 0xFF}, 87},
      {{0xFF, 0x55, 0x55}, 203}, {{0xFF, 0x55, 0xFF}, 207}, {{0xFF, 0xFF, 0x55}, 227},
      {{0xFF, 0xFF, 0xFF}, 231},
  };
  for (const auto& c : cases) EXPECT_EQ(nearest256(c.vga), c.index) << c.index;
}

}  // namespace
}  // namespace terminal
