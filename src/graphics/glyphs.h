#pragma once

#include <array>
#include <string>
#include <string_view>

namespace graphics {

// Digit glyphs, 6 pixels high; each starts with a 6-pixel blank move right.
inline constexpr std::array<std::string_view, 10> kDigitGlyphs{
    "BR6 R6 D6 L6 U6 BR6",
    "BR6 D6 BU6",
    "BR6 R6 D3 L6 D3 R6 BU6",
    "BR6 R6 D3 L3 BR3 D3 L6 BR6 BU6",
    "BR6 D3 R6 BU3 D6 BU6",
    "BR6 BR6 L6 D3 R6 D3 L6 BR6 BU6",
    "BR6 BR6 L6 D6 R6 U3 L6 BR6 BU3",
    "BR6 R6 D6 BU6",
    "BR6 R6 D6 L6 U3 R6 BL6 U3 BR6",
    "BR6 R6 D6 BU3 L6 U3 BR6",
};

// Glyph of one digit 0-9; empty for anything else.
std::string_view digitGlyph(int digit);

// Glyph of one of the letters F R O N T P (upper case); empty for any other.
std::string_view letterGlyph(char letter);

// The draw string of a whole word made of the letters above; letters
// without a glyph are left out.
std::string wordGlyphs(std::string_view word);

// Rack number label: the digit glyphs of 0-11 (10 = "1" then "0", 11 = "1"
// twice); empty outside 0-11.
std::string rackLabel(int rack);

}  // namespace graphics
