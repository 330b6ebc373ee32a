// Code page 437, the character set of the game's texts, and Unicode: one glyph per byte, both
// ways. Used by the terminal to paint and by the command line to write texts as JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The glyph of a code-page-437 byte (0x01-0x1F and 0x7F are the classic picture glyphs,
// 0x00 is U+0000).
char32_t cp437ToUnicode(uint8_t byte);

// The byte whose glyph is this character, if there is one.
std::optional<uint8_t> unicodeToCp437(char32_t ch);

// Each byte as its glyph in UTF-8, so the 256 bytes give 256 distinct characters.
std::string cp437ToUtf8(std::span<const uint8_t> bytes);

// The bytes of UTF-8 text whose every character is a glyph of the table; nothing when the text
// is not valid UTF-8 or holds a character code page 437 lacks.
std::optional<std::string> utf8ToCp437(std::string_view text);

}  // namespace platform
