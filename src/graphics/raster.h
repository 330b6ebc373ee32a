// The two raster walks both picture targets share: the canvas plots pixels, the cell grid
// plots braille or ASCII dots. Each takes a plot(x, y) callback for every point it visits.
#pragma once

#include <cstdlib>

namespace graphics {

// Every point of the line from (x0, y0) to (x1, y1), both ends included (Bresenham).
template <class Plot>
void rasterLine(long long x0, long long y0, long long x1, long long y1, Plot&& plot) {
  const long long dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  long long err = dx + dy;
  while (true) {
    plot(x0, y0);
    if (x0 == x1 && y0 == y1) break;
    const long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// Every point of the circle of radius r around (cx, cy), by octants (midpoint circle).
template <class Plot>
void rasterCircle(long long cx, long long cy, long long r, Plot&& plot) {
  long long dx = 0, dy = r, d = 1 - r;
  while (dx <= dy) {
    plot(cx + dx, cy + dy);
    plot(cx - dx, cy + dy);
    plot(cx + dx, cy - dy);
    plot(cx - dx, cy - dy);
    plot(cx + dy, cy + dx);
    plot(cx - dy, cy + dx);
    plot(cx + dy, cy - dx);
    plot(cx - dy, cy - dx);
    if (d < 0) {
      d += 2 * dx + 3;
    } else {
      d += 2 * (dx - dy) + 5;
      --dy;
    }
    ++dx;
  }
}

}  // namespace graphics
