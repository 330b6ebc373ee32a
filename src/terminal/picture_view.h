// Shows a 16-colour picture on the terminal until a key is pressed.
#pragma once

#include <string>

#include "forms/host.h"

namespace terminal {

// Cells: the picture's own drawing in character cells. Symbols: the pixels as block symbols,
// for a picture without a cell drawing. The others are pixel images.
enum class PictureMode { Cells, Symbols, Sixel, Kitty, Iterm2 };

// Terminal colour number (the ANSI order of SGR 30-37, 90-97) of each text palette entry.
inline constexpr int kTerminalColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

struct CellSize {
  int cols = 0;
  int rows = 0;
};

// The largest area of cells that fits cols x rows and keeps the picture's aspect ratio, with
// cells twice as high as wide.
CellSize pictureCells(int pictureWidth, int pictureHeight, int cols, int rows);

// The terminal output of the picture's pixels (palette indices in the standard VGA colours)
// fitted into cols x rows cells of cellWidth x cellHeight pixels: block symbols in 16 colours
// (one line per cell row, no final newline), or a sixel, kitty or iTerm2 image. Empty for an
// empty picture or area, or when the picture library cannot be loaded (the reason in error).
std::string encodePicture(const forms::IndexedPicture& picture, PictureMode mode, int cols,
                          int rows, int cellWidth = 10, int cellHeight = 20,
                          std::string* error = nullptr);

// A sixel image of the pixels with one colour register for each palette entry used, set to
// its exact VGA colour, and no dithering. The image is the picture scaled by a whole factor
// to the largest size within maxWidth x maxHeight pixels, or shrunk to fit it (each pixel then
// takes the most frequent colour other than black of the pixels it stands for).
std::string encodeSixel(const forms::IndexedPicture& picture, int maxWidth, int maxHeight,
                        std::string* error = nullptr);

// Terminal bytes of a cell picture with its top left cell at (top, left), counted from 0:
// each row placed by a cursor move, colours as SGR for a terminal of 16, 8 (bold for the
// bright ones) or no colours. Without utf8 every character outside ASCII becomes '?'.
std::string encodeCells(const forms::CellPicture& picture, int top, int left, int colours,
                        bool utf8);

struct PictureTerminal {
  PictureMode mode = PictureMode::Cells;
  bool utf8 = true;
  int colours = 16;  // 16, 8 or 0
  int cols = 80;
  int rows = 25;
};

// Clears the terminal, shows the picture centred, waits for one key (the whole key is read
// and discarded) and clears the terminal again for the caller to repaint. The caller has the
// terminal in raw mode (the session's). A pixel picture
// whose library cannot be loaded is shown in cells with a line saying why.
void showPictureUntilKey(const forms::IndexedPicture& picture, const PictureTerminal& terminal);

}  // namespace terminal
