/*
 * Draws boxes and clipped text straight into the cells of a Screen. The text helpers differ in how
 * they count width: code page 437 text takes a byte a cell, while UTF-8 text is decoded first so
 * that a cell holds a whole character. Nothing is kept between calls.
 */
#include "forms/paint_util.h"

#include <algorithm>

#include "forms/access_text.h"

namespace forms::paint {

void box(Screen& screen, int row, int col, int height, int width, uint8_t fg, uint8_t bg,
         bool doubleLine, bool fill) {
  // A size below 1 draws nothing. A box one cell thick has no room for two edges, so it gets the
  // fill but no lines.
  if (height < 1 || width < 1) return;
  if (fill) screen.fill(row, col, height, width, Cell{' ', fg, bg});
  if (height < 2 || width < 2) return;
  const uint8_t h = doubleLine ? cp437::kDoubleHorizontal : cp437::kHorizontal;
  const uint8_t v = doubleLine ? cp437::kDoubleVertical : cp437::kVertical;
  // The edges leave out the corners, which are put afterwards. In a 2 by 2 box both loops are
  // empty and just the four corners appear.
  for (int c = col + 1; c < col + width - 1; ++c) {
    screen.put(row, c, h, fg, bg);
    screen.put(row + height - 1, c, h, fg, bg);
  }
  for (int r = row + 1; r < row + height - 1; ++r) {
    screen.put(r, col, v, fg, bg);
    screen.put(r, col + width - 1, v, fg, bg);
  }
  screen.put(row, col, doubleLine ? cp437::kDoubleTopLeft : cp437::kTopLeft, fg, bg);
  screen.put(row, col + width - 1, doubleLine ? cp437::kDoubleTopRight : cp437::kTopRight, fg, bg);
  screen.put(row + height - 1, col, doubleLine ? cp437::kDoubleBottomLeft : cp437::kBottomLeft, fg,
             bg);
  screen.put(row + height - 1, col + width - 1,
             doubleLine ? cp437::kDoubleBottomRight : cp437::kBottomRight, fg, bg);
}

void clipped(Screen& screen, int row, int col, int width, std::string_view text, uint8_t fg,
             uint8_t bg) {
  if (width <= 0) return;
  // Cutting by bytes is right here because a code page 437 character is one byte.
  if (static_cast<int>(text.size()) > width) text = text.substr(0, static_cast<size_t>(width));
  screen.text(row, col, text, fg, bg);
}

int clippedUtf8(Screen& screen, int row, int col, int width, std::string_view utf8, uint8_t fg,
                uint8_t bg) {
  const std::u32string chars = cp437::decodeUtf8(utf8);
  // A negative width makes n negative: the loop is skipped and the final max returns 0 cells.
  const int n = std::min(width, static_cast<int>(chars.size()));
  for (int i = 0; i < n; ++i) screen.putChar(row, col + i, chars[static_cast<size_t>(i)], fg, bg);
  return std::max(n, 0);
}

void fileName(Screen& screen, int row, int col, int width, std::string_view utf8, uint8_t fg,
              uint8_t bg) {
  if (width <= 0) return;
  const std::u32string chars = cp437::decodeUtf8(utf8);
  const bool cut = static_cast<int>(chars.size()) > width;
  // A cut name gives up its last cell to the mark. With width 8, a name of 12 characters shows 7
  // of them and then the mark; with width 1 the mark stands alone.
  const int n = cut ? width - 1 : static_cast<int>(chars.size());
  for (int i = 0; i < n; ++i) screen.putChar(row, col + i, chars[static_cast<size_t>(i)], fg, bg);
  if (cut) screen.putChar(row, col + n, kCutMark, fg, bg);
}

int accessText(Screen& screen, int row, int col, int width, std::string_view caption, uint8_t fg,
               uint8_t bg, uint8_t accessFg, bool showAccess) {
  AccessText parsed = parseAccessText(caption);
  int n = static_cast<int>(parsed.text.size());
  if (n > width) n = width;
  for (int i = 0; i < n; ++i) {
    // The access index counts in the parsed text, the same string the loop draws, so it needs no
    // adjustment. A letter clipped off by width is simply not highlighted.
    uint8_t color = (showAccess && i == parsed.accessIndex) ? accessFg : fg;
    screen.put(row, col + i, static_cast<uint8_t>(parsed.text[static_cast<size_t>(i)]), color, bg);
  }
  return n;
}

}  // namespace forms::paint
