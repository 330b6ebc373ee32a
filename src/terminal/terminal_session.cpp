#define NCURSES_NOMACROS
#include "terminal/terminal_session.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "forms/cp437.h"
#include "terminal/picture_detection.h"
#include "terminal/picture_view.h"

namespace terminal {
namespace {

const auto& kPalette = kTerminalColour;

// The accented letters and Greek of code page 437: under a plain ASCII terminal they would pass
// for other letters, so they show as '?' like every other character ASCII lacks.
bool isCp437Letter(uint8_t byte) {
  return (byte >= 0x80 && byte <= 0xA7) || (byte >= 0xE0 && byte <= 0xEF);
}

// What a cell shows. A UTF-8 terminal gets the character itself, or the replacement mark for
// control characters and for characters that do not take exactly one column (the screen is a
// grid). Otherwise the toolkit's frames, blocks and arrows are drawn in ASCII and any other
// character ASCII lacks shows as '?'.
wchar_t shownChar(char32_t ch, bool utf8) {
  if (ch == 0) return L' ';
  if (ch >= 0x20 && ch < 0x7F) return static_cast<wchar_t>(ch);
  if (utf8) {
    const bool control = ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
    if (!control && ::wcwidth(static_cast<wchar_t>(ch)) == 1) return static_cast<wchar_t>(ch);
    static const bool markFits = ::wcwidth(static_cast<wchar_t>(forms::cp437::kReplacement)) == 1;
    return markFits ? static_cast<wchar_t>(forms::cp437::kReplacement) : L'?';
  }
  const auto byte = forms::cp437::fromUnicode(ch);
  if (!byte || isCp437Letter(*byte)) return L'?';
  return static_cast<wchar_t>(forms::cp437::asciiFallback(*byte));
}
constexpr int kInputTimeoutMs = 200;
// How long the rest of a key sequence may take after its ESC (as curses' ESCDELAY).
constexpr int kEscapeDelayMs = 30;
// A paste whose end marker has not come after this long without a byte is taken as it is.
constexpr int kPasteIdleMs = 1000;

// Mouse reports (press and release, SGR coordinates) and bracketed paste.
constexpr std::string_view kModesOn = "\033[?1000h\033[?1006h\033[?2004h";
constexpr std::string_view kModesOff = "\033[?2004l\033[?1006l\033[?1003l\033[?1002l\033[?1000l";

// What the signal handlers need, prepared beforehand: they may only call async-signal-safe
// functions, so they write these bytes and restore the saved termios instead of calling
// endwin.
char gRestore[512];
size_t gRestoreLength = 0;
termios gSavedTermios{};
bool gHaveTermios = false;
volatile sig_atomic_t gActive = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gContinued = 0;
int gWakePipe[2] = {-1, -1};  // the handlers wake poll() through it

const int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void writeRestore() {
  if (gRestoreLength > 0) writeAll(STDOUT_FILENO, std::string_view(gRestore, gRestoreLength));
  if (gHaveTermios) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
}

void wake() {
  const int saved = errno;
  if (gWakePipe[1] >= 0) {
    ssize_t ignored = write(gWakePipe[1], "x", 1);
    (void)ignored;
  }
  errno = saved;
}

void onFatalSignal(int sig) {
  if (gActive) {
    gActive = 0;
    writeRestore();
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);  // delivered with the default action once the handler returns
}

void install(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
}

// A stop from outside (kill -TSTP): restore the terminal, stop, and on continuing let the
// event loop take the terminal back.
void onStopSignal(int) {
  const int saved = errno;
  if (gActive) writeRestore();
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  std::raise(SIGTSTP);  // stops here until SIGCONT
  install(SIGTSTP, onStopSignal);
  errno = saved;
}

void onContinue(int) {
  gContinued = 1;
  wake();
}

void onResize(int) {
  gResized = 1;
  wake();
}

void endIfActive() {
  if (gActive) {
    gActive = 0;
    writeAll(STDOUT_FILENO, kModesOff);
    endwin();
  }
}

std::string capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

void prepareRestore() {
  std::string out(kModesOff);
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) out += capability(name);
  gRestoreLength = std::min(out.size(), sizeof gRestore);
  std::memcpy(gRestore, out.data(), gRestoreLength);
}

// Refuses, before anything is drawn, a terminal curses cannot drive.
std::string checkedTerminalType() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0')
    throw UnusableTerminal("TERM is not set; a full-screen terminal is needed");
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK)
    throw UnusableTerminal(std::string("unknown terminal type '") + term + "'");
  const bool addressable = !capability("cup").empty();
  del_curterm(cur_term);
  if (!addressable)
    throw UnusableTerminal(std::string("terminal type '") + term +
                           "' cannot place the cursor; a full-screen terminal is needed");
  return term;
}

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void drainWakePipe() {
  char buffer[64];
  while (read(gWakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

TerminalSession::TerminalSession() {
  // Only the character set is taken from the environment (curses writes UTF-8 by it); numbers,
  // messages and sorting stay those of the "C" locale, and the other locale files stay unread.
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const std::string term = checkedTerminalType();
  gHaveTermios = tcgetattr(STDIN_FILENO, &gSavedTermios) == 0;
  if (newterm(term.c_str(), stdout, stdin) == nullptr)
    throw UnusableTerminal("cannot start the terminal '" + term + "'");
  raw();
  noecho();
  nonl();
  meta(stdscr, TRUE);
  typeahead(-1);  // input is read here, never by curses
  setupColors();
  prepareRestore();
  if (gWakePipe[0] < 0 && pipe2(gWakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
    gWakePipe[0] = gWakePipe[1] = -1;
  gActive = 1;
  static bool exitHookInstalled = false;
  if (!exitHookInstalled) {
    std::atexit(endIfActive);
    exitHookInstalled = true;
  }
  // After newterm, so these replace the handlers curses installs for itself.
  for (int sig : kFatalSignals) install(sig, onFatalSignal);
  install(SIGTSTP, onStopSignal);
  install(SIGCONT, onContinue);
  install(SIGWINCH, onResize);
  writeAll(STDOUT_FILENO, kModesOn);
}

TerminalSession::~TerminalSession() {
  for (int sig : kFatalSignals) std::signal(sig, SIG_DFL);
  for (int sig : {SIGTSTP, SIGCONT, SIGWINCH}) std::signal(sig, SIG_DFL);
  endIfActive();
}

void TerminalSession::attach(forms::Surface& surface) {
  surface_ = &surface;
  router_ = std::make_unique<InputRouter>(surface);
}

CellLook cellLook(int colourMode, uint8_t fg, uint8_t bg) {
  fg &= 15;
  bg &= 15;
  CellLook look;
  if (colourMode == 16) {
    look.foreground = kPalette[fg];
    look.background = kPalette[bg];
  } else if (colourMode == 8) {
    look.foreground = kPalette[fg & 7];
    look.background = kPalette[bg & 7];
    look.bold = fg >= 8;
  } else {
    // The paper colours of windows, boxes and the desktop stay plain text; the dark
    // backgrounds are what the toolkit highlights with (selection, menu bar, title bar).
    look.reverse = bg != forms::kLightGrey && bg != forms::kWhite && bg != forms::kCyan;
  }
  return look;
}

short colourPair(int colourMode, const CellLook& look) {
  if (colourMode == 16) return static_cast<short>(1 + look.foreground * 16 + look.background);
  if (colourMode == 8) return static_cast<short>(look.foreground * 8 + look.background);
  return 0;
}

// The pairs are told to curses when first painted (pairFor): a screen uses a few of them, and
// each one costs curses a search-tree insertion.
void TerminalSession::setupColors() {
  if (!has_colors()) return;
  start_color();
  use_default_colors();
  if (COLORS >= 16 && COLOR_PAIRS >= 257) {
    colorMode_ = 16;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    // Terminals such as "tmux" have exactly 64 pairs: pair 0 becomes black on black.
    colorMode_ = 8;
    assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  }
}

short TerminalSession::pairFor(const CellLook& look) {
  const short pair = colourPair(colorMode_, look);
  if (pair > 0 && !pairReady_[static_cast<size_t>(pair)]) {
    init_pair(pair, static_cast<short>(look.foreground), static_cast<short>(look.background));
    pairReady_.set(static_cast<size_t>(pair));
  }
  return pair;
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

// Asks the terminal once per run, at the first picture. Keys typed meanwhile go back into the
// session's own input, in order.
PictureMode TerminalSession::pictureMode() {
  if (pictureMode_) return *pictureMode_;
  TerminalAnswers answers;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    ::refresh();  // nothing of curses' own output may follow the queries
    FdQueryChannel tty(STDIN_FILENO, STDOUT_FILENO,
                       [this](std::string_view bytes) { pushBackInput(bytes); });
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
  // Events are taken one at a time from the session's queue, so a nested loop (a modal box
  // opened by one key) gets the keys typed after it, in order.
  while (!done()) {
    if (queue_.empty()) {
      paint();
      waitForInput(kInputTimeoutMs);
      continue;
    }
    const InputEvent event = std::move(queue_.front());
    queue_.pop_front();
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    if (router_->route(event, screenOrigin(rows, cols), nowMs()) == InputRouter::Action::Suspend)
      suspend();
  }
  paint();
}

void TerminalSession::queue(std::vector<InputEvent> events) {
  for (auto& event : events) queue_.push_back(std::move(event));
}

void TerminalSession::waitForInput(int timeoutMs) {
  handleSignals();
  int64_t now = nowMs();
  int wait = timeoutMs;
  if (decoder_.inPaste())
    wait = static_cast<int>(std::max<int64_t>(0, lastByteMs_ + kPasteIdleMs - now));
  else if (decoder_.waiting())
    wait = static_cast<int>(std::max<int64_t>(0, lastByteMs_ + kEscapeDelayMs - now));
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
  const int ready = poll(fds, gWakePipe[0] >= 0 ? 2 : 1, wait);
  if (ready > 0) {
    if (fds[1].revents & POLLIN) drainWakePipe();
    if (fds[0].revents & POLLIN) {
      readBytes();
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      std::raise(SIGHUP);  // the terminal is gone
    }
  }
  handleSignals();
  now = nowMs();
  if (decoder_.inPaste() && now - lastByteMs_ >= kPasteIdleMs)
    queue(decoder_.finish());
  else if (decoder_.waiting() && now - lastByteMs_ >= kEscapeDelayMs)
    queue(decoder_.expire());
}

void TerminalSession::readBytes() {
  char buffer[4096];
  const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n > 0) {
    lastByteMs_ = nowMs();
    queue(decoder_.feed(std::string_view(buffer, static_cast<size_t>(n))));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    std::raise(SIGHUP);  // end of input: the terminal is gone
  }
}

void TerminalSession::pushBackInput(std::string_view bytes) {
  if (bytes.empty()) return;
  lastByteMs_ = nowMs();
  queue(decoder_.feed(bytes));
}

void TerminalSession::handleSignals() {
  if (gContinued) {
    // Stopped from outside: the handler restored the terminal; curses takes it back.
    gContinued = 0;
    endwin();
    reenter();
  }
  if (gResized) {
    gResized = 0;
    applySize();
  }
}

void TerminalSession::applySize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      is_term_resized(size.ws_row, size.ws_col))
    resizeterm(size.ws_row, size.ws_col);
  erase();
  paintedValid_ = false;
}

void TerminalSession::suspend() {
  writeAll(STDOUT_FILENO, kModesOff);
  endwin();
  gActive = 0;
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);  // stops here until the shell continues the editor
  install(SIGTSTP, onStopSignal);
  gActive = 1;
  gContinued = 0;
  reenter();
}

// Back from a stop, after endwin: modes on again, the size as it is now, everything redrawn.
void TerminalSession::reenter() {
  gActive = 1;
  writeAll(STDOUT_FILENO, kModesOn);
  applySize();
  clearok(curscr, TRUE);
  cursorState_ = -1;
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
      wchar_t text[2] = {shownChar(cell.ch, utf8_), L'\0'};
      const CellLook look = cellLook(colorMode_, cell.fg, cell.bg);
      const attr_t attributes =
          (look.bold ? A_BOLD : A_NORMAL) | (look.reverse ? A_REVERSE : A_NORMAL);
      cchar_t out;
      setcchar(&out, text, attributes, pairFor(look), nullptr);
      mvadd_wch(origin->row + r, origin->col + c, &out);
    }
  }
  painted_ = screen;
  paintedValid_ = true;
  int cursorRow = 0, cursorCol = 0;
  const bool show = surface_->cursor(cursorRow, cursorCol) && screen.contains(cursorRow, cursorCol);
  if (cursorState_ != (show ? 1 : 0)) curs_set(cursorState_ = show ? 1 : 0);
  if (show) move(origin->row + cursorRow, origin->col + cursorCol);
  ::refresh();
}

}  // namespace terminal
