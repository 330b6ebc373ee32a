/*
 * Draws racks onto a 640 by 480 pixel canvas and checks the colours that land on it. Most tests
 * build a rack array, pass it through render, and then read single pixels or collect the pixels of
 * one colour as a set. Colour tells the marks apart: 4 is a rack's circle, 14 its fill, 11 its
 * number, 8 the axes, 2 the edge of the top view and 15 the labels. The last test compares a whole
 * picture with a stored file, so a change in drawing that the others miss still shows there.
 */
#include "graphics/rack_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "graphics/glyphs.h"

namespace graphics {
namespace {

using Racks = std::array<RackXYZ, kRackCount>;
using Pixels = std::set<std::pair<int, int>>;

// Scans the whole canvas, so comparing the result with an expected set also catches stray pixels
// of that colour elsewhere. Pairs are column first, then row.
Pixels pixelsOf(const Canvas& c, int colour) {
  Pixels out;
  for (int row = 0; row < kHeight; ++row)
    for (int col = 0; col < kWidth; ++col)
      if (c.at(col, row) == colour) out.insert({col, row});
  return out;
}

Canvas render(const Racks& racks, std::string_view zoomText = "1x") {
  Canvas c;
  drawRackPicture(c, racks, zoomFromText(zoomText));
  return c;
}

// The index must be below kRackCount, as nothing checks it here. A rack at (0, 0, 0) counts as
// empty and is not drawn, which is why the tests use (0, 0, 5) for a rack at the centre.
Racks oneRack(int index, int16_t x, int16_t y, int16_t z) {
  Racks r{};
  r[index] = {x, y, z};
  return r;
}

// The four pixels of a radius-1 circle around a pixel.
bool smallCircleAt(const Canvas& c, PixelPoint p) {
  return c.at(p.col - 1, p.row) == 4 && c.at(p.col + 1, p.row) == 4 &&
         c.at(p.col, p.row - 1) == 4 && c.at(p.col, p.row + 1) == 4;
}

TEST(ZoomTest, FromText) {
  const std::pair<const char*, int> cases[] = {
      {"1x", 1},     {"2x", 2}, {"5x", 5}, {"10x", 10}, {"25x", 25}, {"50x", 50}, {"100x", 100},
      {"200x", 200}, {"3x", 1}, {"", 1},   {"1X", 1},   {" 2x", 1},  {"2", 1},    {"200x ", 1}};
  // The match is exact: another case, a space before or after, or a missing x falls back to 1 and
  // is not an error.
  for (auto [text, zoom] : cases) EXPECT_EQ(zoomFromText(text), zoom) << '"' << text << '"';
}

// The front view puts a rack at 320 + 0.75x, 240 + 0.75y and the top view at 80 + 0.15x, 60 +
// 0.15z, after dividing by the zoom. For (100, -40, 200) at 1x that gives (395, 210) and (95, 90),
// and ten times the coordinates at 10x give the same points.
TEST(RackPictureTest, RackPositionsInBothViews) {
  struct Case {
    RackXYZ rack;
    const char* zoom;
    double frontX, frontY;  // logical
    bool inTopView;
    double topX, topY;
  } cases[] = {
      {{0, 0, 5}, "1x", 320, 240, true, 80, 60.75},
      {{100, -40, 200}, "1x", 395, 210, true, 95, 90},
      {{1000, -400, 2000}, "10x", 395, 210, true, 95, 90},
      {{100, -40, 200}, "7x", 395, 210, true, 95, 90},  // unknown text draws at 1x
      {{533, 0, 0}, "1x", 719.75, 240, true, 159.95, 60},
      {{534, 100, 0}, "1x", 720.5, 315, false, 0, 0},  // x * 0.15 not below 80
      {{0, 100, 400}, "1x", 320, 315, false, 0, 0},    // z * 0.15 reaches 60 exactly
      {{-400, 200, -300}, "1x", 20, 390, true, 20, 15},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << k.rack.x << "," << k.rack.y << "," << k.rack.z << " " << k.zoom);
    Canvas c = render(oneRack(0, k.rack.x, k.rack.y, k.rack.z), k.zoom);
    const PixelPoint f = c.toPixel(k.frontX, k.frontY);
    // A rack can be off the screen in front and still show on top: x = 533 gives 719.75 in front
    // but 159.95 on top, just inside the edge at 160.
    if (Canvas::inside(f.col, f.row)) {
      EXPECT_EQ(c.at(f.col, f.row), 14);
      EXPECT_EQ(c.at(f.col + 3, f.row), 4);
      EXPECT_EQ(c.at(f.col, f.row - 3), 4);
      // One pixel outside the radius-3 circle the background must be untouched. With y = 0 the
      // rack sits on the horizontal axis, so the axis colour is expected there instead of black.
      EXPECT_EQ(c.at(f.col + 4, f.row), k.rack.y == 0 ? 8 : 0);
    }
    if (k.inTopView) {
      EXPECT_TRUE(smallCircleAt(c, c.toPixel(k.topX, k.topY)));
    } else {
      // Every red pixel belongs to the front-view circle.
      for (auto [col, row] : pixelsOf(c, 4)) EXPECT_LE(std::abs(row - f.row), 3);
    }
  }
}

// The expected pixels are written out as numbers here, because the test above takes them from
// toPixel and would not notice a wrong mapping. Logical y grows upwards and rows grow downwards,
// so y = 210 becomes row 269.
TEST(RackPictureTest, MappedPixelsOfTheFirstCases) {
  Canvas c = render(oneRack(0, 0, 0, 5));
  EXPECT_EQ(c.at(320, 240), 14);
  EXPECT_TRUE(smallCircleAt(c, {80, 418}));

  Canvas d = render(oneRack(0, 100, -40, 200));
  EXPECT_EQ(d.at(394, 269), 14);
  EXPECT_TRUE(smallCircleAt(d, {95, 389}));
}

// x = 600 gives 770 in front, past column 639, and 170 on top, past the box edge at 160, so
// neither view has a mark.
TEST(RackPictureTest, RackOffTheRightEdgeShowsNothing) {
  Canvas c = render(oneRack(4, 600, 0, 0));
  for (int colour : {4, 11, 14}) EXPECT_EQ(pixelsOf(c, colour).size(), 0u) << colour;
}

TEST(RackPictureTest, EmptyRackDrawsNothingNotEvenItsNumber) {
  const Canvas empty = render(Racks{});
  for (int colour : {4, 11, 14}) EXPECT_EQ(pixelsOf(empty, colour).size(), 0u) << colour;

  // An empty rack among set ones leaves only the set one's marks.
  Racks racks{};
  racks[5] = {100, 100, 100};
  EXPECT_EQ(render(racks).pixels(), render(oneRack(5, 100, 100, 100)).pixels());
}

TEST(RackPictureTest, FrontCircleFilledAndNumbered) {
  // Rack 3 at front (395, 315): pixel (394, 165), clear of every line.
  Canvas c = render(oneRack(3, 100, 100, 0));
  const PixelPoint p{394, 165};
  // The inside of a radius-3 circle is a 5 by 5 square without its corners: 3 + 5 + 5 + 5 + 3 = 21
  // pixels.
  EXPECT_EQ(pixelsOf(c, 14).size(), 21u);
  EXPECT_EQ(c.at(p.col, p.row), 14);
  // The glyph of 3 from the point, in light cyan.
  Pixels three;
  // Strokes share their corner pixels, which the set keeps once, so the order and overlap of these
  // loops do not matter.
  for (int d = 6; d <= 12; ++d) three.insert({p.col + d, p.row});      // R6
  for (int d = 0; d <= 6; ++d) three.insert({p.col + 12, p.row + d});  // D3 .. D3
  for (int d = 9; d <= 12; ++d) three.insert({p.col + d, p.row + 3});  // L3
  for (int d = 6; d <= 12; ++d) three.insert({p.col + d, p.row + 6});  // L6
  EXPECT_EQ(pixelsOf(c, 11), three);
}

TEST(RackPictureTest, TwoDigitRackNumbers) {
  // Both at front (470, 390): pixel (469, 90).
  const PixelPoint p{469, 90};
  Pixels ten, eleven;
  // The first digit starts 6 columns right of the point and the next one 6 columns further. The 0
  // of 10 thus spans columns 12 to 18, and the second 1 of 11 stands at column 12.
  for (int d = 0; d <= 6; ++d) {
    ten.insert({p.col + 6, p.row + d});
    ten.insert({p.col + 12, p.row + d});
    ten.insert({p.col + 18, p.row + d});
    ten.insert({p.col + 12 + d, p.row});
    ten.insert({p.col + 12 + d, p.row + 6});
    eleven.insert({p.col + 6, p.row + d});
    eleven.insert({p.col + 12, p.row + d});
  }
  // The set covers the whole canvas, so equality also shows that the top view carries no number.
  EXPECT_EQ(pixelsOf(render(oneRack(10, 200, 200, 0)), 11), ten);
  EXPECT_EQ(pixelsOf(render(oneRack(11, 200, 200, 0)), 11), eleven);
}

TEST(RackPictureTest, FilledPointOnBorderColourStaysUnfilled) {
  // Rack 1's point lies on rack 0's red outline: no fill, number still drawn.
  Racks racks{};
  racks[0] = {100, 100, 0};  // pixel (394, 165)
  racks[1] = {104, 100, 0};  // pixel (397, 165), on rack 0's circle
  Canvas c = render(racks);
  EXPECT_EQ(c.at(397, 165), 4);
  EXPECT_EQ(c.at(395, 165), 14);  // rack 0's fill
  // This pixel lies inside rack 1's circle and outside rack 0's, so a fill started from rack 1's
  // point would have coloured it 14. It also depends on rack 0 being drawn first: in the other
  // order rack 1 would be filled before the red outline reached its point.
  EXPECT_EQ(c.at(398, 165), 0);
  EXPECT_EQ(c.at(397 + 6, 165 + 3), 11);  // glyph of 1 from the unfilled point
}

TEST(RackPictureTest, LabelsInWhite) {
  Canvas c = render(Racks{});
  const Pixels white = pixelsOf(c, 15);
  ASSERT_FALSE(white.empty());
  int front = 0, top = 0;
  for (auto [col, row] : white) {
    if (row <= 10 && col < 75) {
      ++front;
    } else if (row >= 369 && row <= 379 && col < 45) {
      ++top;
    } else {
      ADD_FAILURE() << "stray white pixel at " << col << "," << row;
    }
  }
  EXPECT_GT(front, 0);
  EXPECT_GT(top, 0);
  // Letters stand 15 columns apart and their bars are 11 wide, so the T of FRONT, the fifth
  // letter, starts at 4 * 15 = 60.
  for (int col = 0; col <= 10; ++col) {
    EXPECT_EQ(c.at(col, 0), 15) << col;    // top bar of F
    EXPECT_EQ(c.at(col, 369), 15) << col;  // top bar of the T of TOP
  }
  for (int col = 60; col <= 70; ++col) EXPECT_EQ(c.at(col, 0), 15) << col;  // T of FRONT
  for (int row = 0; row <= 10; ++row) EXPECT_EQ(c.at(0, row), 15) << row;   // stem of F
}

TEST(RackPictureTest, FrameLines) {
  Canvas c = render(Racks{});
  struct Line {
    PixelPoint from, to;
    int colour;
  } lines[] = {
      {{0, 359}, {160, 359}, 2},                               // top edge of the top view
      {{160, 359}, {160, 479}, 2}, {{0, 240}, {639, 240}, 8},  // front-view axes
      {{320, 0}, {320, 479}, 8},   {{0, 419}, {157, 419}, 8},  // top-view axes
      {{80, 362}, {80, 479}, 8},
  };
  // Each entry is horizontal or vertical and runs from the lower to the higher coordinate. A
  // reversed entry would make the loops run zero times and check nothing.
  for (const Line& l : lines) {
    for (int col = l.from.col; col <= l.to.col; ++col)
      for (int row = l.from.row; row <= l.to.row; ++row)
        EXPECT_EQ(c.at(col, row), l.colour) << col << "," << row;
  }
  // These pixels lie just past the ends of lines: the top-view axes stop two pixels short of the
  // box edge.
  EXPECT_EQ(c.at(161, 359), 0);
  EXPECT_EQ(c.at(158, 419), 0);
  EXPECT_EQ(c.at(80, 361), 0);
  // The top edge has columns 0 to 160, 161 pixels. The right edge has 121 rows, but its corner is
  // already counted, which leaves 120.
  EXPECT_EQ(pixelsOf(c, 2).size(), 161u + 120u);
}

// A ship with every rack set; regenerate the file with VARKEL_UPDATE_GOLDEN=1.
TEST(RackPictureTest, GoldenPicture) {
  // Rack 5 has z = 450, and 450 * 0.15 = 67.5 is past the limit of 60, so the picture also covers
  // a rack that shows in front alone.
  const Racks racks{{{-300, 200, 100},
                     {-200, 100, -150},
                     {-100, 250, 300},
                     {0, 300, 50},
                     {150, 180, -200},
                     {300, 100, 450},
                     {-350, -100, 0},
                     {-150, -250, -300},
                     {50, -50, 150},
                     {250, -200, -100},
                     {380, -300, 350},
                     {-250, 0, 200}}};
  const Canvas c = render(racks);
  const std::string path = std::string(VARKEL_TEST_DATA_DIR) + "/rack_picture_golden.ppm";
  // In update mode the test goes on to compare the picture with the file it has just written, so a
  // pass then says nothing about the drawing. Look at the new picture before keeping it.
  if (std::getenv("VARKEL_UPDATE_GOLDEN")) {
    ASSERT_TRUE(c.writePpm(path));
  }

  std::ifstream f(path, std::ios::binary);
  ASSERT_TRUE(f) << "missing " << path;
  const std::string golden((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const std::string ppm = c.toPpm();
  // Equal sizes must be settled first, since the loop below uses offsets from one string in both.
  ASSERT_EQ(golden.size(), ppm.size());
  // Whatever precedes the 3 bytes per pixel is the header, so its length needs no parsing.
  const size_t header = ppm.size() - static_cast<size_t>(kWidth) * kHeight * 3;
  ASSERT_EQ(golden.substr(0, header), ppm.substr(0, header));
  int differing = 0;
  for (size_t i = header; i < ppm.size(); i += 3) {
    // The count goes up for every differing pixel, but only the first five are reported, which
    // keeps the output short when the whole picture has shifted.
    if (ppm.compare(i, 3, golden, i, 3) != 0 && ++differing <= 5) {
      const size_t pixel = (i - header) / 3;
      ADD_FAILURE() << "pixel " << pixel % kWidth << "," << pixel / kWidth << " differs";
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace graphics
