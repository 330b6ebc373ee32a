// Code page 437 as the terminal uses it: the glyph table (platform/cp437.h), the bytes typing
// may enter, and the plain-ASCII look for terminals without UTF-8.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/cp437.h"

namespace terminal {

using platform::cp437ToUnicode;
using platform::unicodeToCp437;

// The byte a typed character puts into a text field: printable bytes only (no control
// glyphs, no DEL), nothing for characters code page 437 lacks.
std::optional<uint8_t> typedCp437(char32_t ch);

// What to paint for a byte when the terminal cannot show UTF-8: box drawing as + - |,
// blocks and shades as #, accented letters as their base letter, the rest as '?'.
char asciiFallback(uint8_t byte);

}  // namespace terminal
