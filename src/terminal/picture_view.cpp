#define NCURSES_NOMACROS
#include "terminal/picture_view.h"

#include <chafa.h>
#include <curses.h>
#include <poll.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace terminal {
namespace {

// The true colours, for pixel images.
constexpr std::array<uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// For 16-colour symbols: colours that chafa matches to the terminal colour of the same
// palette entry, so the picture uses the terminal's own red, blue, ... like the text screen
// (the VGA values would land on the bright neighbours).
constexpr std::array<uint32_t, 16> kTerminalPalette = {
    0x000000, 0x000070, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x555555, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// Sequences for every pixel protocol, so an encoding never depends on the calling terminal.
ChafaTermInfo* referenceTermInfo() {
  ChafaTermDb* db = chafa_term_db_get_default();
  gchar* env[] = {const_cast<gchar*>("TERM=xterm-256color"), nullptr};
  ChafaTermInfo* info = chafa_term_db_detect(db, env);
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(db);
  chafa_term_info_supplement(info, fallback);
  chafa_term_info_unref(fallback);
  return info;
}

std::string encodeWith(const forms::IndexedPicture& picture, PictureMode mode, int cols, int rows,
                       ChafaTermInfo* info) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() < static_cast<size_t>(picture.width) * picture.height)
    return {};
  const CellSize cells = pictureCells(picture.width, picture.height, cols, rows);
  if (cells.cols <= 0 || cells.rows <= 0) return {};

  const auto& palette = mode == PictureMode::Symbols ? kTerminalPalette : kVgaPalette;
  std::vector<uint8_t> rgba(static_cast<size_t>(picture.width) * picture.height * 4);
  for (size_t i = 0; i < static_cast<size_t>(picture.width) * picture.height; ++i) {
    const uint32_t rgb = palette[picture.pixels[i] & 0x0F];
    rgba[i * 4 + 0] = static_cast<uint8_t>(rgb >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(rgb >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(rgb);
    rgba[i * 4 + 3] = 0xFF;
  }

  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, cells.cols, cells.rows);
  chafa_canvas_config_set_cell_geometry(config, 10, 20);
  // The picture already has exact palette colours; contrast stretching would brighten them.
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  ChafaSymbolMap* symbols = nullptr;
  switch (mode) {
    case PictureMode::Symbols:
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
      chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_INDEXED_16);
      symbols = chafa_symbol_map_new();
      chafa_symbol_map_add_by_tags(
          symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
      chafa_canvas_config_set_symbol_map(config, symbols);
      break;
    case PictureMode::Sixel:
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
      chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
      break;
    case PictureMode::Kitty:
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_KITTY);
      chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
      break;
    case PictureMode::Iterm2:
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_ITERM2);
      chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
      break;
  }
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), picture.width,
                               picture.height, picture.width * 4);
  GString* printed = chafa_canvas_print(canvas, info);
  std::string out(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_canvas_unref(canvas);
  if (symbols) chafa_symbol_map_unref(symbols);
  chafa_canvas_config_unref(config);
  return out;
}

void writeAll(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

// Blocks for one key in raw mode and discards it with whatever follows at once (the rest of
// an escape sequence).
void waitForKey() {
  termios saved{};
  const bool haveTty = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (haveTty) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  char buffer[64];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0 || (n < 0 && errno != EINTR) || n == 0) break;
  }
  pollfd pending{STDIN_FILENO, POLLIN, 0};
  while (poll(&pending, 1, 30) > 0 && (pending.revents & POLLIN)) {
    if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
  }
  if (haveTty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

std::string capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

}  // namespace

CellSize pictureCells(int pictureWidth, int pictureHeight, int cols, int rows) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || cols <= 0 || rows <= 0) return {};
  const int64_t w = pictureWidth, h = pictureHeight;
  // rows = cols * h / (2 w) keeps the aspect with cells twice as high as wide.
  int64_t fitRows = cols * h / (2 * w);
  if (fitRows <= rows) return {cols, static_cast<int>(std::max<int64_t>(fitRows, 1))};
  const int64_t fitCols = rows * 2 * w / h;
  return {static_cast<int>(std::clamp<int64_t>(fitCols, 1, cols)), rows};
}

std::string encodePicture(const forms::IndexedPicture& picture, PictureMode mode, int cols,
                          int rows) {
  ChafaTermInfo* info = referenceTermInfo();
  std::string out = encodeWith(picture, mode, cols, rows, info);
  chafa_term_info_unref(info);
  return out;
}

PictureMode detectPictureMode() {
  // tmux drops pixel images unless passthrough is set up; blocks always work there.
  if (std::getenv("TMUX") != nullptr) return PictureMode::Symbols;
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environ);
  PictureMode mode = PictureMode::Symbols;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
    mode = PictureMode::Kitty;
  else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS))
    mode = PictureMode::Sixel;
  else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE))
    mode = PictureMode::Iterm2;
  chafa_term_info_unref(info);
  return mode;
}

void showPictureUntilKey(const forms::IndexedPicture& picture) {
  const PictureMode mode = detectPictureMode();
  const int cols = COLS, rows = LINES;
  const std::string enterScreen = capability("smcup");
  def_prog_mode();
  endwin();

  ChafaTermDb* db = chafa_term_db_get_default();
  ChafaTermInfo* info = chafa_term_db_detect(db, environ);
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(db);
  chafa_term_info_supplement(info, fallback);
  chafa_term_info_unref(fallback);
  // Pixel images keep one row free so the terminal does not scroll below them.
  const int pictureRows = mode == PictureMode::Symbols ? rows : std::max(1, rows - 1);
  std::string out = enterScreen + "\033[0m\033[2J\033[H\033[?25l";
  out += encodeWith(picture, mode, cols, pictureRows, info);
  out += "\033[0m";
  chafa_term_info_unref(info);
  writeAll(out);

  waitForKey();

  std::string back = "\033[0m\033[2J\033[?25h";
  if (mode == PictureMode::Kitty) back += "\033_Ga=d\033\\";  // kitty keeps images until deleted
  writeAll(back);
  reset_prog_mode();
  curs_set(1);  // the cursor is visible again; keep curses' idea of it right
  clearok(curscr, TRUE);
  refresh();
}

}  // namespace terminal
