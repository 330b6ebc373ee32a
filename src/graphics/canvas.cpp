/*
 * Draws points, lines, circles, fills and turtle strings into a buffer of palette indices and
 * writes it out as a PPM picture. Logical coordinates pass through toPixel, which clamps them to a
 * range where int arithmetic is possible; setPixel then drops whatever is off the screen. The
 * logical primitives and draw strings share a last point: pset, line, circle and paint set it, and
 * draw starts from it and moves it. setWindow changes how later coordinates are mapped, not what
 * is already drawn.
 */
#include "graphics/canvas.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "graphics/raster.h"

namespace graphics {
namespace {

// Far enough off the screen for clipping, small enough that pixel arithmetic
// never overflows.
constexpr double kPixelLimit = 1e7;

// Clamps before converting, because a double outside the target range has no defined integer
// value. The first test is negated so that NaN, for which every ordering comparison is false,
// takes that branch too.
int toPixelInt(double v) {
  if (!(v >= -kPixelLimit)) return static_cast<int>(-kPixelLimit);  // also NaN
  if (v > kPixelLimit) return static_cast<int>(kPixelLimit);
  return static_cast<int>(std::llrint(v));  // half to even, in one instruction
}

// Stops a long draw string from carrying the pen out of int range; callers add in long long and
// clamp the sum.
int clampPen(long long v) {
  return static_cast<int>(std::clamp<long long>(v, static_cast<long long>(-kPixelLimit),
                                                static_cast<long long>(kPixelLimit)));
}

// One parsed draw command: a pixel offset with dy positive downward. blank moves without drawing,
// and returns leaves the pen where it started.
struct Move {
  int dx = 0;
  int dy = 0;
  bool blank = false;
  bool returns = false;
};

// Parses the whole string first so a malformed one draws nothing at all.
bool parseDraw(std::string_view s, std::vector<Move>& out) {
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == ';' || s[i] == '\t')) ++i;
  };
  while (true) {
    skipBlanks();
    // Running out of text between commands is success, so an empty string is valid and draws
    // nothing.
    if (i >= s.size()) return true;
    Move m;
    // Prefixes may come in either order and may repeat. No blank may follow one: in "B U5" the
    // blank would be taken as the direction and the string refused.
    while (i < s.size()) {
      char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
      if (c == 'B') {
        m.blank = true;
      } else if (c == 'N') {
        m.returns = true;
      } else {
        break;
      }
      ++i;
    }
    if (i >= s.size()) return false;
    char dir = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    ++i;
    while (i < s.size() && s[i] == ' ') ++i;
    // A direction without a number moves one pixel.
    long count = 1;
    if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      count = 0;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        count = count * 10 + (s[i] - '0');
        // Tested after each digit, so count cannot overflow however many digits follow; "R32768"
        // makes the whole string fail.
        if (count > 32767) return false;
        ++i;
      }
    }
    int n = static_cast<int>(count);
    switch (dir) {
      case 'U':
        m.dy = -n;
        break;
      case 'D':
        m.dy = n;
        break;
      case 'L':
        m.dx = -n;
        break;
      case 'R':
        m.dx = n;
        break;
      // Diagonals use the count on both axes: E5 moves 5 right and 5 up.
      case 'E':
        m.dx = n;
        m.dy = -n;
        break;
      case 'F':
        m.dx = n;
        m.dy = n;
        break;
      case 'G':
        m.dx = -n;
        m.dy = n;
        break;
      case 'H':
        m.dx = -n;
        m.dy = -n;
        break;
      default:
        return false;
    }
    out.push_back(m);
  }
}

}  // namespace

Canvas::Canvas() : pixels_(static_cast<size_t>(kWidth) * kHeight, 0) {}

void Canvas::clear(int colour) {
  std::fill(pixels_.begin(), pixels_.end(), static_cast<uint8_t>(colour & 15));
  x0_ = 0;
  y0_ = 0;
  x1_ = kWidth;
  y1_ = kHeight;
  foreground_ = 15;
  last_ = {kWidth / 2, kHeight / 2};
}

void Canvas::setWindow(double x0, double y0, double x1, double y1) {
  // Checked before anything is stored, so a refused window leaves the old one and toPixel does not
  // divide by zero. Swapped corners are accepted and mirror the picture.
  if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return;
  if (x0 == x1 || y0 == y1) return;
  x0_ = x0;
  y0_ = y0;
  x1_ = x1;
  y1_ = y1;
}

// The window's edges map to the outermost pixels, and y is flipped. In the default window x 640
// gives column 639 and y 480 gives row 0; the centre (320, 240) comes to 319.5 and 239.5, which
// round to (320, 240).
PixelPoint Canvas::toPixel(double x, double y) const {
  return {toPixelInt((x - x0_) * (kWidth - 1) / (x1_ - x0_)),
          toPixelInt((y1_ - y) * (kHeight - 1) / (y1_ - y0_))};
}

int Canvas::toPixelLength(double length) const {
  // The absolute value keeps a radius positive in a mirrored window. With x from -10 to 10, a
  // length of 10 is 319.5 and rounds to 320.
  return toPixelInt(std::fabs(length * (kWidth - 1) / (x1_ - x0_)));
}

void Canvas::setPixel(int col, int row, int colour) {
  // kForeground is not looked up at this level: -1 & 15 would give 15, so callers resolve the
  // colour first.
  if (inside(col, row)) pixels_[static_cast<size_t>(row) * kWidth + col] = colour & 15;
}

void Canvas::pset(double x, double y, int colour) {
  last_ = toPixel(x, y);
  setPixel(last_.col, last_.row, resolve(colour));
}

int Canvas::point(double x, double y) const {
  PixelPoint p = toPixel(x, y);
  return inside(p.col, p.row) ? at(p.col, p.row) : -1;
}

void Canvas::pixelLine(PixelPoint from, PixelPoint to, int colour) {
  // Nothing to plot when both ends lie beyond the same screen edge.
  if ((from.col < 0 && to.col < 0) || (from.row < 0 && to.row < 0) ||
      (from.col >= kWidth && to.col >= kWidth) || (from.row >= kHeight && to.row >= kHeight)) {
    return;
  }
  rasterLine(from.col, from.row, to.col, to.row, [&](long long x, long long y) {
    setPixel(static_cast<int>(x), static_cast<int>(y), colour);
  });
}

void Canvas::line(double x0, double y0, double x1, double y1, int colour) {
  PixelPoint a = toPixel(x0, y0);
  PixelPoint b = toPixel(x1, y1);
  pixelLine(a, b, resolve(colour));
  last_ = b;
}

void Canvas::circle(double x, double y, double radius, int colour) {
  const PixelPoint c = toPixel(x, y);
  last_ = c;
  const int r = toPixelLength(radius);
  const int ink = resolve(colour);
  // Skip outlines that cannot touch the screen: wholly beside it, or around it.
  const double nearX = std::clamp(c.col, 0, kWidth - 1) - static_cast<double>(c.col);
  const double nearY = std::clamp(c.row, 0, kHeight - 1) - static_cast<double>(c.row);
  // The distance from the centre to the closest screen pixel, 0 when the centre is on the screen.
  // A centre at column -100, row 240 is 100 away, so a radius of 50 is skipped. The extra pixel
  // allows for rounding of the outline.
  if (std::sqrt(nearX * nearX + nearY * nearY) > r + 1.0) return;
  const double farX =
      std::max(std::abs(static_cast<double>(c.col)), std::abs(c.col - (kWidth - 1.0)));
  const double farY =
      std::max(std::abs(static_cast<double>(c.row)), std::abs(c.row - (kHeight - 1.0)));
  // The distance to the farthest corner. From (320, 240) it is 400, so a radius of 500 runs wholly
  // outside the screen.
  if (std::sqrt(farX * farX + farY * farY) < r - 1.0) return;

  rasterCircle(c.col, c.row, r, [&](long long px, long long py) {
    setPixel(static_cast<int>(px), static_cast<int>(py), ink);
  });
}

void Canvas::paint(double x, double y, int fillColour, int borderColour) {
  const PixelPoint start = toPixel(x, y);
  last_ = start;
  const uint8_t fill = static_cast<uint8_t>(fillColour & 15);
  const uint8_t border = static_cast<uint8_t>(borderColour & 15);
  // Nothing is filled from a point off the screen or on the border colour, but the last point has
  // already moved.
  if (!inside(start.col, start.row) || at(start.col, start.row) == border) return;

  // Pixels that already have the fill colour do not stop the fill, so colour alone cannot tell
  // which were visited. Without this record neighbours would push one another without end.
  std::vector<bool> seen(pixels_.size(), false);
  std::vector<int> stack;
  auto push = [&](int col, int row) {
    // Must come before the index is formed: column 640 would otherwise become column 0 of the next
    // row.
    if (!inside(col, row)) return;
    const int i = row * kWidth + col;
    if (seen[i] || pixels_[i] == border) return;
    // Marked when pushed, not when popped, so a pixel is on the stack at most once.
    seen[i] = true;
    stack.push_back(i);
  };
  push(start.col, start.row);
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    pixels_[i] = fill;
    // Undoes the index: 1285 is column 5 of row 2.
    const int col = i % kWidth, row = i / kWidth;
    push(col + 1, row);
    push(col - 1, row);
    push(col, row + 1);
    push(col, row - 1);
  }
}

bool Canvas::draw(std::string_view commands) {
  std::vector<Move> moves;
  if (!parseDraw(commands, moves)) return false;
  for (const Move& m : moves) {
    const PixelPoint to{clampPen(static_cast<long long>(last_.col) + m.dx),
                        clampPen(static_cast<long long>(last_.row) + m.dy)};
    // From (320, 240), "NR10 D5" draws to (330, 240), then starts again from (320, 240) and draws
    // down to (320, 245). A move with both prefixes has no effect.
    if (!m.blank) pixelLine(last_, to, foreground_);
    if (!m.returns) last_ = to;
  }
  return true;
}

std::string Canvas::toPpm() const {
  std::string out = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
  out.reserve(out.size() + pixels_.size() * 3);
  for (uint8_t p : pixels_) {
    const Rgb& c = kVgaPalette[p & 15];
    out.push_back(static_cast<char>(c.r));
    out.push_back(static_cast<char>(c.g));
    out.push_back(static_cast<char>(c.b));
  }
  return out;
}

bool Canvas::writePpm(const std::string& path) const {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  const std::string data = toPpm();
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
  // Closing flushes the buffered bytes and records a failure in the stream, so the test below also
  // catches late write errors. A failed write can leave a partial file, as the old contents went
  // when it was opened.
  f.close();
  return static_cast<bool>(f);
}

}  // namespace graphics
