/*
 * Times drawing one fixed set of racks into a pixel canvas, without turning the result into
 * terminal output. The racks are constant, so every pass does the same work.
 */
#include <benchmark/benchmark.h>

#include "graphics/rack_picture.h"

namespace {

// Coordinates of both signs, from -350 to 380 in the first place and -300 to 450 in the third.
// More rows than kRackCount would not compile; missing ones would become zeros.
const std::array<graphics::RackXYZ, graphics::kRackCount> kRacks{{{-300, 200, 100},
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

// The canvas is built inside the loop, so its construction counts too.
void BM_DrawRackPicture(benchmark::State& state) {
  for (auto _ : state) {
    graphics::Canvas canvas;
    graphics::drawRackPicture(canvas, kRacks, 1);
    benchmark::DoNotOptimize(canvas.pixels().data());
  }
}
BENCHMARK(BM_DrawRackPicture);

}  // namespace
