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

// The colour each cell of the first line shows (terminal colour 0-15, -1 when the cell is
// neither a blank nor a full block), following the SGR state of the output.
std::vector<int> firstLineColours(const std::string& out) {
  std::vector<int> colours;
  int fg = -1, bg = -1;
  bool reverse = false;
  for (size_t i = 0; i < out.size() && out[i] != '\n';) {
    if (out[i] == '\033' && i + 1 < out.size() && out[i + 1] == '[') {
      const size_t end = out.find_first_not_of("0123456789;", i + 2);
      if (end == std::string::npos) break;
      if (out[end] == 'm') {
        std::stringstream list(out.substr(i + 2, end - i - 2));
        for (std::string item; std::getline(list, item, ';');) {
          const int p = item.empty() ? 0 : std::stoi(item);
          if (p == 0) fg = bg = -1, reverse = false;
          if (p == 7) reverse = true;
          if (p >= 30 && p <= 37) fg = p - 30;
          if (p >= 90 && p <= 97) fg = p - 90 + 8;
          if (p >= 40 && p <= 47) bg = p - 40;
          if (p >= 100 && p <= 107) bg = p - 100 + 8;
        }
      }
      i = end + 1;
    } else if (out[i] == ' ') {
      colours.push_back(reverse ? fg : bg);
      ++i;
    } else if (out.compare(i, 3, "\u2588") == 0) {
      colours.push_back(reverse ? bg : fg);
      i += 3;
    } else {
      colours.push_back(-1);
      ++i;
      while (i < out.size() && (static_cast<unsigned char>(out[i]) & 0xC0) == 0x80) ++i;
    }
  }
  return colours;
}

TEST(PictureViewTest, SymbolsPaintEachPaletteEntryInItsTerminalColour) {
  // Palette order to terminal colour, as on the text screen: 1 blue is terminal 4, 4 red is 1.
  const int terminalColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // Sixteen bands of 40 pixels, four cells each at 64 x 24 cells.
  forms::IndexedPicture bands = solidPicture(640, 480, 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) bands.pixels[y * 640 + x] = static_cast<uint8_t>(x / 40);
  const std::vector<int> colours =
      firstLineColours(encodePicture(bands, PictureMode::Symbols, 64, 24));
  ASSERT_EQ(colours.size(), 64u);
  for (int index = 0; index < 16; ++index)
    EXPECT_EQ(colours[index * 4 + 1], terminalColour[index]) << "palette entry " << index;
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

// Text areas and cells in pixels, sixel limits, whether the bottom row stays free: the
// largest whole multiple of 640 x 480 that fits, centred, and where it starts in cells.
TEST(PicturePlacementTest, LargestWholeMultipleCentred) {
  struct Case {
    const char* name;
    PictureGeometry where;
    PicturePlacement want;
  } const cases[] = {
      {"xterm 120 x 50, 6 x 13 cells, sixel",
       {720, 650, 6, 13, 1000, 1000, true},
       {1, 640, 480, 40, 85, 6, 6, 4, 7}},
      {"xterm 216 x 83: 2x passes the 1000 x 1000 limit",
       {1296, 1079, 6, 13, 1000, 1000, true},
       {1, 640, 480, 328, 299, 23, 54, 4, 0}},
      {"the same without a limit (kitty)",
       {1296, 1079, 6, 13, 0, 0, false},
       {2, 1280, 960, 8, 59, 4, 1, 2, 7}},
      {"a 4K screen", {3840, 2160, 1, 1, 0, 0, false}, {4, 2560, 1920, 640, 120, 120, 640, 0, 0}},
      {"80 x 25 of 9 x 18: shrunk to the height",
       {720, 450, 9, 18, 0, 0, false},
       {0, 600, 450, 60, 0, 0, 6, 6, 0}},
      {"the offset into the cell would pass the limit: dropped",
       {1296, 1079, 6, 13, 642, 1000, true},
       {1, 640, 480, 324, 299, 23, 54, 0, 0}},
      {"the bottom row just free at 1x",
       {640, 520, 10, 20, 0, 0, true},
       {1, 640, 480, 0, 20, 1, 0, 0, 0}},
      {"a pixel less: shrunk", {640, 519, 10, 20, 0, 0, true}, {0, 638, 479, 1, 20, 1, 0, 1, 0}},
      {"no area", {0, 0, 10, 20, 0, 0, false}, {}},
  };
  for (const auto& c : cases) {
    const PicturePlacement at = placePicture(640, 480, c.where);
    const PicturePlacement& w = c.want;
    EXPECT_EQ(std::vector<int>({at.scale, at.width, at.height, at.left, at.top, at.row, at.col,
                                at.padLeft, at.padTop}),
              std::vector<int>(
                  {w.scale, w.width, w.height, w.left, w.top, w.row, w.col, w.padLeft, w.padTop}))
        << c.name;
  }
}

// Kitty gets the palette pixels as they are, scaled here: red (AA 00 00) and white, each
// doubled, from the cell with the offset into it, in one piece of base64.
TEST(KittyTest, ExactPixelsScaledByAWholeFactor) {
  forms::IndexedPicture picture{2, 1, {4, 15}, {}};
  PicturePlacement at;
  at.scale = 2;
  at.width = 4;
  at.height = 2;
  at.padLeft = 1;
  at.padTop = 2;
  EXPECT_EQ(encodeKitty(picture, at),
            "\033_Ga=T,f=24,s=4,v=2,X=1,Y=2,C=1,q=2,m=0;"
            "qgAAqgAA////////qgAAqgAA////////\033\\");
}

// More than 4096 bytes of base64 go in pieces: 1025 black pixels are 4100.
TEST(KittyTest, LongImagesGoInPieces) {
  forms::IndexedPicture picture{1025, 1, std::vector<uint8_t>(1025, 0), {}};
  PicturePlacement at;
  at.scale = 1;
  at.width = 1025;
  at.height = 1;
  EXPECT_EQ(encodeKitty(picture, at), "\033_Ga=T,f=24,s=1025,v=1,X=0,Y=0,C=1,q=2,m=1;" +
                                          std::string(4096, 'A') + "\033\\\033_Gm=0;AAAA\033\\");
}

// The sixel starts with the offset into its cell as black pixels: two columns, one row.
TEST(SixelTest, PaddedToItsPixelInTheCell) {
  forms::IndexedPicture picture{1, 1, {15}, {}};
  PicturePlacement at;
  at.scale = 1;
  at.width = 1;
  at.height = 1;
  at.padLeft = 2;
  at.padTop = 1;
  const std::string out = encodeSixel(picture, at);
  EXPECT_NE(out.find("\"1;1;3;2"), std::string::npos) << out;  // 3 x 2 pixels
}

TEST(PictureInputTest, KeysAndPressesEndIt) {
  using K = forms::MouseEvent::Kind;
  const struct {
    const char* name;
    InputEvent event;
    PictureInput want;
  } cases[] = {
      {"a letter", forms::KeyEvent{'A', 0, 'a'}, PictureInput::End},
      {"Esc", forms::KeyEvent{forms::key::kEscape, 0, 0}, PictureInput::End},
      {"Ctrl+Z", forms::KeyEvent{'Z', forms::kCtrlBit, 0}, PictureInput::Suspend},
      {"a press", forms::MouseEvent{K::Press, 3, 4}, PictureInput::End},
      {"a double click", forms::MouseEvent{K::DoubleClick, 3, 4}, PictureInput::End},
      {"a release", forms::MouseEvent{K::Release, 3, 4}, PictureInput::Ignore},
      {"the wheel", forms::MouseEvent{K::WheelDown, 3, 4}, PictureInput::Ignore},
      {"a paste", PasteEvent{"x"}, PictureInput::End},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int>(pictureInput(c.event)), static_cast<int>(c.want)) << c.name;
}

TEST(TerminalSessionTest, ScreenIsCentredOrReportedTooSmall) {
  struct Case {
    int rows, cols;
    bool fits;
    int row, col;
  };
  const Case cases[] = {
      {25, 80, true, 0, 0},
      {26, 81, true, 0, 0},
      {50, 120, true, 12, 20},
      {24, 80, false, 0, 0},
      {25, 79, false, 0, 0},
      // An odd spare row or column goes below and to the right; one short side is enough.
      {27, 82, true, 1, 1},
      {28, 83, true, 1, 1},
      {0, 0, false, 0, 0},
      {24, 300, false, 0, 0},
      {300, 79, false, 0, 0},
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
