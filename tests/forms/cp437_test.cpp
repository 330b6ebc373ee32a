#include "forms/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "forms/cell.h"
#include "forms/paint_util.h"
#include "forms/snapshot.h"

namespace forms::cp437 {
namespace {

TEST(Cp437Test, EveryByteRoundTripsThroughItsOwnGlyph) {
  std::set<char32_t> glyphs;
  for (int b = 0; b < 256; ++b) {
    const char32_t glyph = toUnicode(static_cast<uint8_t>(b));
    glyphs.insert(glyph);
    auto back = fromUnicode(glyph);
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
  for (const auto& [byte, glyph] : known) EXPECT_EQ(toUnicode(byte), glyph) << int(byte);
}

TEST(Cp437Test, TypedCharactersAreOnlyPrintableBytes) {
  EXPECT_EQ(typed(U'a'), 'a');
  EXPECT_EQ(typed(U'\u00FC'), 0x81);
  EXPECT_FALSE(typed(U'\u263A'));  // glyph of a control byte
  EXPECT_FALSE(typed(U'\u2302'));  // glyph of DEL
  EXPECT_FALSE(typed(U'\u20AC'));
}

TEST(Cp437Test, AsciiFallbackDrawsFramesAndBlocks) {
  const std::pair<uint8_t, char> frames[] = {
      {kHorizontal, '-'},
      {kVertical, '|'},
      {kTopLeft, '+'},
      {kBottomRight, '+'},
      {kDoubleHorizontal, '-'},
      {kDoubleVertical, '|'},
      {kDoubleTopLeft, '+'},
      {kTeeLeft, '+'},
      {kBlock, '#'},
      {kShade, '#'},
      {0x00, ' '},
      {'x', 'x'},
      {kArrowDown, 'v'},
      {kPointerLeft, '<'},
      {0x82, '?'},  // e acute: a letter shown as another would mislead
      {0xE1, '?'},  // sharp s
  };
  for (const auto& [byte, ascii] : frames) EXPECT_EQ(asciiFallback(byte), ascii) << int(byte);
  for (int b = 0; b < 256; ++b) {
    const char c = asciiFallback(static_cast<uint8_t>(b));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << b;
  }
}

TEST(Cp437Test, CellCharactersAsADisplayShowsThem) {
  const struct {
    char32_t ch;
    char32_t unicode;
    char ascii;
  } cases[] = {
      {U'\0', U' ', ' '},                    // byte 0's glyph
      {U'A', U'A', 'A'},                     // printable ASCII
      {U'\u2554', U'\u2554', '+'},           // double top left corner
      {U'\u2551', U'\u2551', '|'},           // double vertical
      {U'\u2592', U'\u2592', '#'},           // medium shade
      {U'\u00E9', U'\u00E9', '?'},           // e acute
      {U'\t', U'\uFFFD', '?'},               // a control character from a file name
      {U'\u0085', U'\uFFFD', '?'},           // a C1 control character
      {U'\u0448', U'\u0448', '?'},           // not in the code page
      {char32_t{0x110000}, U'\uFFFD', '?'},  // no character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shownInUnicode(c.ch), c.unicode) << static_cast<uint32_t>(c.ch);
    EXPECT_EQ(shownInAscii(c.ch), c.ascii) << static_cast<uint32_t>(c.ch);
  }
}

}  // namespace
}  // namespace forms::cp437

namespace forms::cp437 {
namespace {

TEST(Utf8Test, NamesDecodeAndMalformedBytesBecomeTheReplacementMark) {
  struct Case {
    const char* label;
    std::string bytes;
    std::u32string chars;
    std::string boxText;  // as a text box holds it
  };
  const Case cases[] = {
      {"ascii", "GAME.OVL", U"GAME.OVL", "GAME.OVL"},
      {"latin", "jos\xC3\xA9", U"jos\u00E9", "jos\x82"},
      {"cyrillic", "\xD1\x88\xD0\xB8\xD0\xBF.OVL", U"\u0448\u0438\u043F.OVL", "???.OVL"},
      {"four bytes", "\xF0\x9F\x9A\x80", U"\U0001F680", "?"},
      {"latin-1 byte", "caf\xE9.OVL", U"caf\uFFFD.OVL", "caf?.OVL"},
      {"cut sequence", "a\xD1", U"a\uFFFD", "a?"},
      {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD", "??"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", "???"},
      {"control", "a\tb", U"a\tb", "a?b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(decodeUtf8(c.bytes), c.chars);
    EXPECT_EQ(bytesFromUtf8(c.bytes), c.boxText);
    std::string encoded;
    for (char32_t ch : c.chars) appendUtf8(encoded, ch);
    EXPECT_EQ(decodeUtf8(encoded), c.chars);
  }
  // Typed bytes come back as the UTF-8 of their glyphs.
  EXPECT_EQ(utf8FromBytes("jos\x82.OVL"), "jos\xC3\xA9.OVL");
  EXPECT_EQ(utf8FromBytes("GAME.OVL"), "GAME.OVL");
}

TEST(Utf8Test, EveryByteRoundTripsThroughUtf8Text) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const auto back = exactBytesFromUtf8(utf8FromBytes(all));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
}

TEST(Utf8Test, Utf8OfKnownBytes) {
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
    const std::string bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(utf8FromBytes(bytes), c.utf8);
    EXPECT_EQ(exactBytesFromUtf8(c.utf8), bytes);
  }
}

TEST(Utf8Test, Utf8WithoutAGlyphIsRefused) {
  const std::string bad[] = {
      "\xE2\x82\xAC",      // euro sign: not in the code page
      "\xF0\x9F\x98\x80",  // outside the Basic Multilingual Plane
      "\xC3",              // cut sequence
      "\x80",              // lone continuation byte
      "\xC1\x81",          // overlong 'A'
      "a\xE2\x98",         // cut three-byte sequence
  };
  for (const std::string& text : bad) EXPECT_FALSE(exactBytesFromUtf8(text).has_value()) << text;
}

TEST(CellTest, GameBytesAndUtf8NamesBecomeTheirCharacters) {
  Screen screen;
  // The game's text: code page 437 bytes, converted on the way into the cells.
  screen.text(0, 0, "\x82\x9B\xE1", kWhite, kBlue);
  screen.put(0, 3, kDoubleTopLeft, kWhite, kBlue);
  EXPECT_EQ(screen.at(0, 0), (Cell{U'\u00E9', kWhite, kBlue}));
  EXPECT_EQ(screen.at(0, 1).ch, U'\u00A2');
  EXPECT_EQ(screen.at(0, 2).ch, U'\u00DF');
  EXPECT_EQ(screen.at(0, 3).ch, U'\u2554');
  EXPECT_EQ(screen.rowText(0).substr(0, 4), "\x82\x9B\xE1\xC9");

  // A file name: UTF-8, one character a cell, malformed bytes as the replacement mark.
  EXPECT_EQ(
      paint::clippedUtf8(screen, 1, 0, 10, "\xD1\x88\xD0\xB8\xD0\xBF\xFF.OVL", kBlack, kWhite), 8);
  const std::u32string expected = U"\u0448\u0438\u043F\uFFFD.OVL";
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(screen.at(1, static_cast<int>(i)).ch, expected[i]) << i;
  EXPECT_EQ(screen.at(1, 8).ch, U' ');
  EXPECT_EQ(snapshot(screen, 0, 1, 0, 9), "é¢ß╔      \nшип�.OVL  \n");
}

TEST(CellTest, FileNamesLongerThanTheirRoomEndInTheCutMark) {
  struct Case {
    std::string name;
    int width;
    std::u32string shown;
  };
  const Case cases[] = {
      {"ABCD.OVL", 8, U"ABCD.OVL"},
      {"ABCDE.OVL", 8, U"ABCDE.O~"},
      {"\xD1\x88\xD0\xB8\xD0\xBF\xD1\x88", 3, U"\u0448\u0438~"},
      {"AB", 1, U"~"},
  };
  for (const Case& c : cases) {
    Screen screen;
    paint::fileName(screen, 0, 0, c.width, c.name, kBlack, kWhite);
    std::u32string shown;
    for (int i = 0; i < c.width; ++i) shown += screen.at(0, i).ch;
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(screen.at(0, c.width).ch, U' ') << c.name;
  }
}

}  // namespace
}  // namespace forms::cp437
