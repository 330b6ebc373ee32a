// Turns the toolkit's 80 x 25 screen into the bytes that bring a terminal up to date: only
// the cells that changed since the last frame, in one buffer the session writes at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/cell.h"
#include "terminal/terminal_codes.h"

namespace terminal {

// How a cell's text-palette colours (0-15) are shown by a terminal with 16, 8 or no colours
// (colourMode 16, 8 or 0). With 8 the text never takes its background's colour: where both
// come to one, the text is shown in the nearest VGA colour that differs.
struct CellLook {
  int foreground = -1;  // terminal colour number, ANSI order; -1 without colours
  int background = -1;
  bool bold = false;     // 8 colours: the bright half of the palette is shown bold
  bool reverse = false;  // no colours: a highlight (a background other than the paper colours)
  bool operator==(const CellLook&) const = default;
};
CellLook cellLook(int colourMode, uint8_t fg, uint8_t bg);

// The character a terminal is sent for a cell: itself on a UTF-8 terminal when it takes one
// column, else the replacement mark; without UTF-8 an ASCII stand-in or '?'.
char32_t shownChar(char32_t ch, bool utf8);

// Text in lines of at most width characters, broken at blanks; a word wider than a line is
// broken where the line ends.
std::vector<std::string> wrappedLines(std::string_view text, int width);

struct CursorPlace {
  int row = 0;
  int col = 0;
};

class ScreenPainter {
 public:
  ScreenPainter(TerminalCodes codes, bool utf8);

  // The terminal's size; a change makes the next frame a full one.
  void setSize(int rows, int cols);
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  int colourMode() const { return codes_.colours; }
  const TerminalCodes& codes() const { return codes_; }

  // The next frame clears the terminal and paints every cell (after anything else drew on it).
  void invalidate();

  // The bytes that show screen with its top left cell at origin and the cursor at cursor
  // (screen coordinates; hidden when nullopt).
  std::string frame(const forms::Screen& screen, int originRow, int originCol,
                    std::optional<CursorPlace> cursor);

  // The bytes of a cleared terminal with text alone from the top left, wrapped at blanks to
  // the width (a word wider than it broken) on as many rows as there are; none while the same
  // text is shown already.
  std::string message(std::string_view text);

 private:
  void moveTo(std::string& out, int row, int col);
  void setLook(std::string& out, const CellLook& look);
  void setCursorShown(std::string& out, bool shown);
  void clear(std::string& out);

  TerminalCodes codes_;
  bool utf8_;
  int rows_ = 0;
  int cols_ = 0;
  forms::Screen shown_;  // what the terminal shows, valid_ when it is the last frame
  bool valid_ = false;
  bool messageShown_ = false;
  std::string shownMessage_;
  int cursorRow_ = -1;  // where the terminal's cursor is; -1 when not known
  int cursorCol_ = -1;
  std::optional<CellLook> look_;  // the attributes in force; nullopt when not known
  int cursorShown_ = -1;          // -1 not known
};

}  // namespace terminal
