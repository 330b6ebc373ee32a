#include "forms/snapshot.h"

namespace forms {

char asciiOf(uint8_t ch) {
  switch (ch) {
    case cp437::kHorizontal:
      return '-';
    case cp437::kVertical:
      return '|';
    case cp437::kTopLeft:
    case cp437::kTopRight:
    case cp437::kBottomLeft:
    case cp437::kBottomRight:
    case cp437::kTeeLeft:
    case cp437::kTeeRight:
      return '+';
    case cp437::kDoubleHorizontal:
      return '=';
    case cp437::kDoubleVertical:
      return 'H';
    case cp437::kDoubleTopLeft:
    case cp437::kDoubleTopRight:
    case cp437::kDoubleBottomLeft:
    case cp437::kDoubleBottomRight:
      return '#';
    case cp437::kShade:
      return '.';
    case cp437::kBlock:
      return '#';
    case cp437::kArrowDown:
      return 'v';
    case cp437::kArrowUp:
      return '^';
    case cp437::kBullet:
      return '*';
    case cp437::kPointerRight:
      return '>';
    default:
      break;
  }
  if (ch >= 32 && ch < 127) return static_cast<char>(ch);
  return '?';
}

char asciiOf(char32_t ch) {
  const auto byte = cp437::fromUnicode(ch);
  return byte ? asciiOf(*byte) : '?';
}

std::vector<std::string> snapshotRows(const Screen& screen) {
  std::vector<std::string> rows;
  for (int r = 0; r < kScreenRows; ++r) {
    std::string row;
    for (int c = 0; c < kScreenCols; ++c) row += asciiOf(screen.at(r, c).ch);
    rows.push_back(row);
  }
  return rows;
}

std::string snapshot(const Screen& screen, int firstRow, int lastRow, int firstCol, int lastCol) {
  std::string out;
  for (int r = firstRow; r <= lastRow; ++r) {
    if (r < 0 || r >= kScreenRows) continue;
    for (int c = firstCol; c <= lastCol; ++c)
      if (c >= 0 && c < kScreenCols) out += asciiOf(screen.at(r, c).ch);
    out += '\n';
  }
  return out;
}

}  // namespace forms
