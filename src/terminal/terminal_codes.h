// The control sequences the editor sends a terminal, taken from its terminfo entry once at start.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "graphics/canvas.h"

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
  // Where the 16 entries come from. A terminal's own palette numbers show whatever its user
  // set them to; with 256 colours or direct colour each entry is the VGA colour of its slot
  // instead (the nearest of the colour cube and grey ramp, or its RGB value).
  enum class Source { Palette, Cube256, Direct };
  Source source = Source::Palette;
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

// How a terminal with `count` colours (terminfo's colors; below 8 none) is sent them: direct
// colour where terminfo says so (the RGB or Tc flag) or COLORTERM is "truecolor" or "24bit"
// (`colorterm` its value, null when not set), else 256 colours from 256 up, else its palette.
TerminalCodes::Source colourSource(int count, bool rgbFlag, const char* colorterm);

// The index among the 256 colours (16-255: the 6 x 6 x 6 cube and the grey ramp) nearest to
// a colour, by the squared differences of red, green and blue.
int nearest256(graphics::Rgb colour);

// Fills the 16 colour entries, each the VGA colour of its ANSI slot, for direct colour
// (ESC[38;2;r;g;bm) or for 256 colours through terminfo's setaf and setab for index n.
void fillVgaColours(TerminalCodes& codes,
                    const std::function<std::string(bool background, int index)>& indexed);

// Loads the terminfo entry of `term` for the terminal on fd, in place of the one loaded
// before. Returns false when there is no such entry (the one before stays loaded).
bool loadTerminfo(const char* term, int fd);

// The codes of the loaded entry, with padding already expanded; `colorterm` is COLORTERM's
// value (null when not set).
TerminalCodes terminfoCodes(const char* colorterm = nullptr);

}  // namespace terminal
