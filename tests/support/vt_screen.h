// A small terminal for tests: it takes the bytes a program sends a VT100 / xterm-like terminal
// and keeps what the screen would show (characters, colours, bold, reverse, the cursor), so a
// test checks the picture the user sees, not the program's own idea of it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct VtCell {
  char32_t ch = U' ';
  int fg = -1;  // colour number 0-15 (ANSI order, the bright ones 8-15); -1 the default
  int bg = -1;
  bool bold = false;
  bool reverse = false;
};

class VtScreen {
 public:
  VtScreen(int rows, int cols);

  // Interprets bytes: text in UTF-8, CR, LF, BS; CSI H/f, J, K, X, m and the private modes
  // (?25 for the cursor, each one kept as set or reset), ESC = and ESC >; other sequences are
  // read and ignored.
  void feed(std::string_view bytes);

  const VtCell& at(int row, int col) const;
  // The characters of a row from col, count of them, as UTF-8.
  std::string text(int row, int col, int count) const;
  int cursorRow() const { return row_; }
  int cursorCol() const { return col_; }
  bool cursorVisible() const { return cursorVisible_; }
  // Whether private mode n (CSI ? n h, undone by CSI ? n l; the cursor's, 25, is the one above)
  // is on: 1049 the alternate screen (only the mode: there is one screen here), 1000 and 1006
  // mouse reports, 2004 bracketed paste, 1036 xterm's "meta sends escape", 1 application cursor
  // keys.
  bool modeOn(int mode) const { return modes_.count(mode) > 0; }
  // The keypad in application mode (ESC =, undone by ESC >).
  bool keypadApplication() const { return keypadApplication_; }
  // How many lines scrolled off the top (a write past the bottom right).
  int scrolled() const { return scrolled_; }

 private:
  void put(char32_t ch);
  void csi(char final, std::string_view params, bool privateMode);
  void sgr(const std::vector<int>& values);
  void lineFeed();
  VtCell blank() const;

  int rows_, cols_;
  std::vector<VtCell> cells_;
  int row_ = 0, col_ = 0;
  bool wrapPending_ = false;
  bool cursorVisible_ = true;
  bool keypadApplication_ = false;
  std::set<int> modes_;
  int scrolled_ = 0;
  VtCell pen_;
  // Parser state between feeds.
  std::string pending_;
};

}  // namespace testsupport
