/*
 * Checks the conversion between code page 437 bytes, Unicode characters and UTF-8 text in both
 * directions. Round trips over all 256 values show that nothing is lost, and fixed pairs pin the
 * actual characters, since a table with two entries swapped would still round trip. Text that has
 * no exact byte form is refused as a whole.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(Cp437Test, EveryByteRoundTripsThroughItsOwnGlyph) {
  std::set<char32_t> glyphs;
  for (int b = 0; b < 256; ++b) {
    const char32_t glyph = cp437ToUnicode(static_cast<uint8_t>(b));
    glyphs.insert(glyph);
    auto back = unicodeToCp437(glyph);
    // Stops the test at the first byte without a way back, as the next line reads the value.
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

TEST(Cp437Test, Utf8TextRoundTripsEveryByte) {
  std::vector<uint8_t> all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  const std::string utf8 = cp437ToUtf8(all);
  const auto back = utf8ToCp437(utf8);
  ASSERT_TRUE(back.has_value());
  // Built from iterators because the text starts with a zero byte, which would end a C string at
  // once.
  EXPECT_EQ(*back, std::string(all.begin(), all.end()));
}

TEST(Cp437Test, Utf8OfKnownBytes) {
  const struct {
    std::vector<uint8_t> bytes;
    std::string utf8;
  } cases[] = {
      {{'A', 'b', ' '}, "Ab "},
      {{0x00}, std::string(1, '\0')},
      {{0x82}, "\xC3\xA9"},      // e acute, two bytes
      {{0x01}, "\xE2\x98\xBA"},  // white smiling face, three bytes
      {{0xFF}, "\xC2\xA0"},      // no-break space
      {{0x7F, 0xDB}, "\xE2\x8C\x82\xE2\x96\x88"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp437ToUtf8(c.bytes), c.utf8);
    EXPECT_EQ(utf8ToCp437(c.utf8), std::string(c.bytes.begin(), c.bytes.end()));
  }
}

TEST(Cp437Test, Utf8WithoutAGlyphIsRefused) {
  const std::string bad[] = {
      "\xE2\x82\xAC",      // euro sign: not in the code page
      "\xF0\x9F\x98\x80",  // outside the Basic Multilingual Plane
      "\xC3",              // cut sequence
      "\x80",              // lone continuation byte
      "\xC1\x81",          // overlong 'A'
      "a\xE2\x98",         // cut three-byte sequence
  };
  // One bad sequence refuses the entire text, even after a good letter. The overlong form would
  // decode to 1 * 64 + 1 = 0x41, so accepting it would give 'A' a second spelling.
  for (const std::string& text : bad) EXPECT_FALSE(utf8ToCp437(text).has_value()) << text;
}

}  // namespace
}  // namespace platform
