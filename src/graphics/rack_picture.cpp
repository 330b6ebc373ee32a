/*
 * Draws the picture through the Painter interface: clear first, then labels and frame, then the
 * racks in index order, so later racks go over earlier ones. The Canvas overload wraps its canvas
 * in a painter and takes the same path.
 */
#include "graphics/rack_picture.h"

#include <string>

namespace graphics {

int zoomFromText(std::string_view text) {
  static constexpr struct {
    std::string_view text;
    int zoom;
  } kZooms[] = {{"1x", 1},   {"2x", 2},   {"5x", 5},     {"10x", 10},
                {"25x", 25}, {"50x", 50}, {"100x", 100}, {"200x", 200}};
  for (const auto& z : kZooms) {
    if (z.text == text) return z.zoom;
  }
  return 1;
}

void drawRackPicture(Painter& painter, const std::array<RackXYZ, kRackCount>& racks, int zoom) {
  constexpr double W = kWidth;
  constexpr double H = kHeight;
  if (zoom < 1) zoom = 1;
  // A larger zoom value shrinks the distances: at zoom 2, x = 100 lies 100 * 0.375 = 37.5 right of
  // the centre.
  const double s1 = 0.75 / zoom;
  const double s2 = 0.15 / zoom;

  painter.clear();

  painter.point(0, H, 15);
  painter.text(0, H, "FRONT");
  painter.point(0, H / 4 - 10, 15);
  painter.text(0, H / 4 - 10, "TOP");

  painter.line(0, H / 4, W / 4, H / 4, 2);
  painter.line(W / 4, H / 4, W / 4, 0, 2);
  painter.line(0, H / 2, W, H / 2, 8);
  painter.line(W / 2, 0, W / 2, H, 8);
  painter.line(0, H / 8, W / 4 - 3, H / 8, 8);
  painter.line(W / 8, 0, W / 8, H / 4 - 3, 8);

  for (int r = 0; r < kRackCount; ++r) {
    const double x = racks[r].x, y = racks[r].y, z = racks[r].z;
    // A position of all zeros draws nothing, not even a label.
    if (x == 0 && y == 0 && z == 0) continue;

    const double fx = W / 2 + x * s1, fy = H / 2 + y * s1;
    painter.circle(fx, fy, 3, 4);
    // The circle must come first: its colour 4 is the border that stops this fill.
    painter.fill(fx, fy, 14, 4);
    painter.setColour(11);
    painter.text(fx, fy, std::to_string(r));

    if (x * s2 < W / 8 && z * s2 < H / 8) {
      painter.circle(W / 8 + x * s2, H / 8 + z * s2, 1, 4);
    }
  }
}

void drawRackPicture(Canvas& canvas, const std::array<RackXYZ, kRackCount>& racks, int zoom) {
  CanvasPainter painter(canvas);
  drawRackPicture(painter, racks, zoom);
}

}  // namespace graphics
