// Shows a 16-colour picture on the terminal until a key is pressed.
#pragma once

#include <string>

#include "forms/host.h"

namespace terminal {

enum class PictureMode { Symbols, Sixel, Kitty, Iterm2 };

struct CellSize {
  int cols = 0;
  int rows = 0;
};

// The largest area of cells that fits cols x rows and keeps the picture's aspect ratio, with
// cells twice as high as wide.
CellSize pictureCells(int pictureWidth, int pictureHeight, int cols, int rows);

// The terminal output of the picture (palette indices in the standard VGA colours) fitted
// into cols x rows cells: block symbols in 16 colours, one line per cell row with no final
// newline, or a sixel, kitty or iTerm2 image. Empty for an empty picture or area.
std::string encodePicture(const forms::IndexedPicture& picture, PictureMode mode, int cols,
                          int rows);

// The best mode the terminal of this process's environment takes.
PictureMode detectPictureMode();

// Leaves curses, shows the picture, waits for one key (the whole key is read and discarded)
// and returns to the text screen exactly as it was. Needs an initialised curses screen.
void showPictureUntilKey(const forms::IndexedPicture& picture);

}  // namespace terminal
