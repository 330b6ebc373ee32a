#include "terminal/cp437.h"

#include <gtest/gtest.h>

#include <set>

#include "forms/cell.h"

namespace terminal {
namespace {

TEST(Cp437Test, EveryByteRoundTripsThroughItsOwnGlyph) {
  std::set<char32_t> glyphs;
  for (int b = 0; b < 256; ++b) {
    const char32_t glyph = cp437ToUnicode(static_cast<uint8_t>(b));
    glyphs.insert(glyph);
    auto back = unicodeToCp437(glyph);
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
  EXPECT_EQ(glyphs.size(), 256u);
}

TEST(Cp437Test, KnownGlyphs) {
  const std::pair<uint8_t, char32_t> known[] = {
      {'A', U'A'},       {0x01, U'\u263A'}, {0x7F, U'\u2302'}, {0x82, U'\u00E9'},
      {0xB1, U'\u2592'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'},
      {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [byte, glyph] : known) EXPECT_EQ(cp437ToUnicode(byte), glyph) << int(byte);
}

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
