// Text snapshots of a rendered screen for tests: each cell's character as a UTF-8 terminal
// shows it (cp437::shownInUnicode), in UTF-8, so a frame shows as the box-drawing characters
// it is drawn with and a changed corner or a double line shows in a comparison.
#pragma once

#include <string>

#include "forms/cell.h"

namespace forms {

// A cell's character as a UTF-8 terminal shows it, appended in UTF-8.
void appendShown(std::string& out, char32_t ch);
// Rows first..last (inclusive), columns first..last, joined with '\n' after each row.
std::string snapshot(const Screen& screen, int firstRow = 0, int lastRow = kScreenRows - 1,
                     int firstCol = 0, int lastCol = kScreenCols - 1);

// A cell's character as a terminal without UTF-8 shows it (cp437::shownInAscii).
char asciiOf(char32_t ch);

}  // namespace forms
