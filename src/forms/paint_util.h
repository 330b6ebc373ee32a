// Drawing helpers shared by the toolkit's painters (internal to the forms layer).
#pragma once

#include <cstdint>
#include <string_view>

#include "forms/cell.h"

namespace forms::paint {

// A single or double line box; fill clears the interior with blanks in bg.
void box(Screen& screen, int row, int col, int height, int width, uint8_t fg, uint8_t bg,
         bool doubleLine = false, bool fill = true);
// Code page 437 text (the game's bytes, the toolkit's captions) clipped to width cells
// starting at col.
void clipped(Screen& screen, int row, int col, int width, std::string_view text, uint8_t fg,
             uint8_t bg);
// UTF-8 text (file names) clipped to width cells, one character a cell; bytes that are no
// UTF-8 show as cp437::kReplacement. Returns the cells used.
int clippedUtf8(Screen& screen, int row, int col, int width, std::string_view utf8, uint8_t fg,
                uint8_t bg);
// A file name (UTF-8) in width cells; one longer than that ends in kCutMark.
constexpr char32_t kCutMark = U'~';
void fileName(Screen& screen, int row, int col, int width, std::string_view utf8, uint8_t fg,
              uint8_t bg);
// A caption with an "&" access letter drawn in accessFg (when showAccess); returns the width.
int accessText(Screen& screen, int row, int col, int width, std::string_view caption, uint8_t fg,
               uint8_t bg, uint8_t accessFg, bool showAccess = true);

}  // namespace forms::paint
