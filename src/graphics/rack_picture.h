#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "graphics/canvas.h"
#include "graphics/painter.h"

namespace graphics {

// One rack's stored position, as held in the ship tables.
struct RackXYZ {
  int16_t x = 0;
  int16_t y = 0;
  int16_t z = 0;
};

inline constexpr int kRackCount = 12;

// Zoom factor from the zoom list text: "1x" ... "200x"; any other text is 1.
int zoomFromText(std::string_view text);

// Draws the whole rack picture (front view X/Y, top view X/Z, labels and
// frame), clearing first. A zoom below 1 is taken as 1.
void drawRackPicture(Painter& painter, const std::array<RackXYZ, kRackCount>& racks, int zoom);
void drawRackPicture(Canvas& canvas, const std::array<RackXYZ, kRackCount>& racks, int zoom);

}  // namespace graphics
