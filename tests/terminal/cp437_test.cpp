/*
 * Checks the two character mappings of code page 437: which typed characters become a byte, and
 * which ASCII character stands in for a byte.
 */
#include "terminal/cp437.h"

#include <gtest/gtest.h>

#include "forms/cell.h"

namespace terminal {
namespace {

TEST(Cp437Test, TypedCharactersAreOnlyPrintableBytes) {
  EXPECT_EQ(typedCp437(U'a'), 'a');
  EXPECT_EQ(typedCp437(U'\u00FC'), 0x81);
  EXPECT_FALSE(typedCp437(U'\u263A'));  // glyph of a control byte
  EXPECT_FALSE(typedCp437(U'\u2302'));  // glyph of DEL
  EXPECT_FALSE(typedCp437(U'\u20AC'));
}

TEST(Cp437Test, AsciiFallbackDrawsFramesAndBlocks) {
  namespace cp = forms::cp437;
  const std::pair<uint8_t, char> frames[] = {
      {cp::kHorizontal, '-'},
      {cp::kVertical, '|'},
      {cp::kTopLeft, '+'},
      {cp::kBottomRight, '+'},
      {cp::kDoubleHorizontal, '-'},
      {cp::kDoubleVertical, '|'},
      {cp::kDoubleTopLeft, '+'},
      {cp::kTeeLeft, '+'},
      {cp::kBlock, '#'},
      {cp::kShade, '#'},
      {0x00, ' '},
      {'x', 'x'},
  };
  for (const auto& [byte, ascii] : frames) EXPECT_EQ(asciiFallback(byte), ascii) << int(byte);
  for (int b = 0; b < 256; ++b) {
    const char c = asciiFallback(static_cast<uint8_t>(b));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << b;
  }
}

}  // namespace
}  // namespace terminal
