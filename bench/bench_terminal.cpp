#include <benchmark/benchmark.h>

#include "terminal/key_decoder.h"
#include "terminal/picture_view.h"

namespace {

// A rack-view-like picture: black with a few coloured bands and lines.
forms::IndexedPicture samplePicture() {
  forms::IndexedPicture picture;
  picture.width = 640;
  picture.height = 480;
  picture.pixels.assign(640 * 480, 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (y % 60 == 0 || x % 80 == 0) picture.pixels[y * 640 + x] = 15;
      if ((x - 320) * (x - 320) + (y - 240) * (y - 240) < 100 * 100)
        picture.pixels[y * 640 + x] = static_cast<uint8_t>(1 + (x / 40) % 15);
    }
  return picture;
}

void BM_EncodeSymbols80x25(benchmark::State& state) {
  const auto picture = samplePicture();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        terminal::encodePicture(picture, terminal::PictureMode::Symbols, 80, 25));
}
BENCHMARK(BM_EncodeSymbols80x25)->Unit(benchmark::kMillisecond);

void BM_EncodeSixel(benchmark::State& state) {
  const auto picture = samplePicture();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        terminal::encodePicture(picture, terminal::PictureMode::Sixel, 80, 24));
}
BENCHMARK(BM_EncodeSixel)->Unit(benchmark::kMillisecond);

// A 4 KiB key sequence (parameters without end) read a byte at a time, as a slow link or a
// fuzzer sends it: the decoder scans each byte once, not the sequence again at every read.
void BM_DecodeLongSequenceByteByByte(benchmark::State& state) {
  const std::string stream = "\033[" + std::string(4094, '1');
  for (auto _ : state) {
    terminal::InputDecoder decoder;
    std::vector<terminal::InputEvent> events;
    for (char c : stream) decoder.feed(std::string_view(&c, 1), events);
    benchmark::DoNotOptimize(decoder.finish());
  }
}
BENCHMARK(BM_DecodeLongSequenceByteByByte)->Unit(benchmark::kMicrosecond);

}  // namespace
