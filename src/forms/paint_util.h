// Drawing helpers shared by the toolkit's painters (internal to the forms layer).
#pragma once

#include <cstdint>
#include <string_view>

#include "forms/cell.h"

namespace forms::paint {

// A single or double line box; fill clears the interior with blanks in bg.
void box(Screen& screen, int row, int col, int height, int width, uint8_t fg, uint8_t bg,
         bool doubleLine = false, bool fill = true);
// Text clipped to width cells starting at col.
void clipped(Screen& screen, int row, int col, int width, std::string_view text, uint8_t fg,
             uint8_t bg);
// A caption with an "&" access letter drawn in accessFg (when showAccess); returns the width.
int accessText(Screen& screen, int row, int col, int width, std::string_view caption, uint8_t fg,
               uint8_t bg, uint8_t accessFg, bool showAccess = true);

}  // namespace forms::paint
