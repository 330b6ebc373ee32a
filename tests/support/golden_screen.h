// Golden screens: a rendered desktop as text, compared with a file in tests/data.
//
// The file holds the 25 rows of characters as a UTF-8 terminal shows them (forms::appendShown:
// frames as box-drawing characters), then the 25 rows of text colours and the 25 rows of
// background colours as one hex digit per cell, then the cursor cell or "none".
// Cells that differ from run to run (a temporary directory's path) are masked: their character
// and both colours become '~'. VARKEL_UPDATE_SNAPSHOTS=1 rewrites the files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "forms/control.h"
#include "forms/desktop.h"
#include "forms/snapshot.h"

namespace testsupport {

// A block of cells left out of the comparison, in screen cells.
struct ScreenMask {
  int row, col, height, width;
  bool contains(int r, int c) const {
    return r >= row && r < row + height && c >= col && c < col + width;
  }
};

// The rows inside a bordered list, border columns included (a directory list's entries).
inline ScreenMask listRows(const forms::Control& list) {
  return {list.screenRow() + 1, list.screenCol(), list.height() - 2, list.width()};
}

inline std::string goldenScreen(forms::Desktop& desktop,
                                const std::vector<ScreenMask>& masks = {}) {
  const forms::Screen& screen = desktop.render();
  auto masked = [&](int r, int c) {
    for (const ScreenMask& m : masks)
      if (m.contains(r, c)) return true;
    return false;
  };
  const char* hex = "0123456789ABCDEF";
  std::string chars, fg, bg;
  for (int r = 0; r < forms::kScreenRows; ++r) {
    for (int c = 0; c < forms::kScreenCols; ++c) {
      const forms::Cell& cell = screen.at(r, c);
      const bool hide = masked(r, c);
      forms::appendShown(chars, hide ? U'~' : cell.ch);
      fg += hide ? '~' : hex[cell.fg & 15];
      bg += hide ? '~' : hex[cell.bg & 15];
    }
    chars += '\n';
    fg += '\n';
    bg += '\n';
  }
  int row = -1, col = -1;
  const bool cursor = desktop.cursor(row, col);
  return chars + "-- text colours\n" + fg + "-- background colours\n" + bg + "-- cursor " +
         (cursor ? std::to_string(row) + " " + std::to_string(col) : std::string("none")) + "\n";
}

inline void expectGoldenScreen(forms::Desktop& desktop, const std::string& name,
                               const std::vector<ScreenMask>& masks = {}) {
  const std::string actual = goldenScreen(desktop, masks);
  const std::string path = std::string(VARKEL_TEST_DATA_DIR) + "/" + name;
  if (std::getenv("VARKEL_UPDATE_SNAPSHOTS")) std::ofstream(path, std::ios::binary) << actual;
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing golden screen " << path;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(expected.str(), actual) << "screen differs from " << name << ":\n" << actual;
}

}  // namespace testsupport
