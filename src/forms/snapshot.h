// Text snapshots of a rendered screen for tests: frame and block characters become ASCII
// ('-' '|' '+' '=' '#' ...), other characters outside printable ASCII become '?'.
#pragma once

#include <string>
#include <vector>

#include "forms/cell.h"

namespace forms {

char asciiOf(uint8_t cp437);
// A cell's character: through its code page 437 byte, '?' for characters code page 437 lacks.
char asciiOf(char32_t ch);
// The rows of a screen as ASCII, trailing blanks kept (80 characters each).
std::vector<std::string> snapshotRows(const Screen& screen);
// Rows first..last (inclusive), columns first..last, joined with '\n' after each row.
std::string snapshot(const Screen& screen, int firstRow = 0, int lastRow = kScreenRows - 1,
                     int firstCol = 0, int lastCol = kScreenCols - 1);

}  // namespace forms
