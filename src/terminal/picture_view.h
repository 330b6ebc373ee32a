// A 16-colour picture on the terminal: where it goes and the bytes that show it.
#pragma once

#include <string>

#include "forms/host.h"
#include "terminal/key_decoder.h"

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

// Where a pixel image goes in the terminal's text area, all in pixels.
struct PictureGeometry {
  int areaWidth = 0, areaHeight = 0;  // the text area
  int cellWidth = 10, cellHeight = 20;
  int limitWidth = 0, limitHeight = 0;  // the largest image the terminal shows; 0: no limit
  // The image must end above the bottom row (a sixel moves the cursor below itself, and in
  // the bottom row that would scroll the screen).
  bool bottomRowFree = false;
};

struct PicturePlacement {
  int scale = 0;                // the whole multiple of the picture shown; 0 when shrunk
  int width = 0, height = 0;    // the image's pixels
  int left = 0, top = 0;        // its top left pixel in the text area
  int row = 0, col = 0;         // the cell where it is sent from
  int padLeft = 0, padTop = 0;  // left - col * cellWidth, top - row * cellHeight
};

// The largest whole multiple of the picture that fits the area and the limit (or, when not
// even its own size does, the picture shrunk to fit, keeping its aspect), centred in the area;
// the cell it starts in and how far into that cell. The offset into the cell is dropped where
// image and offset together would pass the limit. All zero for an empty picture or area.
PicturePlacement placePicture(int pictureWidth, int pictureHeight, const PictureGeometry& where);

// A sixel of the picture at the placement's size, with padLeft x padTop black pixels before
// it, so that sent from the placement's cell it stands at the placement's pixel.
std::string encodeSixel(const forms::IndexedPicture& picture, const PicturePlacement& placement,
                        std::string* error = nullptr);

// A kitty graphics image of the palette pixels at the placement's size (whole multiples
// scaled here, so the terminal shows them as they are), sent in chunks from the cursor's
// cell with the placement's offset into it, without moving the cursor or asking for an
// answer.
std::string encodeKitty(const forms::IndexedPicture& picture, const PicturePlacement& placement);

struct PictureTerminal {
  PictureMode mode = PictureMode::Cells;
  bool utf8 = true;
  int colours = 16;  // 16, 8 or 0
  int cols = 80;
  int rows = 25;
  int cellWidth = 10, cellHeight = 20;  // pixels of one cell
  int limitWidth = 0, limitHeight = 0;  // the largest sixel; 0: no limit
};

// The bytes that show the picture on a black screen, centred: a pixel image in the mode's
// protocol, else the cell picture. A pixel picture whose library cannot be loaded is shown in
// cells with a line saying why. Sent again whole after a resize or a stop.
std::string pictureScreen(const forms::IndexedPicture& picture, const PictureTerminal& terminal);

// The bytes that take the picture away again: a blank screen for the caller to repaint.
std::string pictureScreenEnd(PictureMode mode);

// What an input event does to a picture on the screen: a key, a paste or a mouse press ends
// it, Ctrl+Z suspends the editor with it, a release or the wheel does nothing.
enum class PictureInput { Ignore, End, Suspend };
PictureInput pictureInput(const InputEvent& event);

}  // namespace terminal
