// Code page 437, the game's own character set, and Unicode text. The game's text fields are
// raw bytes shown through this table; file names are UTF-8. Cells hold Unicode characters, so
// both kinds are converted where they are painted. Pure: no other part of the program needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace forms::cp437 {

// Bytes of the frame and block characters the toolkit draws.
constexpr uint8_t kHorizontal = 0xC4, kVertical = 0xB3, kTopLeft = 0xDA, kTopRight = 0xBF,
                  kBottomLeft = 0xC0, kBottomRight = 0xD9, kDoubleHorizontal = 0xCD,
                  kDoubleVertical = 0xBA, kDoubleTopLeft = 0xC9, kDoubleTopRight = 0xBB,
                  kDoubleBottomLeft = 0xC8, kDoubleBottomRight = 0xBC, kShade = 0xB1, kBlock = 0xDB,
                  kArrowDown = 0x19, kArrowUp = 0x18, kBullet = 0x07, kTeeLeft = 0xC3,
                  kTeeRight = 0xB4, kPointerRight = 0x10, kPointerLeft = 0x11, kCheckMark = 0xFB;

// The glyph of a byte (0x01-0x1F and 0x7F are the classic picture glyphs). Every byte has its
// own glyph, so toUnicode and fromUnicode take each byte there and back.
char32_t toUnicode(uint8_t byte);

// The byte whose glyph is this character, if there is one.
std::optional<uint8_t> fromUnicode(char32_t ch);

// The byte a typed character puts into a text field: printable bytes only (no control
// glyphs, no DEL), nothing for characters code page 437 lacks.
std::optional<uint8_t> typed(char32_t ch);

// What to show for a byte where only ASCII can be shown: box drawing as + - |, blocks and
// shades as #, arrows and pointers as ^ v < >, the rest as '?' (letters too: an accented or
// Greek letter shown as its base letter would pass for another).
char asciiFallback(uint8_t byte);

// Shown for a character that cannot be shown, and for bytes that are no UTF-8.
constexpr char32_t kReplacement = 0xFFFD;

// A cell's character as a Unicode display shows it: itself, but U+0000 (byte 0's glyph) as a
// space, and a control character or a value that is no character as kReplacement. (The
// terminal's painter also replaces what its locale does not show one column wide.)
char32_t shownInUnicode(char32_t ch);
// A cell's character where only ASCII can be shown: a glyph of the code page through
// asciiFallback, anything else as '?'.
char shownInAscii(char32_t ch);

// One character at the front of UTF-8 text (which is not empty): its code point and how many
// bytes it takes. A malformed sequence (a byte no character starts with, an overlong form, a
// surrogate, a value beyond U+10FFFF) gives kReplacement for its first byte alone, so reading
// goes on at the next byte. When the text ends inside a sequence that more bytes could still
// complete, `cut` is set and length covers the rest of the text: a reader of a stream keeps
// those bytes for the next read; decodeUtf8 takes them as malformed.
struct Utf8Char {
  char32_t ch = kReplacement;
  size_t length = 1;
  bool cut = false;
};
Utf8Char readUtf8(std::string_view text);

// The characters of UTF-8 text; each byte of a malformed sequence becomes kReplacement.
std::u32string decodeUtf8(std::string_view text);
void appendUtf8(std::string& out, char32_t ch);

// A file name as a text box holds it: its characters as bytes, '?' for each one code page 437
// lacks (or that is no UTF-8). Text a user typed goes the other way with fromBytes.
std::string bytesFromUtf8(std::string_view utf8);
// Bytes as UTF-8 text, each through its glyph (printable ASCII stays as it is).
std::string utf8FromBytes(std::string_view bytes);
// The way back for text that utf8FromBytes could have made: nothing when the text is not
// valid UTF-8 or holds a character without a glyph in the table.
std::optional<std::string> exactBytesFromUtf8(std::string_view utf8);

}  // namespace forms::cp437
