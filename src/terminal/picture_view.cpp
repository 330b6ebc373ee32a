/*
 * Turns a 16-colour picture into the escape sequences that show it, as a sixel, kitty or iTerm2
 * image or as text cells. pictureScreen runs the whole path: it tries pixelOutput for the pixel
 * modes and turns to cellOutput, with a message in the bottom row, when a reason for failure comes
 * back. For sixel and kitty, placePicture decides size and position, scaledPixels resamples and an
 * encoder builds the string. Nothing here writes to the terminal; results are returned as strings,
 * empty when there is nothing to show. pictureScreenEnd clears the picture away again, and
 * pictureInput says which events end it.
 */
#include "terminal/picture_view.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "forms/cp437.h"
#include "graphics/canvas.h"
#include "terminal/picture_libraries.h"

namespace terminal {
namespace {

// For 16-colour symbols: colours that chafa matches to the terminal colour of the same
// palette entry, so the picture uses the terminal's own red, blue, ... like the text screen
// (the VGA values would land on the bright neighbours).
constexpr std::array<uint32_t, 16> kSymbolPalette = {
    0x000000, 0x000070, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x555555, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// The product is formed in size_t so that large sides do not overflow int. Surplus pixels are
// accepted, missing ones are not, since the loops that follow index the whole width times height
// unchecked.
bool validPicture(const forms::IndexedPicture& picture) {
  return picture.width > 0 && picture.height > 0 &&
         picture.pixels.size() >= static_cast<size_t>(picture.width) * picture.height;
}

// Sequences for every pixel protocol, so an encoding never depends on the calling terminal.
ChafaTermInfo* referenceTermInfo(const ChafaLibrary& chafa) {
  // The shared default database is not released here, unlike the two infos taken from it.
  ChafaTermDb* db = chafa.term_db_get_default();
  // A fixed environment ended by a null pointer, in place of the process's own.
  gchar* env[] = {const_cast<gchar*>("TERM=xterm-256color"), nullptr};
  ChafaTermInfo* info = chafa.term_db_detect(db, env);
  ChafaTermInfo* fallback = chafa.term_db_get_fallback_info(db);
  // Fills in only the sequences that info lacks, so what was detected wins over the fallback.
  chafa.term_info_supplement(info, fallback);
  chafa.term_info_unref(fallback);
  // The caller owns this reference and has to release it with term_info_unref.
  return info;
}

// Needs a picture that passed validPicture. The pixels become opaque RGBA, chafa draws them on a
// canvas of cells.cols by cells.rows cells, and the printed result is copied out. Every mode but
// Symbols comes out as an iTerm2 image, so encodePicture must deal with the other modes before it
// calls this.
std::string encodeWithChafa(const ChafaLibrary& chafa, const forms::IndexedPicture& picture,
                            PictureMode mode, CellSize cells, int cellWidth, int cellHeight) {
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  std::vector<uint8_t> rgba(count * 4);
  for (size_t i = 0; i < count; ++i) {
    uint32_t rgb;
    if (mode == PictureMode::Symbols) {
      rgb = kSymbolPalette[picture.pixels[i] & 0x0F];
    } else {
      const graphics::Rgb& c = graphics::kVgaPalette[picture.pixels[i] & 0x0F];
      // Packed as 0xRRGGBB like the entries of kSymbolPalette, so the bytes can be taken apart in
      // one way for both modes.
      rgb = static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
    }
    rgba[i * 4 + 0] = static_cast<uint8_t>(rgb >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(rgb >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(rgb);
    rgba[i * 4 + 3] = 0xFF;
  }

  ChafaCanvasConfig* config = chafa.canvas_config_new();
  chafa.canvas_config_set_geometry(config, cells.cols, cells.rows);
  chafa.canvas_config_set_cell_geometry(config, cellWidth, cellHeight);
  // The picture already has exact palette colours; contrast stretching would brighten them.
  chafa.canvas_config_set_preprocessing_enabled(config, FALSE);
  ChafaSymbolMap* symbols = nullptr;
  if (mode == PictureMode::Symbols) {
    chafa.canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa.canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_INDEXED_16);
    // A new map holds no symbols. The tags limit the picture to block characters and blanks.
    symbols = chafa.symbol_map_new();
    chafa.symbol_map_add_by_tags(
        symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
    chafa.canvas_config_set_symbol_map(config, symbols);
  } else {
    chafa.canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_ITERM2);
    chafa.canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  }
  // The configuration has to be complete by now, because the canvas takes its settings when it is
  // created.
  ChafaCanvas* canvas = chafa.canvas_new(config);
  chafa.canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), picture.width,
                               picture.height, picture.width * 4);
  ChafaTermInfo* info = referenceTermInfo(chafa);
  GString* printed = chafa.canvas_print(canvas, info);
  // The length is passed so that the copy does not depend on a terminating zero. It must come
  // before string_free, where TRUE releases the text along with the struct.
  std::string out(printed->str, printed->len);
  chafa.string_free(printed, TRUE);
  chafa.term_info_unref(info);
  chafa.canvas_unref(canvas);
  if (symbols) chafa.symbol_map_unref(symbols);
  chafa.canvas_config_unref(config);
  return out;
}

// The picture at width x height: each pixel repeated at a whole multiple, or, shrunk, the
// pixels it stands for with a one-pixel line surviving (black only where nothing else is).
std::vector<uint8_t> scaledPixels(const forms::IndexedPicture& picture, int width, int height) {
  const int w = picture.width, h = picture.height;
  std::vector<uint8_t> out(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // Each output row covers source rows y0 up to but not including y1. Shrinking 5 rows to 2
    // gives rows 0-1 and 2-4, without gap or overlap. Enlarging 4 rows to 8, y = 2 gives y0 = 1
    // and an end of 3 * 4 / 8 = 1, an empty range that the max widens to one row. Columns work
    // alike, and 64-bit products keep large sizes from overflowing.
    const int y0 = static_cast<int>(static_cast<int64_t>(y) * h / height);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * h / height));
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(static_cast<int64_t>(x) * w / width);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * w / width));
      std::array<int, 16> seen{};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          ++seen[picture.pixels[static_cast<size_t>(sy) * w + sx] & 15];
      // Colour 0 wins only when the block holds nothing else: eight pixels of 0 and one of 15 give
      // 15. Among the other colours the most frequent wins, and a tie goes to the lower number
      // because the comparison is strict.
      int best = 0;
      for (int c = 1; c < 16; ++c)
        if (seen[c] > seen[best] || (best == 0 && seen[c] > 0)) best = c;
      out[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(best);
    }
  }
  return out;
}

// The scaled picture with padLeft x padTop black pixels before it.
std::vector<uint8_t> placedPixels(const forms::IndexedPicture& picture, const PicturePlacement& at,
                                  int& width, int& height) {
  const std::vector<uint8_t> scaled = scaledPixels(picture, at.width, at.height);
  // Cursor moves reach only whole cells, so the rest of the offset becomes part of the image: 640
  // pixels with a padLeft of 3 make it 643 wide. The caller gets this padded size back, because
  // the encoder needs it.
  width = at.width + at.padLeft;
  height = at.height + at.padTop;
  std::vector<uint8_t> out(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < at.height; ++y)
    std::copy_n(scaled.begin() + static_cast<ptrdiff_t>(y) * at.width, at.width,
                out.begin() + static_cast<ptrdiff_t>(y + at.padTop) * width + at.padLeft);
  return out;
}

// Three bytes make four digits. Bytes missing at the end count as zero, and their digits become
// equals signs: the single byte 0x4D gives 19, 16 and two fillers, that is TQ==.
std::string base64(const uint8_t* data, size_t size) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    const uint32_t n = static_cast<uint32_t>(data[i]) << 16 |
                       (i + 1 < size ? static_cast<uint32_t>(data[i + 1]) << 8 : 0) |
                       (i + 2 < size ? data[i + 2] : 0);
    out.push_back(kDigits[n >> 18 & 63]);
    out.push_back(kDigits[n >> 12 & 63]);
    out.push_back(i + 1 < size ? kDigits[n >> 6 & 63] : '=');
    out.push_back(i + 2 < size ? kDigits[n & 63] : '=');
  }
  return out;
}

// libsixel calls this with each piece of output. target is the string that sixelOfPixels gave to
// output_new, and it has to live until the output is released.
int appendOutput(char* data, int size, void* target) {
  static_cast<std::string*>(target)->append(data, static_cast<size_t>(size));
  return size;
}

// The leading 0 in each sequence resets what came before, so bold does not leak into the next
// colour. With fewer than 8 colours the result is empty and the text stays plain.
std::string colourSequence(uint8_t fg, uint8_t bg, int colours) {
  const int f = kTerminalColour[fg & 15], b = kTerminalColour[bg & 15];
  if (colours >= 16) {
    // Terminal colours 8 to 15 have codes of their own: 12 becomes 94 as foreground and 104 as
    // background.
    return "\033[0;" + std::to_string(f < 8 ? 30 + f : 90 + f - 8) + ";" +
           std::to_string(b < 8 ? 40 + b : 100 + b - 8) + "m";
  }
  if (colours >= 8) {
    // With 8 colours bold stands for a bright foreground, so 12 becomes 1;34. A background has no
    // such substitute and loses its brightness: 12 becomes 44.
    return std::string(f >= 8 ? "\033[0;1;" : "\033[0;") + std::to_string(30 + (f & 7)) + ";" +
           std::to_string(40 + (b & 7)) + "m";
  }
  return {};
}

// Takes positions counted from 0, while the terminal counts from 1: row 0, column 0 gives 1;1.
std::string cursorTo(int row, int col) {
  return "\033[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

// The cell picture centred in the terminal, or the pixel picture as block symbols when it
// has no cell drawing.
std::string cellOutput(const forms::IndexedPicture& picture, const PictureTerminal& terminal,
                       std::string& message) {
  // Sized by the fixed graphics screen and not by the picture's own width and height, so a cell
  // drawing needs no pixels.
  const CellSize size =
      pictureCells(graphics::kWidth, graphics::kHeight, terminal.cols, terminal.rows);
  if (size.cols <= 0 || size.rows <= 0) return {};
  const int top = (terminal.rows - size.rows) / 2, left = (terminal.cols - size.cols) / 2;
  if (picture.cells) {
    return encodeCells(picture.cells(size.cols, size.rows, terminal.utf8), top, left,
                       terminal.colours, terminal.utf8);
  }
  // The block characters lie outside ASCII. This message replaces a reason that pixelOutput may
  // have left.
  if (!terminal.utf8) {
    message = "This picture cannot be shown in this terminal.";
    return {};
  }
  std::string out = cursorTo(top, left);
  std::string symbols =
      encodePicture(picture, PictureMode::Symbols, size.cols, size.rows, 10, 20, &message);
  // One line per row: each placed under the first.
  for (size_t i = 0, row = 0; i < symbols.size(); ++i) {
    // A line feed would not bring the cursor to column left, so it becomes a full move. With top =
    // 2 the first one leads to row 3.
    if (symbols[i] == '\n') {
      out += cursorTo(top + static_cast<int>(++row), left);
    } else {
      out.push_back(symbols[i]);
    }
  }
  return out;
}

}  // namespace

// Finds the largest cell area with the picture's aspect. 640x350 in 80x25 gives 80 * 350 / 1280 =
// 21 rows, so 80x21. In 80x20 those 21 rows do not fit, and 20 * 2 * 640 / 350 = 73 columns give
// 73x20. Callers treat a side of zero or less as no room.
CellSize pictureCells(int pictureWidth, int pictureHeight, int cols, int rows) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || cols <= 0 || rows <= 0) return {};
  const int64_t w = pictureWidth, h = pictureHeight;
  // rows = cols * h / (2 w) keeps the aspect with cells twice as high as wide.
  int64_t fitRows = cols * h / (2 * w);
  // A very flat picture would round down to no rows at all, hence at least one.
  if (fitRows <= rows) return {cols, static_cast<int>(std::max<int64_t>(fitRows, 1))};
  const int64_t fitCols = rows * 2 * w / h;
  return {static_cast<int>(std::clamp<int64_t>(fitCols, 1, cols)), rows};
}

namespace {

// Takes the pixels by value because it renumbers them in place. Each must be below 16, as it
// indexes registerOf directly; scaledPixels yields only such values and the padding is 0.
std::string sixelOfPixels(std::vector<uint8_t> pixels, int width, int height, std::string* error) {
  const SixelLibrary* sixel = sixelLibrary(error);
  if (sixel == nullptr) return {};
  // One register per colour used, in palette order.
  std::array<int, 16> registerOf{};
  // -1 marks a colour that does not occur. The 0 set below only means used, until the next loop
  // hands out the real numbers.
  registerOf.fill(-1);
  for (uint8_t p : pixels) registerOf[p] = 0;
  std::vector<unsigned char> palette;
  int registers = 0;
  for (int c = 0; c < 16; ++c) {
    if (registerOf[c] < 0) continue;
    // With colours 0, 4 and 15 in use the registers are 0, 1 and 2, and the palette has nine
    // bytes.
    registerOf[c] = registers++;
    palette.push_back(graphics::kVgaPalette[c].r);
    palette.push_back(graphics::kVgaPalette[c].g);
    palette.push_back(graphics::kVgaPalette[c].b);
  }
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(registerOf[p]);

  std::string out;
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  if (SIXEL_FAILED(sixel->output_new(&output, appendOutput, &out, nullptr))) return {};
  if (SIXEL_SUCCEEDED(sixel->dither_new(&dither, registers, nullptr))) {
    sixel->dither_set_palette(dither, palette.data());
    sixel->dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    sixel->dither_set_diffusion_type(dither, SIXEL_DIFFUSE_NONE);
    // Whatever was written before a failure is dropped, so no caller gets half an image.
    if (SIXEL_FAILED(sixel->encode(pixels.data(), width, height, 8, dither, output))) out.clear();
    sixel->dither_unref(dither);
  }
  sixel->output_unref(output);
  return out;
}

// Negative padding would make placedPixels copy rows to places before its buffer, and a size of
// zero leaves nothing to encode.
bool validPlacement(const forms::IndexedPicture& picture, const PicturePlacement& at) {
  return validPicture(picture) && at.width > 0 && at.height > 0 && at.padLeft >= 0 &&
         at.padTop >= 0;
}

}  // namespace

// Works in pixels and then splits the corner into a cell and a remainder. Take an area of 800x600,
// cells of 10x20, the bottom row free and a 640x350 picture: the room is 560 high, the scale 1,
// left 80 and top 125, which gives column 8, row 6, padLeft 0 and padTop 5.
PicturePlacement placePicture(int pictureWidth, int pictureHeight, const PictureGeometry& where) {
  PicturePlacement at;
  // A cell size of zero would otherwise divide by zero below.
  const int cellWidth = std::max(1, where.cellWidth), cellHeight = std::max(1, where.cellHeight);
  // The bottom row stays free by fitting the picture with one row less on either side.
  const int roomHeight = where.bottomRowFree ? where.areaHeight - 2 * cellHeight : where.areaHeight;
  int maxWidth = where.areaWidth, maxHeight = roomHeight;
  // A limit of zero or less means there is none.
  if (where.limitWidth > 0) maxWidth = std::min(maxWidth, where.limitWidth);
  if (where.limitHeight > 0) maxHeight = std::min(maxHeight, where.limitHeight);
  if (pictureWidth <= 0 || pictureHeight <= 0 || maxWidth <= 0 || maxHeight <= 0) return at;
  const int64_t w = pictureWidth, h = pictureHeight;
  // Whole multiples only, so that all pixels grow alike: 1500x800 for 640x350 gives min(2, 2) = 2,
  // hence 1280x700. A result of 0 means the picture has to shrink.
  at.scale = std::min(maxWidth / pictureWidth, maxHeight / pictureHeight);
  if (at.scale >= 1) {
    at.width = pictureWidth * at.scale;
    at.height = pictureHeight * at.scale;
  } else if (maxWidth * h <= maxHeight * w) {
    // The width is the tighter side. 640x350 in 500x400 compares 500 * 350 with 400 * 640 and
    // becomes 500 wide and 175000 / 640 = 273 high.
    at.width = maxWidth;
    at.height = static_cast<int>(std::max<int64_t>(1, maxWidth * h / w));
  } else {
    at.height = maxHeight;
    at.width = static_cast<int>(std::max<int64_t>(1, maxHeight * w / h));
  }
  at.left = std::max(0, (where.areaWidth - at.width) / 2);
  // Centred in the whole area, not in roomHeight, which is why that gave up two rows. With 600
  // pixels, rows of 20 and a picture 560 high, it runs from 20 to 580 and clears the last row.
  at.top = std::max(0, (where.areaHeight - at.height) / 2);
  at.col = at.left / cellWidth;
  at.row = at.top / cellHeight;
  at.padLeft = at.left - at.col * cellWidth;
  at.padTop = at.top - at.row * cellHeight;
  // Padding belongs to a sixel image and counts against its limit. When both do not fit, the
  // picture moves to the cell's edge instead of shrinking: at the limit of 1000 with a padLeft of
  // 5, left drops by 5 while col stays right.
  if (where.limitWidth > 0 && at.width + at.padLeft > where.limitWidth) {
    at.left -= at.padLeft;
    at.padLeft = 0;
  }
  if (where.limitHeight > 0 && at.height + at.padTop > where.limitHeight) {
    at.top -= at.padTop;
    at.padTop = 0;
  }
  return at;
}

std::string encodeSixel(const forms::IndexedPicture& picture, int maxWidth, int maxHeight,
                        std::string* error) {
  if (!validPicture(picture) || maxWidth <= 0 || maxHeight <= 0) return {};
  // Only the size matters here. Cells of one pixel leave no remainder, and the caller decides
  // where the image goes.
  PicturePlacement at = placePicture(picture.width, picture.height,
                                     PictureGeometry{maxWidth, maxHeight, 1, 1, 0, 0, false});
  at.padLeft = at.padTop = 0;
  return encodeSixel(picture, at, error);
}

std::string encodeSixel(const forms::IndexedPicture& picture, const PicturePlacement& placement,
                        std::string* error) {
  if (!validPlacement(picture, placement)) return {};
  int width = 0, height = 0;
  std::vector<uint8_t> pixels = placedPixels(picture, placement, width, height);
  return sixelOfPixels(std::move(pixels), width, height, error);
}

// Builds the sequences without a library, so it has no error to report. Unlike sixel, the padding
// is not drawn into the pixels but sent as numbers.
std::string encodeKitty(const forms::IndexedPicture& picture, const PicturePlacement& placement) {
  if (!validPlacement(picture, placement)) return {};
  const std::vector<uint8_t> pixels = scaledPixels(picture, placement.width, placement.height);
  std::vector<uint8_t> rgb;
  rgb.reserve(pixels.size() * 3);
  for (uint8_t p : pixels) {
    const graphics::Rgb& c = graphics::kVgaPalette[p & 15];
    rgb.insert(rgb.end(), {c.r, c.g, c.b});
  }
  const std::string data = base64(rgb.data(), rgb.size());
  // The protocol takes at most 4096 bytes of data per escape sequence.
  constexpr size_t kChunk = 4096;
  std::string out;
  out.reserve(data.size() + data.size() / kChunk * 16 + 64);
  for (size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    out += "\033_G";
    if (at == 0) {
      // a=T sends and shows the image at once, f=24 means three bytes per pixel, and X and Y shift
      // it within its first cell. C=1 leaves the cursor where it is, and q=2 stops replies, which
      // would arrive as input.
      out += "a=T,f=24,s=" + std::to_string(placement.width) +
             ",v=" + std::to_string(placement.height) + ",X=" + std::to_string(placement.padLeft) +
             ",Y=" + std::to_string(placement.padTop) + ",C=1,q=2,";
    }
    // m=1 says that more follows. 10000 digits go out as 4096, 4096 and 1808, with m=0 on the
    // last. As 4096 is a multiple of four, no base64 group is split.
    out += at + kChunk < data.size() ? "m=1;" : "m=0;";
    out.append(data, at, kChunk);
    out += "\033\\";
    if (data.empty()) break;
  }
  return out;
}

// Fits the picture into cols by rows cells and encodes it without a position, so the caller moves
// the cursor.
std::string encodePicture(const forms::IndexedPicture& picture, PictureMode mode, int cols,
                          int rows, int cellWidth, int cellHeight, std::string* error) {
  if (!validPicture(picture) || cellWidth <= 0 || cellHeight <= 0) return {};
  const CellSize cells = pictureCells(picture.width, picture.height, cols, rows);
  if (cells.cols <= 0 || cells.rows <= 0) return {};
  // This mode has no encoding from pixels; its drawing goes through encodeCells.
  if (mode == PictureMode::Cells) return {};
  if (mode == PictureMode::Sixel)
    return encodeSixel(picture, cells.cols * cellWidth, cells.rows * cellHeight, error);
  if (mode == PictureMode::Kitty) {
    // The cell area serves as a box in pixels, in which the picture is fitted again: 80x21 cells
    // of 10x20 make 800x420, and 640x350 stays at scale 1.
    PicturePlacement at =
        placePicture(picture.width, picture.height,
                     PictureGeometry{cells.cols * cellWidth, cells.rows * cellHeight, 1, 1});
    at.padLeft = at.padTop = 0;
    return encodeKitty(picture, at);
  }
  const ChafaLibrary* chafa = chafaLibrary(error);
  if (chafa == nullptr) return {};
  return encodeWithChafa(*chafa, picture, mode, cells, cellWidth, cellHeight);
}

// Starts each row with a cursor move, so no line feeds are needed, and sends colours only where
// they change. A picture with fewer cells than its size claims gives an empty string.
std::string encodeCells(const forms::CellPicture& picture, int top, int left, int colours,
                        bool utf8) {
  std::string out;
  if (picture.cols <= 0 || picture.rows <= 0 ||
      picture.cells.size() < static_cast<size_t>(picture.cols) * picture.rows)
    return out;
  out.reserve(static_cast<size_t>(picture.cols) * picture.rows * (utf8 ? 4 : 2));
  for (int r = 0; r < picture.rows; ++r) {
    out += cursorTo(top + r, left);
    // No colour equals -1, so the first cell of each row always triggers a colour sequence.
    int fg = -1, bg = -1;
    for (int c = 0; c < picture.cols; ++c) {
      const forms::PictureCell& cell = picture.at(r, c);
      // A blank needs only its background.
      const bool blank = cell.ch == U' ';
      if ((cell.bg & 15) != bg || (!blank && (cell.fg & 15) != fg)) {
        // A blank keeps the current foreground, which saves a sequence when the same text colour
        // follows. At the start of a row there is none yet, and light grey stands in.
        fg = blank && fg >= 0 ? fg : blank ? forms::kLightGrey : (cell.fg & 15);
        bg = cell.bg & 15;
        out += colourSequence(static_cast<uint8_t>(fg), static_cast<uint8_t>(bg), colours);
      }
      // Control characters, those from 0x80 to 0x9F included, would act on the terminal instead of
      // filling a cell. The question mark put in their place keeps later columns aligned.
      const bool printable = cell.ch >= 0x20 && cell.ch != 0x7F && (cell.ch < 0x80 || utf8) &&
                             !(cell.ch >= 0x80 && cell.ch < 0xA0) && cell.ch <= 0x10FFFF;
      if (printable) {
        forms::cp437::appendUtf8(out, cell.ch);
      } else {
        out.push_back('?');
      }
    }
  }
  if (colours > 0) out += "\033[0m";
  return out;
}

namespace {

// The pixel image placed in the terminal, with the cursor move that starts it; empty when the
// mode has none or its library is missing (the reason in message).
std::string pixelOutput(const forms::IndexedPicture& picture, const PictureTerminal& terminal,
                        std::string& message) {
  const int cols = terminal.cols, rows = terminal.rows;
  std::string image;
  if (terminal.mode == PictureMode::Iterm2) {
    // The terminal fits the image to the cells itself: centred by cells.
    const CellSize size = pictureCells(picture.width, picture.height, cols, std::max(1, rows - 1));
    // encodePicture works out the same cell size again from the same arguments. They must stay
    // equal to those above, or the image is no longer centred.
    image = encodePicture(picture, terminal.mode, cols, std::max(1, rows - 1), terminal.cellWidth,
                          terminal.cellHeight, &message);
    if (image.empty()) return {};
    return cursorTo(std::max(0, (rows - 1 - size.rows) / 2), std::max(0, (cols - size.cols) / 2)) +
           image;
  }
  const bool sixel = terminal.mode == PictureMode::Sixel;
  // The limits and the free bottom row apply to sixel alone, since a sixel reaching the last row
  // can scroll the screen.
  const PictureGeometry where{cols * terminal.cellWidth,
                              rows * terminal.cellHeight,
                              terminal.cellWidth,
                              terminal.cellHeight,
                              sixel ? terminal.limitWidth : 0,
                              sixel ? terminal.limitHeight : 0,
                              sixel};
  const PicturePlacement at = placePicture(picture.width, picture.height, where);
  image = sixel ? encodeSixel(picture, at, &message) : encodeKitty(picture, at);
  if (image.empty()) return {};
  // The cursor covers the whole cells of the position; the remainder is already in the image.
  return cursorTo(at.row, at.col) + image;
}

}  // namespace

std::string pictureScreen(const forms::IndexedPicture& picture, const PictureTerminal& terminal) {
  std::string message;
  std::string image;
  // Goes in front of the new image, so that a redraw does not leave the previous one on the screen
  // as well.
  if (terminal.mode == PictureMode::Kitty) image = "\033_Ga=d,q=2\033\\";  // an earlier one
  const bool pixels = terminal.mode != PictureMode::Cells && terminal.mode != PictureMode::Symbols;
  if (pixels) {
    image += pixelOutput(picture, terminal, message);
    if (!message.empty()) message = "Picture shown in characters: " + message + ".";
  }
  // Black all over, the margins too (the terminal clears in the current background).
  std::string out =
      terminal.colours > 0 ? "\033[0;40m\033[2J\033[H\033[?25l" : "\033[0m\033[2J\033[H\033[?25l";
  // The message decides, not the image, which for kitty already holds the delete sequence.
  if (pixels && message.empty()) {
    out += image;
  } else {
    out += cellOutput(picture, terminal, message);
  }
  if (!message.empty()) {
    // ASCII only, whatever the locale.
    for (char& c : message)
      if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20) c = '?';
    // The text is ASCII by now, so bytes equal columns, and the cut at the terminal's width keeps
    // it from wrapping in the last row. The max keeps a negative width from becoming a huge count.
    out += "\033[0m" + cursorTo(terminal.rows - 1, 0) +
           message.substr(0, static_cast<size_t>(std::max(0, terminal.cols)));
  }
  out += "\033[0m";
  return out;
}

// Colours are reset before clearing, because the clear may use the current background. The cursor
// that pictureScreen hid is shown again.
std::string pictureScreenEnd(PictureMode mode) {
  std::string out = "\033[0m\033[2J\033[?25h";
  if (mode == PictureMode::Kitty) out += "\033_Ga=d,q=2\033\\";  // kitty keeps images until deleted
  return out;
}

// Suspends only when Ctrl is the sole modifier: the equality makes Ctrl+Shift+Z end the picture
// like any other key. Mouse events other than presses and double clicks are ignored, so letting go
// of a button does not close it.
PictureInput pictureInput(const InputEvent& event) {
  if (const auto* key = std::get_if<forms::KeyEvent>(&event))
    return key->keyCode == 'Z' && key->shift == forms::kCtrlBit ? PictureInput::Suspend
                                                                : PictureInput::End;
  if (const auto* mouse = std::get_if<forms::MouseEvent>(&event))
    return mouse->kind == forms::MouseEvent::Kind::Press ||
                   mouse->kind == forms::MouseEvent::Kind::DoubleClick
               ? PictureInput::End
               : PictureInput::Ignore;
  return PictureInput::End;  // a paste is typing
}

}  // namespace terminal
