#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace graphics {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
inline constexpr int kColours = 16;

// Pass as the colour argument to use the current foreground colour.
inline constexpr int kForeground = -1;

struct Rgb {
  uint8_t r, g, b;
};

// The standard VGA palette, indexed by the old palette numbers 0-15.
inline constexpr std::array<Rgb, kColours> kVgaPalette{{
    {0x00, 0x00, 0x00},  // 0 black
    {0x00, 0x00, 0xAA},  // 1 blue
    {0x00, 0xAA, 0x00},  // 2 green
    {0x00, 0xAA, 0xAA},  // 3 cyan
    {0xAA, 0x00, 0x00},  // 4 red
    {0xAA, 0x00, 0xAA},  // 5 magenta
    {0xAA, 0x55, 0x00},  // 6 brown
    {0xAA, 0xAA, 0xAA},  // 7 light grey
    {0x55, 0x55, 0x55},  // 8 dark grey
    {0x55, 0x55, 0xFF},  // 9 light blue
    {0x55, 0xFF, 0x55},  // 10 light green
    {0x55, 0xFF, 0xFF},  // 11 light cyan
    {0xFF, 0x55, 0x55},  // 12 light red
    {0xFF, 0x55, 0xFF},  // 13 light magenta
    {0xFF, 0xFF, 0x55},  // 14 yellow
    {0xFF, 0xFF, 0xFF},  // 15 white
}};

struct PixelPoint {
  int col = 0;
  int row = 0;
  bool operator==(const PixelPoint&) const = default;
};

// A 640 x 480 frame buffer of palette indices with the old BASIC graphics
// primitives. Coordinates given as doubles are logical (see setWindow); the
// draw-string pen and at() work in physical pixels, row 0 at the top.
// Colours are palette indices; values outside 0-15 are taken modulo 16.
class Canvas {
 public:
  Canvas();

  // Fills every pixel with the colour and resets window, foreground colour
  // and the last point referenced, as switching into the graphics mode does.
  void clear(int colour = 0);

  // Logical window with y growing upward: (x0,y0) is the lower left corner,
  // (x1,y1) the upper right. A window with no width or height is ignored.
  void setWindow(double x0, double y0, double x1, double y1);

  PixelPoint toPixel(double x, double y) const;
  // Logical horizontal length in pixels (circle radii use this scale).
  int toPixelLength(double length) const;

  void setForeground(int colour) { foreground_ = static_cast<uint8_t>(colour & 15); }
  int foreground() const { return foreground_; }

  void pset(double x, double y, int colour = kForeground);
  // Makes the logical point the last point referenced without drawing.
  void moveTo(double x, double y) { last_ = toPixel(x, y); }
  // Colour at a logical point, -1 when it lies off the screen.
  int point(double x, double y) const;
  void line(double x0, double y0, double x1, double y1, int colour = kForeground);
  // Outline only; the radius is logical and measured on the horizontal scale.
  void circle(double x, double y, double radius, int colour = kForeground);
  // 4-connected fill through every pixel that is not of the border colour.
  void paint(double x, double y, int fillColour, int borderColour);

  // Turtle draw string from the last point referenced, in physical pixels.
  // Returns false, drawing nothing, when the string cannot be parsed.
  bool draw(std::string_view commands);

  PixelPoint lastPoint() const { return last_; }

  static bool inside(int col, int row) {
    return col >= 0 && col < kWidth && row >= 0 && row < kHeight;
  }
  // Colour of a physical pixel; 0 for a pixel off the screen.
  uint8_t at(int col, int row) const {
    return inside(col, row) ? pixels_[static_cast<size_t>(row) * kWidth + col] : 0;
  }
  // Physical pixel primitives, clipped; they do not move the last point.
  void setPixel(int col, int row, int colour);
  void pixelLine(PixelPoint from, PixelPoint to, int colour);

  // Row-major palette indices, top row first.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Binary PPM (P6) of the picture in the VGA palette.
  std::string toPpm() const;
  bool writePpm(const std::string& path) const;

 private:
  int resolve(int colour) const { return colour == kForeground ? foreground_ : (colour & 15); }

  std::vector<uint8_t> pixels_;
  double x0_ = 0, y0_ = 0, x1_ = kWidth, y1_ = kHeight;
  uint8_t foreground_ = 15;
  PixelPoint last_{kWidth / 2, kHeight / 2};
};

}  // namespace graphics
