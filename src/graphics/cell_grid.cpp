#include "graphics/cell_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/raster.h"

namespace graphics {
namespace {

constexpr int kDotCols = 2, kDotRows = 4;
constexpr double kPixelLimit = 1e7;
constexpr char32_t kBrailleBlank = 0x2800;
constexpr char32_t kBullet = 0x25CF;

// Braille dot bits by column and row inside the cell.
constexpr uint8_t kBrailleBit[kDotCols][kDotRows] = {{0x01, 0x02, 0x04, 0x40},
                                                     {0x08, 0x10, 0x20, 0x80}};

// Clamps before the cast, because converting a double outside the integer's range is undefined
// behaviour. The limit also bounds how many steps a line or circle can take.
long long toPixel(double v) {
  if (!(v >= -kPixelLimit)) return static_cast<long long>(-kPixelLimit);  // also NaN
  if (v > kPixelLimit) return static_cast<long long>(kPixelLimit);
  return static_cast<long long>(std::nearbyint(v));
}

// Rounds towards minus infinity where C++ division truncates: -1 / 2 gives -1 here, not 0, so a
// dot just left of the grid is dropped instead of landing in column 0.
long long floorDiv(long long a, long long b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

CellGrid::CellGrid(int cols, int rows, CellStyle style)
    : cols_(std::max(cols, 0)),
      rows_(std::max(rows, 0)),
      style_(style),
      slots_(static_cast<size_t>(cols_) * rows_) {}

void CellGrid::clear() {
  std::fill(slots_.begin(), slots_.end(), Slot{});
  foreground_ = 15;
}

// The canvas pixel of the point, then the dot that covers that pixel.
CellGrid::Dot CellGrid::toDot(double x, double y) const {
  // With 640 pixels and 80 columns, x = 640 becomes pixel 639 and dot 639 * 160 / 640 = 159, the
  // last one. Rows count down from the top, so y is flipped.
  const long long col = toPixel(x * (kWidth - 1) / kWidth);
  const long long row = toPixel((kHeight - y) * (kHeight - 1) / kHeight);
  return {floorDiv(col * kDotCols * cols_, kWidth), floorDiv(row * kDotRows * rows_, kHeight)};
}

CellGrid::Slot* CellGrid::slotAt(long long col, long long row) {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return nullptr;
  return &slots_[static_cast<size_t>(row) * cols_ + static_cast<size_t>(col)];
}

void CellGrid::setDot(long long col, long long row, int colour, uint8_t stroke) {
  Slot* slot = slotAt(floorDiv(col, kDotCols), floorDiv(row, kDotRows));
  // Text is finer than a cell: a line a few pixels off it would otherwise cover it.
  if (slot == nullptr || slot->text) return;
  // A disc gives way entirely, since glyphOf prefers a mark and would hide the new dot.
  if (slot->mark != 0) *slot = Slot{};
  // The floored remainders stay in range: dot (5, 6) is in cell (2, 1) at column 1, row 2, which
  // is bit 0x20.
  slot->dots |= kBrailleBit[col - floorDiv(col, kDotCols) * kDotCols]
                           [row - floorDiv(row, kDotRows) * kDotRows];
  slot->strokes |= stroke;
  slot->colour = static_cast<uint8_t>(colour & 15);
}

void CellGrid::setMark(long long col, long long row, char32_t mark, int colour, bool text) {
  Slot* slot = slotAt(col, row);
  if (slot == nullptr) return;
  *slot = Slot{};
  slot->mark = mark;
  slot->text = text;
  slot->colour = static_cast<uint8_t>(colour & 15);
}

void CellGrid::dotLine(Dot from, Dot to, int colour, uint8_t stroke) {
  const long long width = static_cast<long long>(cols_) * kDotCols;
  const long long height = static_cast<long long>(rows_) * kDotRows;
  // A line with both ends beyond the same edge cannot touch the grid. Others are walked in full
  // and setDot drops what lies outside.
  if ((from.col < 0 && to.col < 0) || (from.row < 0 && to.row < 0) ||
      (from.col >= width && to.col >= width) || (from.row >= height && to.row >= height))
    return;
  rasterLine(from.col, from.row, to.col, to.row,
             [&](long long x, long long y) { setDot(x, y, colour, stroke); });
}

void CellGrid::point(double x, double y, int colour) {
  const Dot d = toDot(x, y);
  setDot(d.col, d.row, colour, kDot);
}

void CellGrid::line(double x0, double y0, double x1, double y1, int colour) {
  const Dot a = toDot(x0, y0), b = toDot(x1, y1);
  const long long across = std::llabs(b.col - a.col), upDown = std::llabs(b.row - a.row);
  // The direction is judged in dots, not logical units; an exact diagonal or a single point counts
  // as neither.
  const uint8_t stroke = across > upDown ? kAcross : upDown > across ? kUpDown : kDot;
  dotLine(a, b, colour, stroke);
}

void CellGrid::circle(double x, double y, double radius, int colour) {
  const Dot c = toDot(x, y);
  // The canvas radius in pixels, on the horizontal dot scale (dots are about square).
  const double pixels = std::min(
      static_cast<double>(toPixel(std::fabs(radius) * (kWidth - 1) / kWidth)), kPixelLimit);
  // At 80 columns a radius of 3 is 3 pixels, and 3 * 160 / 640 = 0.75 rounds to 1, so it becomes a
  // single dot.
  const long long r = std::llround(pixels * kDotCols * cols_ / kWidth);
  // A ring smaller than a cell would only blur it: one dot stands for it.
  if (r < 2) {
    setDot(c.col, c.row, colour, kRing);
    return;
  }
  const long long width = static_cast<long long>(cols_) * kDotCols;
  const long long height = static_cast<long long>(rows_) * kDotRows;
  if (c.col + r < 0 || c.row + r < 0 || c.col - r >= width || c.row - r >= height) return;
  rasterCircle(c.col, c.row, r, [&](long long x, long long y) { setDot(x, y, colour, kRing); });
}

// No flooding takes place, so the border colour is not needed. The mark also wipes any ring dots
// already in that cell.
void CellGrid::fill(double x, double y, int fillColour, int /*borderColour*/) {
  const Dot d = toDot(x, y);
  setMark(floorDiv(d.col, kDotCols), floorDiv(d.row, kDotRows),
          style_ == CellStyle::Braille ? kBullet : U'*', fillColour, false);
}

void CellGrid::text(double x, double y, std::string_view chars) {
  const Dot d = toDot(x, y);
  long long col = floorDiv(d.col, kDotCols);
  const long long row = floorDiv(d.row, kDotRows);
  const Slot* anchor = slotAt(col, row);
  // Only a disc shifts the label; existing text is overwritten from its own cell.
  if (anchor != nullptr && anchor->mark != 0 && !anchor->text) ++col;
  for (char c : chars) {
    const auto ch = static_cast<unsigned char>(c);
    // Anything but printable ASCII shows as a question mark, so each byte takes exactly one cell.
    setMark(col++, row, ch >= 0x20 && ch < 0x7F ? ch : U'?', foreground_, true);
  }
}

// The order decides what a shared ASCII cell shows: a ring wins over lines, and lines both across
// and up-down give a plus sign.
char32_t CellGrid::glyphOf(const Slot& slot) const {
  if (slot.mark != 0) return slot.mark;
  if (slot.dots == 0) return U' ';
  if (style_ == CellStyle::Braille) return kBrailleBlank + slot.dots;
  if (slot.strokes & kRing) return U'o';
  if ((slot.strokes & kAcross) && (slot.strokes & kUpDown)) return U'+';
  if (slot.strokes & kAcross) return U'-';
  if (slot.strokes & kUpDown) return U'|';
  return U'.';
}

forms::CellPicture CellGrid::picture() const {
  forms::CellPicture out;
  out.cols = cols_;
  out.rows = rows_;
  out.cells.reserve(slots_.size());
  for (const Slot& slot : slots_)
    out.cells.push_back(forms::PictureCell{glyphOf(slot), slot.colour, forms::kBlack});
  return out;
}

}  // namespace graphics
