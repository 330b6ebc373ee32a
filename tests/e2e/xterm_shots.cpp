// Reads the screenshots of the xterm test (binary PPM, as netpbm's xwdtopnm writes them) and
// writes the picture the rack editor should show:
//
//   xterm_shots rack RELEASE SEED OUT.ppm    ship 0's rack picture at 1x, of the fixture that
//                                            make_ship_fixture writes for RELEASE and SEED
//   xterm_shots colour SHOT.ppm X Y W H      the most common colour of the area (rrggbb) and
//                                            its share in per cent
//   xterm_shots find SHOT.ppm PICTURE.ppm    where PICTURE lies in SHOT (its non-black pixels
//                                            aligned), how many of its pixels differ there (by
//                                            more than sixel's colours round) and how many
//                                            pixels outside it are not black
//   xterm_shots differ A.ppm B.ppm [X Y W H]...   pixels that differ outside the areas given
//   xterm_shots lit SHOT.ppm                 pixels that are not black, and distinct colours
//
// The expected picture comes from the canvas drawing, which its own tests check pixel by pixel:
// this test checks that the terminal path shows those pixels, not the drawing itself.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/painter.h"
#include "graphics/rack_picture.h"
#include "shipdata/releases.h"
#include "support/ship_fixture.h"

namespace {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  uint32_t at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

struct Area {
  int x = 0, y = 0, w = 0, h = 0;
  bool holds(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// The header's numbers, skipping blanks and comments.
int headerNumber(const std::string& data, size_t& pos) {
  for (;;) {
    while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    if (pos < data.size() && data[pos] == '#') {
      while (pos < data.size() && data[pos] != '\n') ++pos;
      continue;
    }
    break;
  }
  size_t end = pos;
  while (end < data.size() && std::isdigit(static_cast<unsigned char>(data[end]))) ++end;
  if (end == pos) throw std::runtime_error("bad PPM header");
  const int value = std::stoi(data.substr(pos, end - pos));
  pos = end;
  return value;
}

Image readPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.rfind("P6", 0) != 0) throw std::runtime_error(path + " is not a binary PPM");
  size_t pos = 2;
  Image image;
  image.width = headerNumber(data, pos);
  image.height = headerNumber(data, pos);
  if (headerNumber(data, pos) != 255) throw std::runtime_error(path + ": maxval is not 255");
  ++pos;  // the one blank after maxval
  const size_t bytes = static_cast<size_t>(image.width) * image.height * 3;
  if (data.size() < pos + bytes) throw std::runtime_error(path + " is cut short");
  image.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                   data.begin() + static_cast<std::ptrdiff_t>(pos + bytes));
  return image;
}

// The smallest rectangle holding every pixel that is not black; w = 0 when there is none.
Area litBox(const Image& image) {
  int left = image.width, top = image.height, right = -1, bottom = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.at(x, y) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

int writeRack(const char* releaseCode, const char* seedText, const char* out) {
  const shipdata::ReleaseInfo* release = shipdata::releaseByCode(releaseCode);
  if (!release) throw std::runtime_error(std::string("unknown release ") + releaseCode);
  const auto seed = static_cast<uint32_t>(std::stoul(seedText));
  const auto ship0 =
      testsupport::sampleRackTable(*release, seed).at(0);  // a copy: the table is a temporary
  std::array<graphics::RackXYZ, graphics::kRackCount> racks{};
  for (size_t r = 0; r < racks.size(); ++r) racks[r] = {ship0[r].x, ship0[r].y, ship0[r].z};
  graphics::Canvas canvas;
  graphics::CanvasPainter painter(canvas);
  graphics::drawRackPicture(painter, racks, 1);
  return canvas.writePpm(out) ? 0 : 1;
}

int mostCommonColour(const Image& image, const Area& area) {
  std::map<uint32_t, int> counts;
  int total = 0;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x)
      if (image.inside(x, y)) {
        ++counts[image.at(x, y)];
        ++total;
      }
  if (total == 0) throw std::runtime_error("the area lies outside the screenshot");
  const auto best = std::max_element(counts.begin(), counts.end(),
                                     [](auto& a, auto& b) { return a.second < b.second; });
  std::printf("%06x %d\n", best->first, best->second * 100 / total);
  return 0;
}

// Sixel colour registers hold whole per cents, so 0x55 comes back as 0x54 and 0xAA as 0xAB: a
// channel may be off by the rounding of one per cent.
bool sameThroughSixel(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int delta = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (delta < -2 || delta > 2) return false;
  }
  return true;
}

int findPicture(const Image& shot, const Image& picture) {
  const Area want = litBox(picture);
  const Area got = litBox(shot);
  if (want.w == 0) throw std::runtime_error("the expected picture is black");
  if (got.w == 0) {
    std::printf("none\n");
    return 0;
  }
  const int dx = got.x - want.x;
  const int dy = got.y - want.y;
  const Area placed{dx, dy, picture.width, picture.height};
  long differing = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (!shot.inside(x + dx, y + dy) ||
          !sameThroughSixel(shot.at(x + dx, y + dy), picture.at(x, y)))
        ++differing;
  long outside = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (!placed.holds(x, y) && shot.at(x, y) != 0) ++outside;
  std::printf("%d %d %ld %ld\n", dx, dy, differing, outside);
  return 0;
}

int differ(const Image& a, const Image& b, const std::vector<Area>& masks) {
  if (a.width != b.width || a.height != b.height) {
    std::printf("size\n");
    return 0;
  }
  long differing = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const bool masked =
          std::any_of(masks.begin(), masks.end(), [&](const Area& m) { return m.holds(x, y); });
      if (!masked && a.at(x, y) != b.at(x, y)) ++differing;
    }
  std::printf("%ld\n", differing);
  return 0;
}

int lit(const Image& shot) {
  std::map<uint32_t, int> counts;
  long lit = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const uint32_t colour = shot.at(x, y);
      ++counts[colour];
      if (colour != 0) ++lit;
    }
  std::printf("%ld %zu\n", lit, counts.size());
  return 0;
}

Area areaArgs(char** argv) {
  return {std::stoi(argv[0]), std::stoi(argv[1]), std::stoi(argv[2]), std::stoi(argv[3])};
}

int usage() {
  std::fprintf(stderr,
               "usage: xterm_shots rack RELEASE SEED OUT.ppm | colour SHOT.ppm X Y W H | "
               "find SHOT.ppm PICTURE.ppm | differ A.ppm B.ppm [X Y W H]... | lit SHOT.ppm\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  try {
    if (command == "rack" && argc == 5) return writeRack(argv[2], argv[3], argv[4]);
    if (command == "colour" && argc == 7)
      return mostCommonColour(readPpm(argv[2]), areaArgs(argv + 3));
    if (command == "find" && argc == 4) return findPicture(readPpm(argv[2]), readPpm(argv[3]));
    if (command == "differ" && argc >= 4 && (argc - 4) % 4 == 0) {
      std::vector<Area> masks;
      for (int i = 4; i < argc; i += 4) masks.push_back(areaArgs(argv + i));
      return differ(readPpm(argv[2]), readPpm(argv[3]), masks);
    }
    if (command == "lit" && argc == 3) return lit(readPpm(argv[2]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "xterm_shots: %s\n", e.what());
    return 1;
  }
  return usage();
}
