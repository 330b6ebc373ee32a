/*
 * Checks the two ways a picture is written to the terminal, as sixel data and as coloured text
 * cells. For large pictures the sixel output is decoded again by a small decoder and compared
 * pixel by pixel with the source, so those tests do not depend on how the encoder orders or
 * compresses its data. A golden string pins the exact bytes for one tiny picture, and the cell
 * output is compared as whole strings.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/rack_picture.h"
#include "terminal/picture_view.h"

namespace terminal {
namespace {

using Rgb = std::tuple<int, int, int>;

// The VGA colours of the palette entries the rack picture uses.
const std::map<int, Rgb> kVga = {{0, {0x00, 0x00, 0x00}},  {2, {0x00, 0xAA, 0x00}},
                                 {4, {0xAA, 0x00, 0x00}},  {8, {0x55, 0x55, 0x55}},
                                 {11, {0x55, 0xFF, 0xFF}}, {14, {0xFF, 0xFF, 0x55}},
                                 {15, {0xFF, 0xFF, 0xFF}}};

int percent(int v) {
  return static_cast<int>(std::lround(v * 100.0 / 255.0));
}

// A sixel decoder for what an encoder without dithering writes: registers (RGB percent) and
// the image as register numbers.
struct Sixel {
  std::map<int, Rgb> registers;
  int width = 0, height = 0;
  // Row by row, so pixel (x, y) is at y * width + x.
  std::vector<int> pixels;  // -1 where nothing was drawn
};

Sixel decodeSixel(const std::string& s) {
  Sixel out;
  size_t i = s.find('q');
  EXPECT_EQ(s.substr(0, 2), "\033P");
  EXPECT_NE(i, std::string::npos);
  // EXPECT does not end the function, and the increment below would wrap npos round to 0.
  if (i == std::string::npos) return out;
  ++i;
  // Reads the digits at i and stops on the first other byte, so callers step over each separator
  // themselves. No digits give 0.
  auto number = [&]() {
    int n = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
      n = n * 10 + (s[i++] - '0');
    return n;
  };
  std::map<std::pair<int, int>, int> drawn;
  int x = 0, band = 0, colour = 0, maxX = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\033') break;
    if (c == '"') {
      ++i;
      // The first two numbers are the pixel aspect ratio and are skipped; width and height follow.
      number(), ++i, number(), ++i;
      out.width = number();
      ++i;
      out.height = number();
    } else if (c == '#') {
      ++i;
      colour = number();
      // A bare "#5" only selects a register, while "#5;2;r;g;b" also defines it.
      if (i < s.size() && s[i] == ';') {
        ++i;
        EXPECT_EQ(number(), 2) << "RGB register";
        ++i;
        const int r = number();
        ++i;
        const int g = number();
        ++i;
        const int b = number();
        out.registers[colour] = {r, g, b};
      }
    } else if (c == '$') {
      // Back to column 0 in the same band, so that another colour can be laid over it. The '-'
      // below also moves down one band of six rows.
      x = 0, ++i;
    } else if (c == '-') {
      x = 0, ++band, ++i;
    } else if (c == '!' || (c >= '?' && c <= '~')) {
      int repeat = 1;
      if (c == '!') {
        ++i;
        repeat = number();
      }
      // The low six bits are the rows of one column, the lowest bit on top: 'H' is 72 - 63 = 9, so
      // rows 0 and 3. After a repeat count, i already stands on the data byte.
      const int bits = s[i++] - '?';
      for (int k = 0; k < repeat; ++k, ++x) {
        for (int b = 0; b < 6; ++b)
          if (bits & (1 << b)) drawn[{x, band * 6 + b}] = colour;
      }
      maxX = std::max(maxX, x);
    } else {
      ADD_FAILURE() << "unexpected sixel byte " << int(c);
      ++i;
    }
  }
  if (out.width == 0) out.width = maxX;
  out.pixels.assign(static_cast<size_t>(out.width) * out.height, -1);
  for (const auto& [at, reg] : drawn)
    if (at.first < out.width && at.second < out.height)
      out.pixels[static_cast<size_t>(at.second) * out.width + at.first] = reg;
  return out;
}

forms::IndexedPicture rackPicture() {
  std::array<graphics::RackXYZ, graphics::kRackCount> racks{};
  racks[1] = {100, -40, 200};
  racks[4] = {-300, 150, -100};
  graphics::Canvas canvas;
  graphics::drawRackPicture(canvas, racks, 1);
  return forms::IndexedPicture{graphics::kWidth, graphics::kHeight, canvas.pixels(), {}};
}

TEST(SixelTest, RegistersAreExactlyTheCanvasColoursUsed) {
  const forms::IndexedPicture picture = rackPicture();
  const Sixel sixel = decodeSixel(encodeSixel(picture, 640, 480));
  ASSERT_EQ(sixel.width, 640);
  ASSERT_EQ(sixel.height, 480);
  std::set<Rgb> expected, got;
  for (const auto& [index, rgb] : kVga)
    expected.insert(
        {percent(std::get<0>(rgb)), percent(std::get<1>(rgb)), percent(std::get<2>(rgb))});
  for (const auto& [reg, rgb] : sixel.registers) got.insert(rgb);
  EXPECT_EQ(got, expected);
  // The sets above would hide two registers with the same colour, so the count is checked too.
  EXPECT_EQ(sixel.registers.size(), kVga.size()) << "one register per colour";
  // Every pixel in the register of its own colour: nothing dithered or merged.
  for (size_t p = 0; p < picture.pixels.size(); ++p) {
    const Rgb& vga = kVga.at(picture.pixels[p]);
    const Rgb want{percent(std::get<0>(vga)), percent(std::get<1>(vga)), percent(std::get<2>(vga))};
    // Comes before the register lookup, because at() would throw for the -1 of an undrawn pixel.
    ASSERT_GE(sixel.pixels[p], 0) << "pixel " << p;
    ASSERT_EQ(sixel.registers.at(sixel.pixels[p]), want) << "pixel " << p;
  }
}

TEST(SixelTest, GoldenSmallPicture) {
  forms::IndexedPicture p{4,
                          6,
                          {0, 14, 14, 0,  11, 11, 4, 4, 2,  2, 2, 2,  //
                           0, 0,  0,  15, 8,  8,  8, 8, 14, 0, 0, 11},
                          {}};
  // Registers 0-6: black, green, red, dark grey, light cyan, yellow, white.
  EXPECT_EQ(encodeSixel(p, 4, 6),
            "\033Pq\"1;1;4;6"
            "#0;2;0;0;0#1;2;0;67;0#2;2;67;0;0#3;2;33;33;33#4;2;33;100;100#5;2;100;100;33"
            "#6;2;100;100;100"
            "#0Hgg@$#1!4C$#3!4O$#4AA?_$#5_@@#6G$#2??AA\033\\");
}

TEST(SixelTest, ScalesByWholeFactorsAndKeepsThinLinesWhenShrinking) {
  forms::IndexedPicture line{640, 480, std::vector<uint8_t>(640 * 480, 0), {}};
  for (int x = 0; x < 640; ++x) line.pixels[101 * 640 + x] = 15;
  // The limits are a box to fit into, and row is where the line must appear. Room for 2.08 times
  // the size gives the whole factor 2, so row 101 moves to 202. At half size, row 50 stands for
  // source rows 100 and 101, and taking only row 100 would lose the line. At 375 rows, 79 * 480 /
  // 375 is 101.12, again source row 101.
  struct Case {
    int maxW, maxH, width, height, row;
  } const cases[] = {{640, 480, 640, 480, 101},
                     {1400, 1000, 1280, 960, 202},
                     {320, 240, 320, 240, 50},
                     {500, 1000, 500, 375, 79}};
  for (const auto& c : cases) {
    const Sixel s = decodeSixel(encodeSixel(line, c.maxW, c.maxH));
    ASSERT_EQ(s.width, c.width) << c.maxW;
    ASSERT_EQ(s.height, c.height) << c.maxW;
    const Rgb white{100, 100, 100};
    for (int x = 0; x < s.width; ++x)
      ASSERT_EQ(s.registers.at(s.pixels[static_cast<size_t>(c.row) * s.width + x]), white)
          << c.maxW << " x " << x;
  }
}

TEST(CellOutputTest, PlacesRowsAndColoursCells) {
  // Each cell is a character, a foreground and a background. The blank's different foreground
  // cannot be seen, so no new colour sequence is expected for it.
  forms::CellPicture p{2, 2, {{U'A', 14, 0}, {U' ', 0, 0}, {0x2847, 8, 0}, {U'1', 11, 0}}};
  // Position 2, 4 counts from zero and the escape from one, hence "3;5H". With 8 colours a bright
  // foreground becomes bold plus the base colour, 93 turning into 1;33; the leading 0 clears bold
  // left by the cell before. Without UTF-8 the braille character becomes '?', and with 0 colours
  // only cursor moves and text remain.
  struct Case {
    int colours;
    bool utf8;
    std::string expected;
  } const cases[] = {
      {16, true, "\033[3;5H\033[0;93;40mA \033[4;5H\033[0;90;40m\u2847\033[0;96;40m1\033[0m"},
      {8, true, "\033[3;5H\033[0;1;33;40mA \033[4;5H\033[0;1;30;40m\u2847\033[0;1;36;40m1\033[0m"},
      {16, false, "\033[3;5H\033[0;93;40mA \033[4;5H\033[0;90;40m?\033[0;96;40m1\033[0m"},
      {0, false, "\033[3;5HA \033[4;5H?1"},
  };
  for (const auto& c : cases) EXPECT_EQ(encodeCells(p, 2, 4, c.colours, c.utf8), c.expected);
  // An empty picture writes nothing, not even the closing colour reset.
  EXPECT_EQ(encodeCells(forms::CellPicture{}, 0, 0, 16, true), "");
}

}  // namespace
}  // namespace terminal
