#define NCURSES_NOMACROS
#include "terminal/terminal_session.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "terminal/cp437.h"
#include "terminal/picture_detection.h"
#include "terminal/picture_view.h"

namespace terminal {
namespace {

const auto& kPalette = kTerminalColour;
constexpr int kInputTimeoutMs = 200;
constexpr int kFirstOwnKeyCode = 0x2000;  // above every code curses assigns itself

// What the signal handler needs, prepared beforehand: it may only call async-signal-safe
// functions, so it writes these bytes and restores the saved termios instead of calling endwin.
char gRestore[512];
size_t gRestoreLength = 0;
termios gSavedTermios{};
bool gHaveTermios = false;
volatile sig_atomic_t gActive = 0;

const int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

void restoreTerminalRaw() {
  if (!gActive) return;
  gActive = 0;
  if (gRestoreLength > 0) {
    ssize_t ignored = write(STDOUT_FILENO, gRestore, gRestoreLength);
    (void)ignored;
  }
  if (gHaveTermios) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
}

void onFatalSignal(int sig) {
  restoreTerminalRaw();
  std::signal(sig, SIG_DFL);
  std::raise(sig);  // delivered with the default action once the handler returns
}

void endIfActive() {
  if (gActive) {
    gActive = 0;
    endwin();
  }
}

void appendCapability(std::string& out, const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value != nullptr && value != reinterpret_cast<char*>(-1)) out += value;
}

void prepareRestore() {
  std::string out;
  out += "\033[?1006l\033[?1003l\033[?1002l\033[?1000l";  // mouse reports off
  appendCapability(out, "sgr0");
  appendCapability(out, "cnorm");
  appendCapability(out, "rmkx");
  appendCapability(out, "rmcup");
  gRestoreLength = std::min(out.size(), sizeof gRestore);
  std::memcpy(gRestore, out.data(), gRestoreLength);
}

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::optional<Origin> screenOrigin(int terminalRows, int terminalCols) {
  if (terminalRows < forms::kScreenRows || terminalCols < forms::kScreenCols) return std::nullopt;
  return Origin{(terminalRows - forms::kScreenRows) / 2, (terminalCols - forms::kScreenCols) / 2};
}

TerminalSession::TerminalSession() {
  std::setlocale(LC_ALL, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  gHaveTermios = tcgetattr(STDIN_FILENO, &gSavedTermios) == 0;
  if (initscr() == nullptr) throw std::runtime_error("cannot start the terminal");
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  mousemask(ALL_MOUSE_EVENTS, nullptr);
  mouseinterval(0);  // presses come at once; double clicks are told apart here
  setupColors();
  registerModifiedKeys();
  prepareRestore();
  gActive = 1;
  static bool exitHookInstalled = false;
  if (!exitHookInstalled) {
    std::atexit(endIfActive);
    exitHookInstalled = true;
  }
  for (int sig : kFatalSignals) {
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
  }
}

TerminalSession::~TerminalSession() {
  for (int sig : kFatalSignals) std::signal(sig, SIG_DFL);
  endIfActive();
}

void TerminalSession::setupColors() {
  if (!has_colors()) return;
  start_color();
  use_default_colors();
  if (COLORS >= 16 && COLOR_PAIRS >= 257) {
    colorMode_ = 16;
    for (int fg = 0; fg < 16; ++fg)
      for (int bg = 0; bg < 16; ++bg) init_pair(1 + fg * 16 + bg, kPalette[fg], kPalette[bg]);
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    // Terminals such as "tmux" have exactly 64 pairs: pair 0 becomes black on black.
    colorMode_ = 8;
    assume_default_colors(COLOR_BLACK, COLOR_BLACK);
    for (int fg = 0; fg < 8; ++fg)
      for (int bg = 0; bg < 8; ++bg)
        if (fg + bg > 0) init_pair(fg * 8 + bg, kPalette[fg], kPalette[bg]);
  }
}

void TerminalSession::registerModifiedKeys() {
  for (int code = KEY_MIN; code < KEY_MAX + 1024; ++code) {
    const char* name = keyname(code);
    if (name != nullptr) decoder_.addNamedKey(code, name);
  }
  // Where terminfo lacks the xterm sequences of modified cursor keys, teach them to curses.
  int nextCode = kFirstOwnKeyCode;
  const char finals[] = {'A', 'B', 'C', 'D', 'H', 'F'};
  const int keys[] = {forms::key::kUp,   forms::key::kDown, forms::key::kRight,
                      forms::key::kLeft, forms::key::kHome, forms::key::kEnd};
  for (int m = 2; m <= 8; ++m) {
    for (int i = 0; i < 6; ++i) {
      const std::string seq = "\033[1;" + std::to_string(m) + finals[i];
      const forms::KeyEvent event{keys[i], modifierBits(m), 0};
      const int code = key_defined(seq.c_str());
      if (code > 0) {
        if (!decoder_.functionKey(code)) decoder_.addKey(code, event);
      } else if (code == 0 && define_key(seq.c_str(), nextCode) == OK) {
        decoder_.addKey(nextCode++, event);
      }
    }
  }
  // Home and End as other terminals (tmux, rxvt, the Linux console) send them, whatever the
  // terminfo entry says.
  const struct {
    const char* seq;
    int key;
  } plain[] = {{"\033[1~", forms::key::kHome}, {"\033[4~", forms::key::kEnd},
               {"\033[7~", forms::key::kHome}, {"\033[8~", forms::key::kEnd},
               {"\033[H", forms::key::kHome},  {"\033[F", forms::key::kEnd},
               {"\033OH", forms::key::kHome},  {"\033OF", forms::key::kEnd}};
  for (const auto& p : plain) {
    if (key_defined(p.seq) == 0 && define_key(p.seq, nextCode) == OK) {
      decoder_.addKey(nextCode++, forms::KeyEvent{p.key, 0, 0});
    }
  }
}

int TerminalSession::attributesFor(uint8_t fg, uint8_t bg) const {
  if (colorMode_ == 8 && fg >= 8) return A_BOLD;
  if (colorMode_ == 0 && bg != forms::kBlack) return A_REVERSE;
  return A_NORMAL;
}

void TerminalSession::run(forms::Surface& surface) {
  attach(surface);
  loop([&] { return surface.quitRequested(); });
}

void TerminalSession::runUntil(const std::function<bool()>& done) {
  loop(done);
}

void TerminalSession::refresh() {
  paint();
}

// Asks the terminal once per run, at the first picture. The answers are read straight from the
// tty; keys typed meanwhile go back to curses' input.
PictureMode TerminalSession::pictureMode() {
  if (pictureMode_) return *pictureMode_;
  TerminalAnswers answers;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    ::refresh();  // nothing of curses' own output may follow the queries
    FdQueryChannel tty(STDIN_FILENO, STDOUT_FILENO, [](std::string_view bytes) {
      for (auto it = bytes.rbegin(); it != bytes.rend(); ++it)
        ungetch(static_cast<unsigned char>(*it));
    });
    answers = askTerminal(tty);
  }
  pictureMode_ = choosePictureMode(answers, [](const char* name) { return std::getenv(name); });
  return *pictureMode_;
}

void TerminalSession::showPictureUntilKey(const forms::IndexedPicture& picture) {
  const PictureTerminal how{pictureMode(), utf8_, colorMode_, COLS, LINES};
  terminal::showPictureUntilKey(picture, how);
  cursorState_ = -1;
  paintedValid_ = false;
  paint();
}

void TerminalSession::loop(const std::function<bool()>& done) {
  if (surface_ == nullptr) return;
  while (!done()) {
    paint();
    readAndDeliver();
  }
  paint();
}

void TerminalSession::paint() {
  if (surface_ == nullptr) return;
  const forms::Screen& screen = surface_->render();
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  const auto origin = screenOrigin(rows, cols);
  if (!origin) {
    erase();
    mvaddnstr(0, 0, kTooSmallMessage, cols);
    paintedValid_ = false;
    if (cursorState_ != 0) curs_set(cursorState_ = 0);
    ::refresh();
    return;
  }
  for (int r = 0; r < forms::kScreenRows; ++r) {
    for (int c = 0; c < forms::kScreenCols; ++c) {
      const forms::Cell& cell = screen.at(r, c);
      if (paintedValid_ && painted_.at(r, c) == cell) continue;
      wchar_t text[2] = {L' ', L'\0'};
      if (utf8_) {
        const char32_t glyph = cp437ToUnicode(cell.ch);
        text[0] = glyph == 0 ? L' ' : static_cast<wchar_t>(glyph);
      } else {
        text[0] = static_cast<wchar_t>(asciiFallback(cell.ch));
      }
      const uint8_t fg = cell.fg & 0x0F, bg = cell.bg & 0x0F;
      short pair = 0;
      if (colorMode_ == 16) pair = static_cast<short>(1 + fg * 16 + bg);
      if (colorMode_ == 8) pair = static_cast<short>((fg & 7) * 8 + (bg & 7));
      cchar_t out;
      setcchar(&out, text, static_cast<attr_t>(attributesFor(fg, bg)), pair, nullptr);
      mvadd_wch(origin->row + r, origin->col + c, &out);
    }
  }
  painted_ = screen;
  paintedValid_ = true;
  origin_ = *origin;
  int cursorRow = 0, cursorCol = 0;
  const bool show = surface_->cursor(cursorRow, cursorCol) && screen.contains(cursorRow, cursorCol);
  if (cursorState_ != (show ? 1 : 0)) curs_set(cursorState_ = show ? 1 : 0);
  if (show) move(origin->row + cursorRow, origin->col + cursorCol);
  ::refresh();
}

void TerminalSession::readAndDeliver() {
  timeout(kInputTimeoutMs);
  wint_t first = 0;
  const int result = get_wch(&first);
  if (result == ERR) return;
  std::vector<CursesKey> burst{{result == KEY_CODE_YES, static_cast<int>(first)}};
  bool mouseAfter = false;
  if (result == OK && first == 27) {
    // Alt+letter: the letter is already waiting; a lone Esc has nothing behind it.
    timeout(0);
    wint_t next = 0;
    const int nextResult = get_wch(&next);
    if (nextResult == KEY_CODE_YES && next == KEY_MOUSE) {
      mouseAfter = true;
    } else if (nextResult == KEY_CODE_YES && next == KEY_RESIZE) {
      erase();
      paintedValid_ = false;
    } else if (nextResult != ERR) {
      burst.push_back({nextResult == KEY_CODE_YES, static_cast<int>(next)});
    }
    timeout(kInputTimeoutMs);
  } else if (result == KEY_CODE_YES && first == KEY_RESIZE) {
    erase();
    paintedValid_ = false;
    return;
  } else if (result == KEY_CODE_YES && first == KEY_MOUSE) {
    handleMouse();
    return;
  }
  for (const auto& event : decoder_.decode(burst)) surface_->key(event);
  if (mouseAfter) handleMouse();
}

void TerminalSession::handleMouse() {
  MEVENT report{};
  if (getmouse(&report) != OK || !paintedValid_) return;
  const int row = report.y - origin_.row, col = report.x - origin_.col;
  if (row < 0 || row >= forms::kScreenRows || col < 0 || col >= forms::kScreenCols) return;
  auto deliver = [&](forms::MouseEvent::Kind kind) {
    surface_->mouse(forms::MouseEvent{kind, row, col});
  };
  // Reports that arrive together are merged by curses into clicks even without an interval.
  const mmask_t state = report.bstate;
  if (state & BUTTON1_DOUBLE_CLICKED) {
    deliver(forms::MouseEvent::Kind::DoubleClick);
  } else if (state & BUTTON1_TRIPLE_CLICKED) {
    deliver(forms::MouseEvent::Kind::Press);
  } else if (state & (BUTTON1_PRESSED | BUTTON1_CLICKED)) {
    deliver(clicks_.press(row, col, nowMs()));
  }
  if (state &
      (BUTTON1_RELEASED | BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON1_TRIPLE_CLICKED))
    deliver(forms::MouseEvent::Kind::Release);
  if (state & BUTTON4_PRESSED) deliver(forms::MouseEvent::Kind::WheelUp);
  if (state & BUTTON5_PRESSED) deliver(forms::MouseEvent::Kind::WheelDown);
}

}  // namespace terminal
