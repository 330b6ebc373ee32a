/*
 * Turns a program's terminal output into a grid of cells that a test can read back. feed() is the
 * entry: it appends new bytes to pending_, cuts them into characters, control bytes and escape
 * sequences, and hands characters to put() and CSI sequences to csi(), which passes colour and
 * attribute codes on to sgr(). What sgr() leaves in pen_ shapes later writes and erasures, not
 * cells already drawn. An unfinished sequence or character stays in pending_ for the next feed(),
 * so it does not matter how the bytes are split between calls.
 */
#include "support/vt_screen.h"

#include <algorithm>
#include <cstdlib>

namespace testsupport {

VtScreen::VtScreen(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(static_cast<size_t>(rows) * cols) {}

// Cells lie row by row: on an 80-column screen, row 2, column 5 is index 2 * 80 + 5 = 165. The
// caller keeps both indexes inside the screen.
const VtCell& VtScreen::at(int row, int col) const {
  return cells_[static_cast<size_t>(row) * cols_ + col];
}

std::string VtScreen::text(int row, int col, int count) const {
  std::string out;
  // A count that runs past the right edge gives a shorter string, not cells of the next row.
  for (int c = col; c < col + count && c < cols_; ++c) {
    const char32_t ch = at(row, c).ch;
    if (ch < 0x80) {
      out.push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
      out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
      // U+2554 takes this branch: 0x2 goes into the first byte, 0x15 and 0x14 into the next two,
      // giving E2 95 94.
      out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
      out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
      out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
  }
  return out;
}

VtCell VtScreen::blank() const {
  VtCell cell;
  cell.bg = pen_.bg;  // erasing fills with the current background, as xterm does
  return cell;
}

// Keeps the column. On the last row the cells move instead of the cursor: the first row goes and a
// blank one is appended, so cells_ keeps its size of rows * cols.
void VtScreen::lineFeed() {
  if (row_ + 1 < rows_) {
    ++row_;
    return;
  }
  cells_.erase(cells_.begin(), cells_.begin() + cols_);
  cells_.insert(cells_.end(), static_cast<size_t>(cols_), blank());
  ++scrolled_;
}

// Automatic margins with the deferred wrap of the VT100: a character in the last column
// leaves the cursor there until the next character comes.
void VtScreen::put(char32_t ch) {
  if (wrapPending_) {
    wrapPending_ = false;
    col_ = 0;
    lineFeed();
  }
  VtCell& cell = cells_[static_cast<size_t>(row_) * cols_ + col_];
  // Copying the whole pen gives the cell its colours and attributes; the pen's own character is
  // then replaced.
  cell = pen_;
  cell.ch = ch;
  if (col_ + 1 < cols_) {
    ++col_;
  } else {
    wrapPending_ = true;
  }
}

void VtScreen::sgr(const std::vector<int>& values) {
  if (values.empty()) {
    pen_ = VtCell{};
    return;
  }
  for (size_t i = 0; i < values.size(); ++i) {
    const int v = values[i];
    if (v == 0) {
      pen_ = VtCell{};
    } else if (v == 1) {
      pen_.bold = true;
    } else if (v == 7) {
      pen_.reverse = true;
    } else if (v == 22) {
      pen_.bold = false;
    } else if (v == 27) {
      pen_.reverse = false;
    } else if (v >= 30 && v <= 37) {
      pen_.fg = v - 30;
    } else if (v == 39) {
      pen_.fg = -1;
    } else if (v >= 40 && v <= 47) {
      pen_.bg = v - 40;
    } else if (v == 49) {
      pen_.bg = -1;
    } else if (v >= 90 && v <= 97) {
      pen_.fg = v - 90 + 8;
    } else if (v >= 100 && v <= 107) {
      pen_.bg = v - 100 + 8;
    } else if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
      (v == 38 ? pen_.fg : pen_.bg) = values[i + 2];
      // Skips the 5 and the colour number, which would otherwise be read as codes themselves: in
      // 38;5;1 the 1 is a colour, not bold.
      i += 2;
    }
  }
}

void VtScreen::csi(char final, std::string_view params, bool privateMode) {
  std::vector<int> values;
  std::string number;
  bool any = false;
  for (char ch : params) {
    if (ch == ';') {
      values.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
      number.clear();
    } else {
      number.push_back(ch);
    }
    any = true;
  }
  // The last number has no ';' after it. Empty params leave values empty, while "5;" gives {5, 0}.
  if (any) values.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
  // A zero counts as missing, so both "H" and "0;0H" mean row 1, column 1.
  const auto arg = [&](size_t i, int fallback) {
    return i < values.size() && values[i] > 0 ? values[i] : fallback;
  };
  if (privateMode) {
    if (final == 'h' || final == 'l') {
      for (int mode : values) {
        if (mode == 25)
          cursorVisible_ = final == 'h';
        else if (final == 'h')
          modes_.insert(mode);
        else
          modes_.erase(mode);
      }
    }
    return;
  }
  switch (final) {
    case 'H':
    case 'f':
      row_ = std::clamp(arg(0, 1) - 1, 0, rows_ - 1);
      col_ = std::clamp(arg(1, 1) - 1, 0, cols_ - 1);
      wrapPending_ = false;
      break;
    case 'J':
      if (arg(0, 0) == 2) std::fill(cells_.begin(), cells_.end(), blank());
      break;
    case 'K':
      for (int c = col_; c < cols_; ++c) cells_[static_cast<size_t>(row_) * cols_ + c] = blank();
      break;
    case 'X':
      // Stops at the row's end: with 80 columns and the cursor at 78, a count of 5 blanks cells 78
      // and 79.
      for (int c = col_; c < std::min(cols_, col_ + arg(0, 1)); ++c)
        cells_[static_cast<size_t>(row_) * cols_ + c] = blank();
      break;
    case 'm':
      sgr(values);
      break;
    default:
      break;
  }
}

void VtScreen::feed(std::string_view bytes) {
  pending_.append(bytes);
  // This view points into pending_, so pending_ must not change until the loop is done.
  const std::string_view in = pending_;
  size_t i = 0;
  while (i < in.size()) {
    const auto byte = static_cast<unsigned char>(in[i]);
    if (byte == 0x1B) {
      // Leaving the loop with i still on the ESC keeps the whole sequence for the next call, which
      // scans it again from its start.
      if (i + 1 >= in.size()) break;
      const char kind = in[i + 1];
      if (kind == '[') {
        size_t j = i + 2;
        const bool privateMode = j < in.size() && (in[j] == '?' || in[j] == '>');
        if (privateMode) ++j;
        const size_t paramsAt = j;
        while (j < in.size() && (in[j] < 0x40 || in[j] > 0x7E)) ++j;
        if (j >= in.size()) break;
        csi(in[j], in.substr(paramsAt, j - paramsAt), privateMode);
        i = j + 1;
      } else if (kind == '(' || kind == ')') {
        if (i + 2 >= in.size()) break;
        i += 3;
      } else if (kind == ']' || kind == '_' || kind == 'P') {
        // A string ended by BEL or ST (ESC \): kitty and sixel images, window titles.
        size_t j = i + 2;
        while (j < in.size() && in[j] != '\a' &&
               !(in[j] == 0x1B && j + 1 < in.size() && in[j + 1] == '\\'))
          ++j;
        if (j >= in.size()) break;
        i = j + (in[j] == '\a' ? 1 : 2);
      } else {
        if (kind == '=' || kind == '>') keypadApplication_ = kind == '=';
        i += 2;
      }
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) {
      if (byte == '\r') {
        col_ = 0;
        wrapPending_ = false;
      } else if (byte == '\n') {
        lineFeed();
      } else if (byte == '\b' && col_ > 0) {
        --col_;
        wrapPending_ = false;
      }
      ++i;
      continue;
    }
    size_t length = 1;
    char32_t ch = byte;
    if (byte >= 0xF0) {
      length = 4;
      ch = byte & 0x07;
    } else if (byte >= 0xE0) {
      length = 3;
      ch = byte & 0x0F;
    } else if (byte >= 0xC0) {
      length = 2;
      ch = byte & 0x1F;
    }
    if (i + length > in.size()) break;
    // Each further byte adds six bits: C3 A9 starts as 0x03 and becomes 0xE9.
    for (size_t k = 1; k < length; ++k)
      ch = (ch << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
    put(ch);
    i += length;
  }
  pending_.erase(0, i);
}

}  // namespace testsupport
