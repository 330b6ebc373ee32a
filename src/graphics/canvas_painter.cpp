/*
 * Resets the canvas to its full window and draws text as one glyph string per character after a
 * single move to the start.
 */
#include "graphics/glyphs.h"
#include "graphics/painter.h"

namespace graphics {

void CanvasPainter::clear() {
  canvas_.clear();
  canvas_.setWindow(0, 0, kWidth, kHeight);
}

void CanvasPainter::text(double x, double y, std::string_view chars) {
  canvas_.moveTo(x, y);
  for (char c : chars) {
    if (c >= '0' && c <= '9') {
      canvas_.draw(digitGlyph(c - '0'));
    } else {
      canvas_.draw(letterGlyph(c));
    }
  }
}

}  // namespace graphics
