#include "graphics/cell_grid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "graphics/rack_picture.h"

namespace graphics {
namespace {

using Racks = std::array<RackXYZ, kRackCount>;

forms::CellPicture drawCells(const Racks& racks, std::string_view zoom, int cols, int rows,
                             CellStyle style) {
  CellGrid grid(cols, rows, style);
  drawRackPicture(grid, racks, zoomFromText(zoom));
  return grid.picture();
}

std::string charRow(const forms::CellPicture& p, int row) {
  std::string out;
  for (int c = 0; c < p.cols; ++c) {
    const char32_t ch = p.at(row, c).ch;
    out.push_back(ch < 0x80 ? static_cast<char>(ch) : '#');
  }
  return out;
}

std::string colourRow(const forms::CellPicture& p, int row) {
  std::string out;
  for (int c = 0; c < p.cols; ++c) out.push_back("0123456789ABCDEF"[p.at(row, c).fg & 15]);
  return out;
}

// 32 x 12 cells: each cell covers 20 x 40 canvas pixels. Rack 1 at (100, -40, 200) lands at
// (395, 210) in front and (95, 90) on top; rack 10 at (0, 0, 5) at the centre and at
// (80, 60.75); rack 2 at x = 600 is off the right edge and not in the top view; rack 0 is
// empty.
TEST(CellGridTest, AsciiPictureOfBothViews) {
  Racks racks{};
  racks[1] = {100, -40, 200};
  racks[2] = {600, 0, 0};
  racks[10] = {0, 0, 5};
  const forms::CellPicture p = drawCells(racks, "1x", 32, 12, CellStyle::Ascii);
  ASSERT_EQ(p.cols, 32);
  ASSERT_EQ(p.rows, 12);
  const char* chars[12] = {
      "FRONT           |               ",  //
      "                |               ",  //
      "                |               ",  //
      "                |               ",  //
      "                |               ",  //
      "                |               ",  //
      "----------------*10*1-----------",  //
      "                |               ",  //
      "--------+       |               ",  //
      "TOP o   |       |               ",  //
      "----o---|       |               ",  //
      "    |   |       |               ",  //
  };
  const char* colours[12] = {
      "FFFFF00000000000800000000000000",   //
      "00000000000000008000000000000000",  //
      "00000000000000008000000000000000",  //
      "00000000000000008000000000000000",  //
      "00000000000000008000000000000000",  //
      "00000000000000008000000000000000",  //
      "8888888888888888EBBEB88888888888",  //
      "00000000000000008000000000000000",  //
      "22222222200000008000000000000000",  //
      "FFF0400020000000800000000000000",   //
      "88884888200000008000000000000000",  //
      "00008000200000008000000000000000",  //
  };
  for (int r = 0; r < 12; ++r) {
    EXPECT_EQ(charRow(p, r), chars[r]) << "row " << r;
    std::string expected = colours[r];
    expected.resize(32, '0');
    EXPECT_EQ(colourRow(p, r), expected) << "row " << r;
  }
  for (const auto& cell : p.cells) EXPECT_EQ(cell.bg, 0);
}

TEST(CellGridTest, BraillePictureUsesDotsOfEachCell) {
  Racks racks{};
  racks[1] = {100, -40, 200};
  const forms::CellPicture p = drawCells(racks, "1x", 32, 12, CellStyle::Braille);
  struct Expect {
    int row, col;
    char32_t ch;
    int fg;
  } const cases[] = {
      {0, 0, U'F', 15},    {0, 4, U'T', 15},    {9, 0, U'T', 15},    // legends
      {6, 0, 0x2809, 8},   {6, 31, 0x2809, 8},                       // front axis, dot row 0
      {0, 16, 0x2847, 8},  {11, 16, 0x2847, 8}, {6, 16, 0x284F, 8},  // vertical axis, cross
      {8, 0, 0x28C0, 2},   {8, 7, 0x28C0, 2},   {8, 8, 0x2840, 2},   // box top edge, corner
      {10, 8, 0x2847, 2},                                            // box right edge
      {6, 19, 0x25CF, 14}, {6, 20, U'1', 11},                        // disc and its number
      {9, 4, 0x2867, 4},                                             // top-view rack on axis
      {10, 0, 0x2812, 8},                                            // top-view axis
  };
  for (const auto& e : cases) {
    EXPECT_EQ(static_cast<uint32_t>(p.at(e.row, e.col).ch), static_cast<uint32_t>(e.ch))
        << e.row << "," << e.col;
    EXPECT_EQ(p.at(e.row, e.col).fg, e.fg) << e.row << "," << e.col;
  }
}

TEST(CellGridTest, RackDiscsAndNumbersFollowTheRacks) {
  struct Case {
    RackXYZ rack;
    int index;
    const char* zoom;
    int discs;  // yellow marks on the grid
    int row, col;
  };
  const Case cases[] = {
      {{100, -40, 200}, 1, "1x", 1, 6, 19}, {{100, -40, 200}, 1, "2x", 1, 6, 17},  // (357.5, 225)
      {{100, -40, 200}, 1, "7x", 1, 6, 19},  // unknown text draws at 1x
      {{0, 0, 5}, 10, "1x", 1, 6, 16},       // the centre
      {{0, 0, -1000}, 3, "1x", 1, 6, 16},    // top view below the screen, unseen
      {{600, 0, 0}, 4, "1x", 0, 0, 0},       // off the right edge
      {{0, 0, 0}, 5, "1x", 0, 0, 0},         // empty: nothing at all
      {{-420, 315, 9}, 11, "1x", 1, 0, 0},   // (5, 476.25): top left corner
  };
  for (const auto& c : cases) {
    Racks racks{};
    racks[static_cast<size_t>(c.index)] = c.rack;
    const forms::CellPicture p = drawCells(racks, c.zoom, 32, 12, CellStyle::Ascii);
    int discs = 0, digits = 0;
    for (const auto& cell : p.cells) {
      if (cell.ch == U'*' && cell.fg == 14) ++discs;
      if (cell.ch >= U'0' && cell.ch <= U'9') ++digits;
    }
    const std::string label = std::to_string(c.index);
    EXPECT_EQ(discs, c.discs) << c.index << " " << c.zoom;
    EXPECT_EQ(digits, c.discs ? static_cast<int>(label.size()) : 0) << c.index << " " << c.zoom;
    if (c.discs == 0) continue;
    EXPECT_EQ(p.at(c.row, c.col).ch, U'*') << c.index << " " << c.zoom;
    for (size_t i = 0; i < label.size(); ++i) {
      const forms::PictureCell& cell = p.at(c.row, c.col + 1 + static_cast<int>(i));
      EXPECT_EQ(cell.ch, static_cast<char32_t>(label[i])) << c.index << " " << c.zoom;
      EXPECT_EQ(cell.fg, 11);
    }
  }
}

TEST(CellGridTest, RingAroundTheDiscWhereItFits) {
  // 160 x 60 cells of 4 x 8 pixels: the radius-3 ring is two dots wide and shows beside the
  // disc; at 32 x 12 it is smaller than a dot and only the disc stands.
  Racks racks{};
  racks[1] = {100, -40, 200};  // pixel (394, 269): cell (33, 98)
  const forms::CellPicture big = drawCells(racks, "1x", 160, 60, CellStyle::Braille);
  EXPECT_EQ(big.at(33, 98).ch, char32_t{0x25CF});
  EXPECT_EQ(big.at(33, 97).fg, 4);
  EXPECT_GE(big.at(33, 97).ch, char32_t{0x2801});
  EXPECT_LE(big.at(33, 97).ch, char32_t{0x28FF});
  EXPECT_EQ(big.at(33, 99).ch, U'1');
}

bool rowsHold(const forms::CellPicture& p, std::string_view word) {
  for (int r = 0; r < p.rows; ++r)
    if (charRow(p, r).find(word) != std::string::npos) return true;
  return false;
}

// Every picture size a terminal from 80 x 25 to 300 x 100 gives (the picture keeps 4:3 with
// cells twice as high as wide: cols * 3 within a cell of rows * 8), among them 69 x 26,
// 72 x 27, 82 x 31 and 93 x 35, where the top view's box edge shares the legend's row: both
// legends are there whole, in both styles.
TEST(CellGridTest, LegendsStandInEveryPictureSize) {
  Racks racks{};
  racks[1] = {100, -40, 200};
  racks[2] = {-250, 120, -100};
  std::string missing;
  for (int rows = 9; rows <= 100; ++rows) {
    for (int cols = 24; cols <= 300; ++cols) {
      if (std::abs(cols * 3 - rows * 8) > 8) continue;
      for (CellStyle style : {CellStyle::Ascii, CellStyle::Braille}) {
        const forms::CellPicture p = drawCells(racks, "1x", cols, rows, style);
        for (std::string_view word : {"FRONT", "TOP"})
          if (!rowsHold(p, word))
            missing +=
                " " + std::string(word) + "@" + std::to_string(cols) + "x" + std::to_string(rows);
      }
    }
  }
  EXPECT_EQ(missing, "");
}

TEST(CellGridTest, AsciiStyleGivesOnlyAscii) {
  Racks racks{};
  for (int j = 0; j < kRackCount; ++j)
    racks[static_cast<size_t>(j)] = {static_cast<int16_t>(-330 + 60 * j),
                                     static_cast<int16_t>(200 - 35 * j),
                                     static_cast<int16_t>((j % 4) * 110 - 150)};
  for (auto [cols, rows] : {std::pair{66, 25}, std::pair{160, 60}, std::pair{1, 1}}) {
    const forms::CellPicture p = drawCells(racks, "1x", cols, rows, CellStyle::Ascii);
    ASSERT_EQ(p.cells.size(), static_cast<size_t>(cols * rows));
    for (const auto& cell : p.cells) {
      EXPECT_NE(std::string_view(" -|+.o*FRONTP0123456789").find(static_cast<char>(cell.ch)),
                std::string_view::npos)
          << static_cast<uint32_t>(cell.ch);
    }
  }
}

}  // namespace
}  // namespace graphics
