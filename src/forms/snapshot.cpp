/*
 * Turns screen cells into plain text, leaving the choice of character to cp437.
 */
#include "forms/snapshot.h"

#include "forms/cp437.h"

namespace forms {

void appendShown(std::string& out, char32_t ch) {
  cp437::appendUtf8(out, cp437::shownInUnicode(ch));
}

std::string snapshot(const Screen& screen, int firstRow, int lastRow, int firstCol, int lastCol) {
  std::string out;
  for (int r = firstRow; r <= lastRow; ++r) {
    // A row off the screen adds nothing, not even a newline. A row on the screen whose columns are
    // all outside still adds an empty line.
    if (r < 0 || r >= kScreenRows) continue;
    for (int c = firstCol; c <= lastCol; ++c)
      if (c >= 0 && c < kScreenCols) appendShown(out, screen.at(r, c).ch);
    out += '\n';
  }
  return out;
}

char asciiOf(char32_t ch) {
  return cp437::shownInAscii(ch);
}

}  // namespace forms
