// The control sequences the editor sends a terminal, taken from its terminfo entry once at start.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace terminal {

struct TerminalCodes {
  std::string enterScreen;  // the alternate screen (smcup), empty when the terminal has none
  std::string leaveScreen;  // rmcup
  std::string clear;        // clears the screen and homes the cursor
  std::string plain;        // all attributes and colours off (sgr0)
  std::string bold;
  std::string reverse;
  std::string hideCursor;
  std::string showCursor;
  std::string keypadOff;  // rmkx: the editor never turns it on, but a crashed program may have
  // Colours in ANSI order (SGR 30-37, 90-97): 16 entries with 16 colours, the first 8 with 8,
  // none without colours.
  int colours = 0;
  std::array<std::string, 16> foreground;
  std::array<std::string, 16> background;
  // Writing the terminal's bottom right cell scrolls it (automatic margins without the
  // deferred wrap of xterm and the VT100): that cell is then left alone.
  bool lastCellScrolls = false;
  // The cursor may be moved with bold or reverse on (terminfo's msgr); otherwise they are
  // turned off first.
  bool movesInAttributes = true;
  // The cursor to a row and column counted from 0.
  std::function<std::string(int row, int col)> moveTo;
};

// Loads the terminfo entry of `term` for the terminal on fd, in place of the one loaded
// before. Returns false when there is no such entry (the one before stays loaded).
bool loadTerminfo(const char* term, int fd);

// The codes of the loaded entry, with padding already expanded.
TerminalCodes terminfoCodes();

}  // namespace terminal
