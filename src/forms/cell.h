// The character-cell screen: 80 x 25 cells of a Unicode character and two palette colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "forms/cp437.h"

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

// One cell: a Unicode character and two palette colours. The game's bytes (code page 437) are
// converted on the way in (Screen::put and Screen::text), so a cell never holds a raw byte.
struct Cell {
  char32_t ch = U' ';
  uint8_t fg = kLightGrey;
  uint8_t bg = kBlack;
  constexpr Cell() = default;
  constexpr Cell(char32_t c, uint8_t f, uint8_t b) : ch(c), fg(f), bg(b) {}
  // A plain ASCII character.
  constexpr Cell(char c, uint8_t f, uint8_t b) : ch(static_cast<unsigned char>(c)), fg(f), bg(b) {}
  // A code page 437 byte must go through cp437::toUnicode first.
  Cell(uint8_t, uint8_t, uint8_t) = delete;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  Screen() { clear(Cell{' ', kLightGrey, kBlack}); }
  void clear(Cell fill) { cells_.fill(fill); }
  bool contains(int row, int col) const {
    return row >= 0 && row < kScreenRows && col >= 0 && col < kScreenCols;
  }
  const Cell& at(int row, int col) const { return cells_[index(row, col)]; }
  Cell& at(int row, int col) { return cells_[index(row, col)]; }
  // Cells outside the screen are silently clipped. put and text take code page 437 bytes.
  void put(int row, int col, uint8_t byte, uint8_t fg, uint8_t bg) {
    putChar(row, col, cp437::toUnicode(byte), fg, bg);
  }
  void putChar(int row, int col, char32_t ch, uint8_t fg, uint8_t bg) {
    if (contains(row, col)) at(row, col) = Cell{ch, fg, bg};
  }
  void text(int row, int col, std::string_view bytes, uint8_t fg, uint8_t bg) {
    for (size_t i = 0; i < bytes.size(); ++i)
      put(row, col + static_cast<int>(i), static_cast<uint8_t>(bytes[i]), fg, bg);
  }
  void fill(int row, int col, int height, int width, Cell cell) {
    for (int r = row; r < row + height; ++r)
      for (int c = col; c < col + width; ++c)
        if (contains(r, c)) at(r, c) = cell;
  }
  // The characters of one row as code page 437 bytes, '?' for those it lacks (for tests).
  std::string rowText(int row) const {
    std::string out;
    for (int c = 0; c < kScreenCols; ++c) {
      const auto byte = cp437::fromUnicode(at(row, c).ch);
      out += byte ? static_cast<char>(*byte) : '?';
    }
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
