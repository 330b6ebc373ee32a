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
      {"xterm-256color", 16, false, true, "\033[31m", "\033[91m"},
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

}  // namespace
}  // namespace terminal
