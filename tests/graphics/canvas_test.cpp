/*
 * Checks a 640 by 480 canvas of colour numbers, from window mapping and drawing primitives to
 * flood fill, pen command strings and PPM output. Logical y grows upwards while pixel rows grow
 * downwards, so expected rows are turned over. The operations share a last point: pset, line,
 * circle and paint set it, and draw starts from it. Many tests compare the whole set of pixels of
 * one colour, so a stray pixel fails like a missing one.
 */
#include "graphics/canvas.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace graphics {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// A canvas whose window maps logical units 1:1 onto pixels, pen at (col, row).
Canvas penAt(int col, int row) {
  // This window makes the scale exactly 1, and y is turned over to land on the wanted row. Colour
  // 0 equals the background, so the pen moves without leaving a mark that a test would have to
  // allow for.
  Canvas c;
  c.setWindow(0, 0, kWidth - 1, kHeight - 1);
  c.pset(col, kHeight - 1 - row, 0);
  return c;
}

// Every pixel of the given colour, as (col, row).
Pixels pixelsOf(const Canvas& c, int colour) {
  Pixels out;
  for (int row = 0; row < kHeight; ++row)
    for (int col = 0; col < kWidth; ++col)
      if (c.at(col, row) == colour) out.insert({col, row});
  return out;
}

TEST(CanvasTest, StartsBlackWithWhiteForeground) {
  Canvas c;
  EXPECT_EQ(pixelsOf(c, 0).size(), static_cast<size_t>(kWidth * kHeight));
  EXPECT_EQ(c.foreground(), 15);
  EXPECT_EQ(c.pixels().size(), static_cast<size_t>(kWidth * kHeight));
}

TEST(CanvasTest, LogicalWindowMapsWithYUp) {
  struct Case {
    double x0, y0, x1, y1, x, y;
    int col, row;
  } cases[] = {
      {0, 0, 640, 480, 640, 480, 639, 0},    // upper right corner
      {0, 0, 640, 480, 0, 0, 0, 479},        // lower left corner
      {0, 0, 640, 480, 0, 480, 0, 0},        // upper left
      {0, 0, 640, 480, 320, 240, 320, 240},  // halves round to even
      {0, 0, 640, 480, 0, 110, 0, 369},     {0, 0, 640, 480, 80, 60.75, 80, 418},
      {0, 0, 640, 480, 770, 240, 769, 240},  // off screen keeps its place
      {-10, -10, 10, 10, 10, 10, 639, 0},   {-10, -10, 10, 10, -10, -10, 0, 479},
  };
  // The far edge maps to the last pixel, so the default scale is 639/640 across and 479/480 down:
  // (320, 240) gives 319.5 and 239.5, hence 320 and 240. The flip comes before the rounding;
  // rounding first would give row 479 - 240 = 239.
  for (const Case& k : cases) {
    Canvas c;
    c.setWindow(k.x0, k.y0, k.x1, k.y1);
    EXPECT_EQ(c.toPixel(k.x, k.y), (PixelPoint{k.col, k.row})) << k.x << "," << k.y;
  }
}

TEST(CanvasTest, DegenerateWindowIsIgnored) {
  Canvas c;
  // Zero width would mean dividing by zero, so the default window of 640 by 480 units stays in
  // force.
  c.setWindow(0, 0, 0, 100);
  EXPECT_EQ(c.toPixel(640, 480), (PixelPoint{639, 0}));
}

TEST(CanvasTest, PsetAndPoint) {
  Canvas c;
  c.pset(640, 480, 3);
  EXPECT_EQ(c.at(639, 0), 3);
  EXPECT_EQ(c.point(640, 480), 3);
  EXPECT_EQ(c.lastPoint(), (PixelPoint{639, 0}));
  c.pset(0, 0);  // foreground colour
  EXPECT_EQ(c.at(0, 479), 15);
  EXPECT_EQ(c.point(-5, 0), -1);
  // The last point is kept unclipped: 2000 * 639/640 = 1996.9 gives column 1997, and 2480 *
  // 479/480 = 2474.8 gives row 2475.
  c.pset(2000, -2000, 4);  // clipped, but still the last point referenced
  EXPECT_EQ(c.lastPoint(), (PixelPoint{1997, 2475}));
  EXPECT_EQ(pixelsOf(c, 4).size(), 0u);
}

TEST(CanvasTest, LinePixels) {
  Canvas c;
  c.line(10, 479, 20, 479, 2);  // row 0 .. row 0
  // y 479 is one unit below the window's top, and 1 * 479/480 = 0.998 rounds to row 1.
  EXPECT_EQ(pixelsOf(c, 2), (Pixels{{10, 1},
                                    {11, 1},
                                    {12, 1},
                                    {13, 1},
                                    {14, 1},
                                    {15, 1},
                                    {16, 1},
                                    {17, 1},
                                    {18, 1},
                                    {19, 1},
                                    {20, 1}}));
  EXPECT_EQ(c.lastPoint(), (PixelPoint{20, 1}));

  Canvas d;
  d.pixelLine({5, 5}, {8, 8}, 9);
  EXPECT_EQ(pixelsOf(d, 9), (Pixels{{5, 5}, {6, 6}, {7, 7}, {8, 8}}));
  // Shallow slope: one pixel per column, rows stepping between the ends.
  Canvas e;
  // The exact row is column / 3, rounded to the nearest: column 2 gives 0.67 and row 1, column 4
  // gives 1.33 and still row 1.
  e.pixelLine({0, 0}, {6, 2}, 9);
  EXPECT_EQ(pixelsOf(e, 9), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}));
}

TEST(CanvasTest, LineIsClippedToScreen) {
  Canvas c;
  c.line(-1000, 240, 5000, 240, 5);
  auto px = pixelsOf(c, 5);
  EXPECT_EQ(px.size(), static_cast<size_t>(kWidth));
  EXPECT_TRUE(px.count({0, 240}) && px.count({639, 240}));

  Canvas d;  // wholly off screen, far away: nothing, no crash
  d.line(-1e9, -1e9, -1e9, 1e9, 5);
  // 1e300 fits no int, so the ends cannot simply be converted to pixels; the visible part must
  // still fill all 640 columns.
  d.line(1e300, 0, -1e300, 0, 6);
  EXPECT_EQ(pixelsOf(d, 5).size(), 0u);
  EXPECT_EQ(pixelsOf(d, 6).size(), static_cast<size_t>(kWidth));
}

TEST(CanvasTest, CircleOutlineRadiusThree) {
  Canvas c;
  c.circle(320, 240, 3, 4);
  Pixels expected;
  // One eighth of the outline as offsets; signs and swapped axes give the rest. The set absorbs
  // repeats, leaving 4 + 8 + 4 = 16 pixels.
  const std::pair<int, int> octant[] = {{0, 3}, {1, 3}, {2, 2}};
  for (auto [a, b] : octant)
    for (int sa : {-1, 1})
      for (int sb : {-1, 1}) {
        expected.insert({320 + sa * a, 240 + sb * b});
        expected.insert({320 + sa * b, 240 + sb * a});
      }
  EXPECT_EQ(pixelsOf(c, 4), expected);
  EXPECT_EQ(c.at(320, 240), 0);  // outline only
  EXPECT_EQ(c.lastPoint(), (PixelPoint{320, 240}));
}

TEST(CanvasTest, CircleRadiusUsesHorizontalScale) {
  Canvas c;
  c.setWindow(0, 0, 64, 480);  // ten pixels per unit across, one down
  // 3 * 639/64 = 29.95, so the radius is 30 pixels both ways and the circle stays round. Using the
  // vertical scale as well would put its top at row - 3.
  c.circle(32, 240, 3, 4);
  const PixelPoint m = c.toPixel(32, 240);
  EXPECT_EQ(c.at(m.col + 30, m.row), 4);
  EXPECT_EQ(c.at(m.col, m.row - 30), 4);
  EXPECT_EQ(c.at(m.col, m.row - 3), 0);
}

TEST(CanvasTest, CircleIsClipped) {
  Canvas c;
  c.circle(0, 0, 3, 4);  // lower left corner: only the quarter on screen
  EXPECT_EQ(c.at(3, 479), 4);
  EXPECT_EQ(c.at(0, 476), 4);
  // Of the 16 outline pixels these offsets right and up remain: (0, 3), (1, 3), (2, 2), (3, 1) and
  // (3, 0).
  EXPECT_EQ(pixelsOf(c, 4).size(), 5u);
  c.circle(1e9, 1e9, 1e9, 6);  // huge: must neither hang nor crash
}

TEST(CanvasTest, PaintStopsAtBorderAndSpreadsThroughOtherColours) {
  Canvas c;
  c.circle(320, 240, 3, 4);
  c.pixelLine({318, 240}, {322, 240}, 8);  // an axis crossing the circle
  c.pset(100, 100, 7);                     // outside, must stay
  // Only colour 4 stops the fill, so it starts on the axis and overwrites it too. Inside the
  // outline lie rows of 3, 5, 5, 5 and 3 pixels, 21 in all.
  c.paint(320, 240, 14, 4);
  EXPECT_EQ(c.lastPoint(), c.toPixel(320, 240));
  EXPECT_EQ(pixelsOf(c, 8).size(), 0u);
  // Inside: every pixel strictly within the outline.
  EXPECT_EQ(pixelsOf(c, 14).size(), 21u);
  EXPECT_EQ(c.at(320, 238), 14);
  EXPECT_EQ(c.at(322, 241), 14);
  EXPECT_EQ(c.at(320, 244), 0);
  EXPECT_EQ(c.point(100, 100), 7);
  EXPECT_EQ(pixelsOf(c, 4).size(), 16u);
}

TEST(CanvasTest, PaintOnBorderColourDoesNothing) {
  Canvas c;
  c.circle(320, 240, 3, 4);
  c.pset(320, 240, 4);
  c.paint(320, 240, 14, 4);
  EXPECT_EQ(pixelsOf(c, 14).size(), 0u);
  EXPECT_EQ(c.lastPoint(), c.toPixel(320, 240));
  c.paint(-10, -10, 14, 4);  // off screen: nothing
  EXPECT_EQ(pixelsOf(c, 14).size(), 0u);
}

TEST(CanvasTest, PaintWholeScreenWithoutBorder) {
  Canvas c;
  c.pixelLine({0, 5}, {639, 5}, 3);
  c.paint(10, 10, 1, 4);  // refills the already filled too, and the line
  EXPECT_EQ(pixelsOf(c, 1).size(), static_cast<size_t>(kWidth * kHeight));
  // A filled pixel now looks the same as a waiting one, so the fill needs another way to know
  // where it has been, or it would revisit pixels without end.
  c.paint(10, 10, 1, 4);  // fill colour equal to the pixels: terminates
  EXPECT_EQ(pixelsOf(c, 1).size(), static_cast<size_t>(kWidth * kHeight));
}

TEST(CanvasTest, DrawMovesInPhysicalPixelsYDown) {
  Canvas c;
  c.setWindow(0, 0, 6.4, 4.8);  // the window must not scale the pen
  c.pset(1, 4.8, 0);            // pixel (100, 0)
  c.setForeground(11);
  // BR6 moves to column 106 without drawing, R6 draws 106 to 112 with both ends, and D6 goes down
  // to row 6. Six logical units would instead run off the right edge.
  EXPECT_TRUE(c.draw("BR6 R6 D6"));
  Pixels expected;
  for (int col = 106; col <= 112; ++col) expected.insert({col, 0});
  for (int row = 0; row <= 6; ++row) expected.insert({112, row});
  EXPECT_EQ(pixelsOf(c, 11), expected);
  EXPECT_EQ(c.lastPoint(), (PixelPoint{112, 6}));
}

TEST(CanvasTest, DrawDirectionsAndPrefixes) {
  // The start pixel counts as drawn. B moves without drawing; N draws but returns the pen, so NR2
  // ends at (50, 50).
  struct Case {
    const char* commands;
    PixelPoint end;
    Pixels drawn;
  } cases[] = {
      {"U2", {50, 48}, {{50, 50}, {50, 49}, {50, 48}}},
      {"L1", {49, 50}, {{50, 50}, {49, 50}}},
      {"E2", {52, 48}, {{50, 50}, {51, 49}, {52, 48}}},
      {"F1", {51, 51}, {{50, 50}, {51, 51}}},
      {"G1", {49, 51}, {{50, 50}, {49, 51}}},
      {"H1", {49, 49}, {{50, 50}, {49, 49}}},
      {"BD2", {50, 52}, {}},
      {"NR2", {50, 50}, {{50, 50}, {51, 50}, {52, 50}}},
      {"r", {51, 50}, {{50, 50}, {51, 50}}},  // no count means 1, any case
      {"R1D1", {51, 51}, {{50, 50}, {51, 50}, {51, 51}}},
      {"  R 1 ;  D1  ", {51, 51}, {{50, 50}, {51, 50}, {51, 51}}},
      {"", {50, 50}, {}},
  };
  for (const Case& k : cases) {
    Canvas c = penAt(50, 50);
    ASSERT_EQ(c.lastPoint(), (PixelPoint{50, 50}));
    EXPECT_TRUE(c.draw(k.commands)) << k.commands;
    EXPECT_EQ(c.lastPoint(), k.end) << k.commands;
    EXPECT_EQ(pixelsOf(c, 15), k.drawn) << k.commands;
  }
}

// The string must be checked to its end before drawing: "R6 X3" opens with a good command that
// would otherwise leave a line and a moved pen.
TEST(CanvasTest, MalformedDrawStringDrawsNothing) {
  for (const char* bad : {"R6 X3", "B", "BN", "R6 Q", "R99999", "R6 7", "-R3", "R-3", "M10,10"}) {
    Canvas c = penAt(50, 50);
    EXPECT_FALSE(c.draw(bad)) << bad;
    EXPECT_EQ(pixelsOf(c, 15).size(), 0u) << bad;
    EXPECT_EQ(c.lastPoint(), (PixelPoint{50, 50})) << bad;
  }
}

TEST(CanvasTest, DrawStartsAtLastPointOfEachPrimitive) {
  Canvas c;
  c.circle(100, 100, 3, 4);
  const PixelPoint centre = c.toPixel(100, 100);
  // R0 still plots the pixel under the pen, which marks where the pen stood after the move from
  // the circle's centre.
  c.draw("BR10 R0");
  EXPECT_EQ(c.at(centre.col + 10, centre.row), 15);

  c.line(0, 0, 200, 200, 2);
  const PixelPoint end = c.toPixel(200, 200);
  c.draw("BD10 D0");
  EXPECT_EQ(c.at(end.col, end.row + 10), 15);
}

TEST(CanvasTest, PpmHoldsPaletteColours) {
  Canvas c;
  c.pset(0, 480, 14);  // top left, the first pixel written
  c.pset(640, 0, 1);   // bottom right, the last
  const std::string ppm = c.toPpm();
  const std::string header = "P6\n640 480\n255\n";
  ASSERT_EQ(ppm.size(), header.size() + 640u * 480u * 3u);
  EXPECT_EQ(ppm.substr(0, header.size()), header);
  EXPECT_EQ(ppm.substr(header.size(), 3), std::string("\xFF\xFF\x55"));
  // The length is passed because the bytes start with zeros; without it the string would end at
  // the first one.
  EXPECT_EQ(ppm.substr(ppm.size() - 3), std::string("\x00\x00\xAA", 3));
  EXPECT_EQ(ppm.substr(header.size() + 3, 3), std::string(3, '\0'));
}

}  // namespace
}  // namespace graphics
