/*
 * Looks up draw strings for single characters and joins them with spaces into words and rack
 * labels. An unknown character gives an empty view.
 */
#include "graphics/glyphs.h"

namespace graphics {

std::string_view digitGlyph(int digit) {
  if (digit < 0 || digit > 9) return {};
  return kDigitGlyphs[static_cast<size_t>(digit)];
}

std::string_view letterGlyph(char letter) {
  switch (letter) {
    case 'F':
      return "R10 BL10 D5 R5 BL5 D5 BR15 BU10";
    case 'R':
      return "R10 D5 L5 F5 BH5 L5 BU5 D10 BR15 BU10";
    case 'O':
      return "BD3 E3 R4 F3 D4 G3 L4 H3 U4 BU3 BR15";
    case 'N':
      return "BD10 U10 F10 U10 BR5";
    case 'T':
      return "R10 BL5 D10 BR10 BU10";
    case 'P':
      return "R10 D5 L10 BU5 D10 BR15 BU10";
    default:
      return {};
  }
}

std::string wordGlyphs(std::string_view word) {
  std::string out;
  for (char c : word) {
    std::string_view g = letterGlyph(c);
    if (g.empty()) continue;
    // Added only between glyphs, so a skipped letter leaves no stray space.
    if (!out.empty()) out += ' ';
    out += g;
  }
  return out;
}

std::string rackLabel(int rack) {
  if (rack < 0 || rack > 11) return {};
  if (rack < 10) return std::string(digitGlyph(rack));
  // Racks 10 and 11 start with a one: 11 gives the glyph of 1, a space and the glyph of 11 - 10 =
  // 1.
  std::string out(digitGlyph(1));
  out += ' ';
  out += digitGlyph(rack - 10);
  return out;
}

}  // namespace graphics
