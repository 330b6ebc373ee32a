// The one UTF-8 decoder as its two users see it: the key decoder (typed and pasted text) and
// the file-name painter. A table of byte sequences with their code points typed out, and the
// code page 437 bytes the keys type.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "forms/cell.h"
#include "forms/cp437.h"
#include "forms/paint_util.h"
#include "terminal/key_decoder.h"

namespace terminal {
namespace {

struct Utf8Case {
  const char* label;
  std::string bytes;
  std::u32string chars;  // U+FFFD for each byte of a malformed sequence
  std::string typed;     // what the keys type, in code page 437 bytes
};

const Utf8Case kCases[] = {
    {"ascii", "Az", U"Az", "Az"},
    {"two bytes", "\xC3\xA9", U"\u00E9", "\x82"},
    {"two bytes, no-break space", "\xC2\xA0", U"\u00A0", "\xFF"},
    {"three bytes", "\xE2\x95\x94", U"\u2554", "\xC9"},
    {"three bytes, highest", "\xEF\xBF\xBF", U"\uFFFF", ""},
    {"four bytes", "\xF0\x9F\x9A\x80x", U"\U0001F680x", "x"},
    {"four bytes, highest", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", ""},
    {"overlong nul", "\xC0\x80", U"\uFFFD\uFFFD", ""},
    {"overlong A", "\xC1\x81", U"\uFFFD\uFFFD", ""},
    {"overlong slash in three", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", ""},
    {"overlong CR in three", "\xE0\x80\x8D", U"\uFFFD\uFFFD\uFFFD", ""},
    {"overlong in four", "\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD", ""},
    {"first surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", ""},
    {"last surrogate", "\xED\xBF\xBF", U"\uFFFD\uFFFD\uFFFD", ""},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", ""},
    {"lead F5", "\xF5\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", ""},
    {"five-byte form", "\xF8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", ""},
    {"cut by a letter", "\xE2\x95x", U"\uFFFD\uFFFDx", "x"},
    {"cut by a new lead", "\xC3\xC3\xA9", U"\uFFFD\u00E9", "\x82"},
    {"cut at the end", "a\xF0\x9F\x9A", U"a\uFFFD\uFFFD\uFFFD", "a"},
    {"stray continuation bytes", "\x80\xBFz", U"\uFFFD\uFFFDz", "z"},
    {"bytes no UTF-8 has", "\xFE\xFFx", U"\uFFFD\uFFFDx", "x"},
    {"a name", "jos\xC3\xA9.OVL", U"jos\u00E9.OVL", "jos\x82.OVL"},
};

// The bytes typed keys put into a text box; '#' for any other event (a key that types
// nothing, such as Enter or Ctrl+Space, or a mouse or paste event). Alt keys, which the bytes of
// malformed UTF-8 are read as (the eighth-bit meta: key_decoder_test has them), are left out.
std::string typedBy(const std::vector<InputEvent>& events) {
  std::string out;
  for (const InputEvent& e : events) {
    const auto* k = std::get_if<forms::KeyEvent>(&e);
    if (k && k->ch == 0 && (k->shift & forms::kAltBit)) continue;
    out += k && k->ch != 0 ? static_cast<char>(k->ch) : '#';
  }
  return out;
}

TEST(Utf8AgreementTest, TheFileNamePainterShowsTheCodePoints) {
  for (const Utf8Case& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(forms::cp437::decodeUtf8(c.bytes), c.chars);
    forms::Screen screen;
    forms::paint::fileName(screen, 0, 0, 40, c.bytes, forms::kBlack, forms::kWhite);
    std::u32string shown;
    for (size_t i = 0; i < c.chars.size(); ++i) shown += screen.at(0, static_cast<int>(i)).ch;
    EXPECT_EQ(shown, c.chars);
    EXPECT_EQ(screen.at(0, static_cast<int>(c.chars.size())).ch, U' ');
  }
}

TEST(Utf8AgreementTest, KeysAndPastesTypeTheCodePointsCodePage437Has) {
  for (const Utf8Case& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(typedBy(decodeBytes(c.bytes)), c.typed);
    // A byte a read: a character cut by a read waits for the rest.
    InputDecoder decoder;
    std::vector<InputEvent> events;
    for (char b : c.bytes) decoder.feed(std::string_view(&b, 1), events);
    for (auto& e : decoder.finish()) events.push_back(e);
    EXPECT_EQ(typedBy(events), c.typed);
    EXPECT_EQ(pasteToCp437(c.bytes), c.typed);
    const auto pasted = decodeBytes("\x1b[200~" + c.bytes + "\x1b[201~");
    if (c.typed.empty()) {
      EXPECT_TRUE(pasted.empty());
    } else {
      ASSERT_EQ(pasted.size(), 1u);
      EXPECT_EQ(std::get<PasteEvent>(pasted[0]).bytes, c.typed);
    }
  }
}

// Only a sequence that more bytes could still complete waits for the next read.
TEST(Utf8AgreementTest, OnlyAPrefixOfACharacterWaitsForTheNextRead) {
  const struct {
    std::string first, second;
    bool waits;
    std::string typed;
  } cases[] = {
      {"\xE2\x95", "\x94", true, "\xC9"},
      {"\xC3", "\xA9", true, "\x82"},
      {"\xF0\x9F\x9A", "\x80x", true, "x"},
      {"\xE0\x80", "\xAF", false, ""},  // overlong whatever follows
      {"\xED\xA0", "\x80", false, ""},  // a surrogate
      {"\xF4\x90", "\x80\x80", false, ""},
      {"\xC0", "\xAF", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.first));
    InputDecoder decoder;
    std::vector<InputEvent> events = decoder.feed(c.first);
    EXPECT_EQ(decoder.waiting(), c.waits);
    for (auto& e : decoder.feed(c.second)) events.push_back(e);
    EXPECT_FALSE(decoder.waiting());
    EXPECT_EQ(typedBy(events), c.typed);
  }
}

}  // namespace
}  // namespace terminal
