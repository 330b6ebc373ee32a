#include "terminal/screen_painter.h"

#include <array>
#include <cstddef>
#include <cwchar>
#include <utility>
#include <vector>

#include "forms/cp437.h"
#include "graphics/canvas.h"
#include "terminal/picture_view.h"

namespace terminal {
namespace {

constexpr int kLongestGap = 4;

// How far apart two palette colours look: the squared differences of their VGA values,
// weighted as the eye takes brightness (ITU-R BT.601).
constexpr int colourDistance(int a, int b) {
  const graphics::Rgb& x = graphics::kVgaPalette[static_cast<size_t>(a)];
  const graphics::Rgb& y = graphics::kVgaPalette[static_cast<size_t>(b)];
  const auto square = [](int d) { return d * d; };
  return 299 * square(x.r - y.r) + 587 * square(x.g - y.g) + 114 * square(x.b - y.b);
}

// With 8 colours a text colour and a background of the same dark colour (or its bright twin,
// shown bold) would be one colour: the text takes the nearest palette colour whose dark twin
// differs, the first of equals in palette order. Indexed by text colour, then dark background.
constexpr std::array<std::array<uint8_t, 8>, 16> distinctTextTable() {
  std::array<std::array<uint8_t, 8>, 16> table{};
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      int best = fg;
      for (int c = 0; c < 16 && (fg & 7) == bg; ++c)
        if ((c & 7) != bg && (best == fg || colourDistance(fg, c) < colourDistance(fg, best)))
          best = c;
      table[static_cast<size_t>(fg)][static_cast<size_t>(bg)] = static_cast<uint8_t>(best);
    }
  }
  return table;
}
constexpr auto kDistinctText = distinctTextTable();

}  // namespace

CellLook cellLook(int colourMode, uint8_t fg, uint8_t bg) {
  fg &= 15;
  bg &= 15;
  CellLook look;
  if (colourMode == 16) {
    look.foreground = kTerminalColour[fg];
    look.background = kTerminalColour[bg];
  } else if (colourMode == 8) {
    fg = kDistinctText[fg][bg & 7];
    look.foreground = kTerminalColour[fg & 7];
    look.background = kTerminalColour[bg & 7];
    look.bold = fg >= 8;
  } else {
    // The paper colours of windows, boxes and the desktop stay plain text; the dark
    // backgrounds are what the toolkit highlights with (selection, menu bar, title bar).
    look.reverse = bg != forms::kLightGrey && bg != forms::kWhite && bg != forms::kCyan;
  }
  return look;
}

// A UTF-8 terminal gets the character as the code page module shows Unicode, and the
// replacement mark where that takes other than exactly one column (the screen is a grid).
// Otherwise the code page's ASCII stand-ins.
char32_t shownChar(char32_t ch, bool utf8) {
  if (!utf8) return static_cast<unsigned char>(forms::cp437::shownInAscii(ch));
  ch = forms::cp437::shownInUnicode(ch);
  if (ch < 0x7F || ::wcwidth(static_cast<wchar_t>(ch)) == 1) return ch;
  static const bool markFits = ::wcwidth(static_cast<wchar_t>(forms::cp437::kReplacement)) == 1;
  return markFits ? forms::cp437::kReplacement : U'?';
}

ScreenPainter::ScreenPainter(TerminalCodes codes, bool utf8)
    : codes_(std::move(codes)), utf8_(utf8) {}

void ScreenPainter::setSize(int rows, int cols) {
  if (rows == rows_ && cols == cols_) return;
  rows_ = rows;
  cols_ = cols;
  invalidate();
}

void ScreenPainter::invalidate() {
  valid_ = false;
  messageShown_ = false;
  cursorRow_ = cursorCol_ = -1;
  look_.reset();
  cursorShown_ = -1;
}

void ScreenPainter::moveTo(std::string& out, int row, int col) {
  if (row == cursorRow_ && col == cursorCol_) return;
  if (!codes_.movesInAttributes && look_ && (look_->bold || look_->reverse)) {
    out += codes_.plain;
    look_.reset();
  }
  if (codes_.moveTo) out += codes_.moveTo(row, col);
  cursorRow_ = row;
  cursorCol_ = col;
}

void ScreenPainter::setLook(std::string& out, const CellLook& look) {
  if (look_ && *look_ == look) return;
  // Bold and reverse are only ever turned off all at once, with the colours.
  const bool offNeeded = !look_ || (look_->bold && !look.bold) || (look_->reverse && !look.reverse);
  if (offNeeded) out += codes_.plain;
  if (look.bold && (offNeeded || !look_->bold)) out += codes_.bold;
  if (look.reverse && (offNeeded || !look_->reverse)) out += codes_.reverse;
  const auto colour = [](const std::array<std::string, 16>& table, int n) -> const std::string& {
    static const std::string none;
    return n >= 0 && n < 16 ? table[static_cast<size_t>(n)] : none;
  };
  if (offNeeded || look_->foreground != look.foreground)
    out += colour(codes_.foreground, look.foreground);
  if (offNeeded || look_->background != look.background)
    out += colour(codes_.background, look.background);
  look_ = look;
}

void ScreenPainter::setCursorShown(std::string& out, bool shown) {
  if (cursorShown_ == (shown ? 1 : 0)) return;
  out += shown ? codes_.showCursor : codes_.hideCursor;
  cursorShown_ = shown ? 1 : 0;
}

void ScreenPainter::clear(std::string& out) {
  out += codes_.plain;
  out += codes_.clear;
  look_.reset();  // the cleared cells show the terminal's own colours, not a palette look
  cursorRow_ = cursorCol_ = 0;
}

std::string ScreenPainter::frame(const forms::Screen& screen, int originRow, int originCol,
                                 std::optional<CursorPlace> cursor) {
  std::string out;
  const bool full = !valid_;
  messageShown_ = false;
  if (full) {
    out.reserve(16384);
    clear(out);
  }
  // Runs of one character (the desktop's shading, frame lines) are common: its stand-in is
  // looked up once for the run.
  char32_t lastChar = U' ', lastShown = U' ';
  const auto put = [&](int r, int c) {
    const forms::Cell& cell = screen.at(r, c);
    setLook(out, cellLook(codes_.colours, cell.fg, cell.bg));
    if (cell.ch != lastChar) {
      lastChar = cell.ch;
      lastShown = shownChar(cell.ch, utf8_);
    }
    forms::cp437::appendUtf8(out, lastShown);
    // At the last column the terminal's cursor waits to wrap: where it is, is not sure.
    if (originCol + c + 1 >= cols_) {
      cursorRow_ = cursorCol_ = -1;
    } else {
      ++cursorCol_;
    }
  };
  for (int r = 0; r < forms::kScreenRows; ++r) {
    const int row = originRow + r;
    for (int c = 0; c < forms::kScreenCols; ++c) {
      if (!full && shown_.at(r, c) == screen.at(r, c)) continue;
      const int col = originCol + c;
      if (codes_.lastCellScrolls && row == rows_ - 1 && col == cols_ - 1) continue;
      // A few unchanged cells before this one are sent again rather than jumped over: it
      // costs no more than a cursor move, and a word stays in one piece on the wire.
      if (cursorRow_ == row && cursorCol_ < col && col - cursorCol_ <= kLongestGap) {
        while (cursorCol_ < col) put(r, cursorCol_ - originCol);
      }
      moveTo(out, row, col);
      put(r, c);
    }
  }
  shown_ = screen;
  valid_ = true;
  // A shown cursor would run across the cells as they are written: when any is sent, it is
  // hidden first and shown again at its place after them.
  if (!out.empty() && cursorShown_ != 0) {
    out.insert(0, codes_.hideCursor);
    cursorShown_ = 0;
  }
  const bool show = cursor && screen.contains(cursor->row, cursor->col);
  if (show) moveTo(out, originRow + cursor->row, originCol + cursor->col);
  setCursorShown(out, show);
  return out;
}

std::vector<std::string> wrappedLines(std::string_view text, int width) {
  std::vector<std::string> lines;
  if (width <= 0) return lines;
  const auto room = static_cast<size_t>(width);
  std::string line;
  for (size_t at = 0; at < text.size();) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    if (!line.empty() && line.size() + 1 + word.size() > room) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    // A word wider than the line is broken where the line ends.
    while (line.size() + word.size() > room) {
      const size_t part = room - line.size();
      line.append(word.substr(0, part));
      word.remove_prefix(part);
      lines.push_back(std::move(line));
      line.clear();
    }
    line.append(word);
    at = end;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string ScreenPainter::message(std::string_view text) {
  std::string out;
  if (messageShown_ && shownMessage_ == text) return out;
  invalidate();
  clear(out);
  setCursorShown(out, false);
  const std::vector<std::string> lines = wrappedLines(text, cols_);
  for (int row = 0; row < rows_ && row < static_cast<int>(lines.size()); ++row) {
    std::string_view line = lines[static_cast<size_t>(row)];
    if (codes_.lastCellScrolls && row == rows_ - 1 && static_cast<int>(line.size()) >= cols_)
      line.remove_suffix(1);
    moveTo(out, row, 0);
    out += line;
    cursorRow_ = cursorCol_ = -1;
  }
  shownMessage_ = text;
  messageShown_ = true;  // until the next frame, change of size or another text
  return out;
}

}  // namespace terminal
