// The rack picture in character cells, at any terminal size.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "forms/host.h"
#include "graphics/painter.h"

namespace graphics {

enum class CellStyle {
  Braille,  // lines and circles on a 2 x 4 dot grid per cell, discs as a bullet
  Ascii,    // - | + . o * only
};

// Lines, points and circles go onto a dot grid of 2 x 4 dots per cell; a filled shape marks
// the one cell where the fill starts as a disc; text is real characters, one cell each, from
// the cell of its point (the cell right of it when a disc stands there, so a label never
// hides its disc). A cell shows the colour of what was drawn in it last; a mark or text
// replaces what the cell held, and a later line replaces a disc but passes under text. Each
// cell covers the canvas pixels it would show, so the picture keeps the canvas's geometry.
class CellGrid : public Painter {
 public:
  CellGrid(int cols, int rows, CellStyle style);

  void clear() override;
  void point(double x, double y, int colour) override;
  void line(double x0, double y0, double x1, double y1, int colour) override;
  void circle(double x, double y, double radius, int colour) override;
  void fill(double x, double y, int fillColour, int borderColour) override;
  void setColour(int colour) override { foreground_ = static_cast<uint8_t>(colour & 15); }
  void text(double x, double y, std::string_view chars) override;

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  forms::CellPicture picture() const;

 private:
  enum Stroke : uint8_t { kDot = 1, kAcross = 2, kUpDown = 4, kRing = 8 };
  struct Slot {
    uint8_t dots = 0;  // braille bit order
    uint8_t strokes = 0;
    uint8_t colour = 0;
    char32_t mark = 0;  // a character or disc standing in the cell instead of dots
    bool text = false;  // the mark is a character of text
  };
  struct Dot {
    long long col, row;
  };

  Dot toDot(double x, double y) const;
  Slot* slotAt(long long col, long long row);
  void setDot(long long col, long long row, int colour, uint8_t stroke);
  void dotLine(Dot from, Dot to, int colour, uint8_t stroke);
  void setMark(long long col, long long row, char32_t mark, int colour, bool text);
  char32_t glyphOf(const Slot& slot) const;

  int cols_, rows_;
  CellStyle style_;
  uint8_t foreground_ = 15;
  std::vector<Slot> slots_;
};

}  // namespace graphics
