// The character-cell screen: 80 x 25 cells of a code-page-437 byte and two palette colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace forms {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

// The 16-colour text palette.
enum Color : uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15
};

struct Cell {
  uint8_t ch = ' ';  // code page 437
  uint8_t fg = kLightGrey;
  uint8_t bg = kBlack;
  bool operator==(const Cell&) const = default;
};

// Code-page-437 bytes of the frame and block characters the toolkit draws.
namespace cp437 {
constexpr uint8_t kHorizontal = 0xC4, kVertical = 0xB3, kTopLeft = 0xDA, kTopRight = 0xBF,
                  kBottomLeft = 0xC0, kBottomRight = 0xD9, kDoubleHorizontal = 0xCD,
                  kDoubleVertical = 0xBA, kDoubleTopLeft = 0xC9, kDoubleTopRight = 0xBB,
                  kDoubleBottomLeft = 0xC8, kDoubleBottomRight = 0xBC, kShade = 0xB1, kBlock = 0xDB,
                  kArrowDown = 0x19, kArrowUp = 0x18, kBullet = 0x07, kTeeLeft = 0xC3,
                  kTeeRight = 0xB4, kPointerRight = 0x10, kPointerLeft = 0x11, kCheckMark = 0xFB;
}

class Screen {
 public:
  Screen() { clear(Cell{' ', kLightGrey, kBlack}); }
  void clear(Cell fill) { cells_.fill(fill); }
  bool contains(int row, int col) const {
    return row >= 0 && row < kScreenRows && col >= 0 && col < kScreenCols;
  }
  const Cell& at(int row, int col) const { return cells_[index(row, col)]; }
  Cell& at(int row, int col) { return cells_[index(row, col)]; }
  // Cells outside the screen are silently clipped.
  void put(int row, int col, uint8_t ch, uint8_t fg, uint8_t bg) {
    if (contains(row, col)) at(row, col) = Cell{ch, fg, bg};
  }
  void text(int row, int col, std::string_view bytes, uint8_t fg, uint8_t bg) {
    for (size_t i = 0; i < bytes.size(); ++i)
      put(row, col + static_cast<int>(i), static_cast<uint8_t>(bytes[i]), fg, bg);
  }
  void fill(int row, int col, int height, int width, Cell cell) {
    for (int r = row; r < row + height; ++r)
      for (int c = col; c < col + width; ++c) put(r, c, cell.ch, cell.fg, cell.bg);
  }
  // The characters of one row as bytes (for snapshots).
  std::string rowText(int row) const {
    std::string out;
    for (int c = 0; c < kScreenCols; ++c) out += static_cast<char>(at(row, c).ch);
    return out;
  }
  bool operator==(const Screen&) const = default;

 private:
  static size_t index(int row, int col) {
    return static_cast<size_t>(row) * kScreenCols + static_cast<size_t>(col);
  }
  std::array<Cell, kScreenRows * kScreenCols> cells_;
};

}  // namespace forms
