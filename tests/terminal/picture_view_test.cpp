#include "terminal/picture_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "terminal/terminal_session.h"

namespace terminal {
namespace {

forms::IndexedPicture solidPicture(int width, int height, uint8_t color) {
  forms::IndexedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<size_t>(width) * height, color);
  return picture;
}

// Lines of the output and the printed cells of each (escape sequences removed).
std::vector<int> lineWidths(const std::string& out) {
  std::vector<int> widths{0};
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c == '\033' && i + 1 < out.size() && out[i + 1] == '[') {
      i += 2;
      while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E)) ++i;
    } else if (c == '\n') {
      widths.push_back(0);
    } else if ((c & 0xC0) != 0x80 && c >= 0x20) {
      ++widths.back();
    }
  }
  return widths;
}

TEST(PictureViewTest, CellsKeepTheAspectAndFitTheTerminal) {
  struct Case {
    int cols, rows, expectCols, expectRows;
  };
  const Case cases[] = {
      {80, 25, 66, 25},                       // height-bound
      {200, 50, 133, 50}, {60, 100, 60, 22},  // width-bound
      {1, 1, 1, 1},       {0, 25, 0, 0},
  };
  for (const auto& c : cases) {
    const CellSize size = pictureCells(640, 480, c.cols, c.rows);
    EXPECT_EQ(size.cols, c.expectCols) << c.cols << "x" << c.rows;
    EXPECT_EQ(size.rows, c.expectRows) << c.cols << "x" << c.rows;
  }
}

TEST(PictureViewTest, SymbolsFillTheComputedCells) {
  forms::IndexedPicture picture = solidPicture(640, 480, forms::kBlack);
  // A few features so the encoder has something to draw.
  for (int y = 100; y < 380; ++y)
    for (int x = 200; x < 440; ++x) picture.pixels[y * 640 + x] = forms::kYellow;
  for (auto [cols, rows] : {std::pair{80, 25}, std::pair{120, 30}}) {
    const CellSize size = pictureCells(640, 480, cols, rows);
    const std::vector<int> widths =
        lineWidths(encodePicture(picture, PictureMode::Symbols, cols, rows));
    ASSERT_EQ(static_cast<int>(widths.size()), size.rows) << cols;
    for (int w : widths) EXPECT_EQ(w, size.cols) << cols;
    // 4:3 with cells twice as high as wide.
    EXPECT_NEAR(double(size.cols) / (2.0 * size.rows), 4.0 / 3.0, 0.05);
  }
}

// Every numeric SGR parameter in the output.
std::set<int> sgrParameters(const std::string& out) {
  std::set<int> params;
  for (size_t i = out.find("\033["); i != std::string::npos; i = out.find("\033[", i + 1)) {
    size_t end = out.find_first_not_of("0123456789;", i + 2);
    if (end == std::string::npos || out[end] != 'm') continue;
    std::stringstream list(out.substr(i + 2, end - i - 2));
    for (std::string item; std::getline(list, item, ';');)
      if (!item.empty()) params.insert(std::stoi(item));
  }
  return params;
}

TEST(PictureViewTest, SymbolsPaintEachPaletteEntryInItsTerminalColour) {
  // Palette order to terminal colour, as on the text screen: 1 blue is terminal 4, 4 red is 1.
  const int terminalColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int index = 0; index < 16; ++index) {
    const int t = terminalColour[index];
    const int fg = t < 8 ? 30 + t : 90 + t - 8;
    const std::set<int> allowed = {0, 7, fg, fg + 10};
    const std::set<int> params = sgrParameters(encodePicture(
        solidPicture(64, 48, static_cast<uint8_t>(index)), PictureMode::Symbols, 1, 1));
    EXPECT_TRUE(params.count(fg) || params.count(fg + 10)) << "palette entry " << index;
    for (int p : params)
      EXPECT_TRUE(allowed.count(p)) << "palette entry " << index << " gave " << p;
  }
}

TEST(PictureViewTest, SixelOutputIsASixelImage) {
  const std::string out =
      encodePicture(solidPicture(640, 480, forms::kLightCyan), PictureMode::Sixel, 80, 24);
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out.substr(0, 2), "\033P");
  const size_t q = out.find('q');
  ASSERT_NE(q, std::string::npos);
  EXPECT_LT(q, 16u);
  EXPECT_NE(out.find("\033\\"), std::string::npos);
}

TEST(PictureViewTest, EmptyOrBrokenPicturesGiveNothing) {
  forms::IndexedPicture shortPixels = solidPicture(10, 10, 1);
  shortPixels.pixels.resize(50);
  EXPECT_EQ(encodePicture(forms::IndexedPicture{}, PictureMode::Symbols, 80, 25), "");
  EXPECT_EQ(encodePicture(shortPixels, PictureMode::Symbols, 80, 25), "");
  EXPECT_EQ(encodePicture(solidPicture(10, 10, 1), PictureMode::Symbols, 0, 25), "");
}

TEST(TerminalSessionTest, ScreenIsCentredOrReportedTooSmall) {
  struct Case {
    int rows, cols;
    bool fits;
    int row, col;
  };
  const Case cases[] = {
      {25, 80, true, 0, 0},  {26, 81, true, 0, 0},  {50, 120, true, 12, 20},
      {24, 80, false, 0, 0}, {25, 79, false, 0, 0},
  };
  for (const auto& c : cases) {
    auto origin = screenOrigin(c.rows, c.cols);
    ASSERT_EQ(origin.has_value(), c.fits) << c.rows << "x" << c.cols;
    if (origin) {
      EXPECT_EQ(origin->row, c.row);
      EXPECT_EQ(origin->col, c.col);
    }
  }
}

}  // namespace
}  // namespace terminal
