// Code page 437 <-> Unicode, and the plain-ASCII look for terminals without UTF-8.
#pragma once

#include <cstdint>
#include <optional>

namespace terminal {

// The glyph of a code-page-437 byte (0x01-0x1F and 0x7F are the classic picture glyphs).
char32_t cp437ToUnicode(uint8_t byte);

// The byte whose glyph is this character, if there is one.
std::optional<uint8_t> unicodeToCp437(char32_t ch);

// The byte a typed character puts into a text field: printable bytes only (no control
// glyphs, no DEL), nothing for characters code page 437 lacks.
std::optional<uint8_t> typedCp437(char32_t ch);

// What to paint for a byte when the terminal cannot show UTF-8: box drawing as + - |,
// blocks and shades as #, accented letters as their base letter, the rest as '?'.
char asciiFallback(uint8_t byte);

}  // namespace terminal
