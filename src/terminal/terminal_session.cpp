#include "terminal/terminal_session.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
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
#include <limits>
#include <string>
#include <variant>

#include "terminal/picture_detection.h"
#include "terminal/picture_view.h"

namespace terminal {
namespace {

// Mouse reports (press and release, SGR coordinates), bracketed paste, and xterm's "meta
// sends escape" (1036), so that Alt+key comes as ESC and the key even where xterm's own
// setting would set the eighth bit instead. What 1036 was is asked first (DECRQM), in the same
// write, so that the answer tells the state before; it comes with the input whenever it comes,
// and nothing waits for it.
constexpr std::string_view kModesOn = "\033[?1000h\033[?1006h\033[?2004h\033[?1036h";
constexpr std::string_view kAskMetaMode = "\033[?1036$p";
constexpr std::string_view kModesOff = "\033[?2004l\033[?1006l\033[?1003l\033[?1002l\033[?1000l";
constexpr int kMetaMode = 1036;

// What the signal handlers need, prepared beforehand: they may only call async-signal-safe
// functions, so they write these bytes and restore the saved termios.
char gRestore[512];
size_t gRestoreLength = 0;
termios gSavedTermios{};
bool gHaveTermios = false;
volatile sig_atomic_t gActive = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gContinued = 0;
int gWakePipe[2] = {-1, -1};  // the handlers wake poll() through it

// Every signal whose default action ends the process, with or without a core dump, but SIGKILL,
// which no handler sees; the real-time ones (SIGRTMIN..SIGRTMAX) come on top. Not here: those
// ignored by default (SIGCHLD, SIGURG, SIGWINCH), the stops and SIGCONT; of them the session
// handles SIGTSTP, SIGCONT and SIGWINCH itself.
const int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#if defined(SIGIO)
    SIGIO,  // SIGPOLL on Linux
#elif defined(SIGPOLL)
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};
// Those of them this session caught, to be set back to the default action on the way out.
bool gCaught[NSIG] = {};

// Writes all of bytes, also to a non-blocking terminal whose buffer is full: then it waits
// until the terminal takes more. False when the terminal is gone. Async-signal-safe.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      if (poll(&out, 1, -1) < 0 && errno != EINTR) return false;
      if (out.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
    } else if (n == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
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

// Only async-signal-safe calls: write, tcsetattr, signal, raise.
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

template <typename Each>
void forEachEndingSignal(Each each) {
  for (int sig : kEndingSignals) each(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) each(sig);
}

// The fatal-signal handler on every ending signal but those the process was started with set
// to be ignored (a parent's SIGPIPE, nohup's SIGHUP), which stay ignored. While it runs every
// other signal waits, so that the restore is written whole. Only the handlers change, never
// the signal mask: a signal held blocked (a file being written) finds the handler when let go.
void catchEndingSignals() {
  forEachEndingSignal([](int sig) {
    struct sigaction old {};
    if (sig <= 0 || sig >= NSIG || sigaction(sig, nullptr, &old) != 0) return;
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    gCaught[sig] = sigaction(sig, &action, nullptr) == 0;
  });
}

void releaseEndingSignals() {
  forEachEndingSignal([](int sig) {
    if (sig <= 0 || sig >= NSIG || !gCaught[sig]) return;
    std::signal(sig, SIG_DFL);
    gCaught[sig] = false;
  });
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
    writeRestore();
  }
}

// The terminal is gone: the session ends as by its hangup. When SIGHUP was left ignored
// (nohup) the session ends all the same, there being nothing left to read keys from, with the
// status a shell gives a hangup; while SIGHUP is held back it acts when the hold ends.
void terminalGone() {
  std::raise(SIGHUP);
  struct sigaction now {};
  if (sigaction(SIGHUP, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
      now.sa_handler == SIG_IGN) {
    endIfActive();
    _exit(128 + SIGHUP);
  }
}

// The restore leaves the cursor at the start of the bottom row, so that on a terminal without
// an alternate screen the shell's prompt comes below what the editor drew. Prepared again for
// each size; the signals that write it wait meanwhile.
void prepareRestore(const TerminalCodes& codes, int rows, std::string_view metaMode) {
  std::string out(kModesOff);
  out += metaMode;
  out += codes.plain;
  if (codes.moveTo && rows > 0) out += codes.moveTo(rows - 1, 0);
  out += codes.showCursor + codes.keypadOff + codes.leaveScreen;
  sigset_t all, saved;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &saved);
  gRestoreLength = std::min(out.size(), sizeof gRestore);
  std::memcpy(gRestore, out.data(), gRestoreLength);
  sigprocmask(SIG_SETMASK, &saved, nullptr);
}

// Refuses, before anything is drawn, a terminal that cannot be driven: the terminfo entry of
// TERM must exist and place the cursor.
TerminalCodes checkedTerminal() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0')
    throw UnusableTerminal("TERM is not set; a full-screen terminal is needed");
  if (!loadTerminfo(term, STDOUT_FILENO))
    throw UnusableTerminal(std::string("unknown terminal type '") + term + "'");
  TerminalCodes codes = terminfoCodes(std::getenv("COLORTERM"));
  if (!codes.moveTo || codes.moveTo(0, 0).empty())
    throw UnusableTerminal(std::string("terminal type '") + term +
                           "' cannot place the cursor; a full-screen terminal is needed");
  return codes;
}

// The terminal's size, 80 x 25 when it does not say.
void terminalSize(int& rows, int& cols) {
  winsize size{};
  rows = forms::kScreenRows;
  cols = forms::kScreenCols;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    cols = size.ws_col;
  }
}

void drainWakePipe() {
  char buffer[64];
  while (read(gWakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

std::string_view metaModeRestore(std::optional<int> reportedState) {
  if (!reportedState) return "\033[?1036l";
  if (*reportedState == 1) return "\033[?1036h";
  if (*reportedState == 2) return "\033[?1036l";
  return "";
}

TerminalSession::TerminalSession() {
  // Only the character set is taken from the environment (it says whether the terminal takes
  // UTF-8); numbers, messages and sorting stay those of the "C" locale, and the other locale
  // files stay unread.
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // Bytes from 0x80 up are eighth-bit meta keys where the characters are not UTF-8; how long the
  // rest of a key sequence may take after its ESC is ESCDELAY's, as in curses programs.
  input_ = InputQueue(utf8_, escapeDelayMs(std::getenv("ESCDELAY")));
  painter_ = std::make_unique<ScreenPainter>(checkedTerminal(), utf8_);
  gHaveTermios = tcgetattr(STDIN_FILENO, &gSavedTermios) == 0;
  prepareRestore(painter_->codes(), forms::kScreenRows, metaModeRestore(metaState_));
  if (gWakePipe[0] < 0 && pipe2(gWakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
    gWakePipe[0] = gWakePipe[1] = -1;
  static bool exitHookInstalled = false;
  if (!exitHookInstalled) {
    std::atexit(endIfActive);
    exitHookInstalled = true;
  }
  catchEndingSignals();
  install(SIGTSTP, onStopSignal);
  install(SIGCONT, onContinue);
  install(SIGWINCH, onResize);
  enterRawMode();
}

// Raw input without echo, output sent as it is (the painter places the cursor itself, never by
// a newline); then the alternate screen and the input modes.
void TerminalSession::enterRawMode() {
  if (gHaveTermios) {
    termios raw = gSavedTermios;
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | PARMRK | ISTRIP);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
  }
  gActive = 1;
  // The keypad and cursor keys in normal mode, as the decoder reads them: a program before may
  // have left them in application mode, and the editor never sets it.
  std::string out = painter_->codes().enterScreen + painter_->codes().keypadOff;
  if (!metaAsked_) out += kAskMetaMode;  // once: after a stop the state is the one put back
  metaAsked_ = true;
  out += kModesOn;
  writeAll(STDOUT_FILENO, out);
  applySize();
}

// The terminal is given back before the handlers go, so that a signal meanwhile cannot end the
// process with the terminal still in raw mode.
TerminalSession::~TerminalSession() {
  endIfActive();
  releaseEndingSignals();
  for (int sig : {SIGTSTP, SIGCONT, SIGWINCH}) std::signal(sig, SIG_DFL);
}

void TerminalSession::attach(forms::Surface& surface) {
  surface_ = &surface;
  router_ = std::make_unique<InputRouter>(surface);
}

void TerminalSession::run(forms::Surface& surface) {
  attach(surface);
  // Leaving the alternate screen throws a last frame away: none is painted.
  loop([&] { return surface.quitRequested(); }, false);
}

void TerminalSession::runUntil(const std::function<bool()>& done) {
  loop(done, true);
}

void TerminalSession::refresh() {
  paint();
}

// Asks the terminal once per run, at the first picture. Keys typed meanwhile go back into the
// session's own input, in order.
const TerminalAnswers& TerminalSession::pictureSupport() {
  if (pictureAnswers_) return *pictureAnswers_;
  const EnvironmentLookup env = [](const char* name) { return std::getenv(name); };
  TerminalAnswers answers;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    FdQueryChannel tty(STDIN_FILENO, STDOUT_FILENO,
                       [this](std::string_view bytes) { pushBackInput(bytes); });
    answers = askTerminal(tty, insideMultiplexer(env) ? kMultiplexerQueries : kPictureQueries);
  }
  pictureMode_ = choosePictureMode(answers, env);
  pictureAnswers_ = answers;
  return *pictureAnswers_;
}

// The terminal as the picture finds it now: the cell size as the terminal said, else as the
// kernel has it, else as the text area said at the start, else 10 x 20; a sixel no larger
// than the terminal's limit, or xterm's 1000 x 1000 when it did not say.
PictureTerminal TerminalSession::pictureTerminal() {
  const TerminalAnswers& answers = pictureSupport();
  PictureTerminal how{pictureMode_, utf8_, painter_->colourMode(), painter_->cols(),
                      painter_->rows()};
  winsize ws{};
  if (answers.cellWidth > 0 && answers.cellHeight > 0) {
    how.cellWidth = answers.cellWidth;
    how.cellHeight = answers.cellHeight;
  } else if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0 &&
             ws.ws_col > 0 && ws.ws_row > 0) {
    how.cellWidth = std::max(1, ws.ws_xpixel / ws.ws_col);
    how.cellHeight = std::max(1, ws.ws_ypixel / ws.ws_row);
  } else if (answers.areaWidth > 0 && answers.areaHeight > 0) {
    how.cellWidth = std::max(1, answers.areaWidth / how.cols);
    how.cellHeight = std::max(1, answers.areaHeight / how.rows);
  }
  const bool limited = answers.graphicsWidth > 0 && answers.graphicsHeight > 0;
  how.limitWidth = limited ? answers.graphicsWidth : 1000;
  how.limitHeight = limited ? answers.graphicsHeight : 1000;
  return how;
}

// The picture is shown inside the session's own loop: its bytes go out like a frame, the
// input comes through the decoder, and a resize or a stop sends it again. Mouse events that
// came before it was shown were meant for the text screen.
void TerminalSession::showPictureUntilKey(const forms::IndexedPicture& picture) {
  input_.dropMouse();
  pictureSupport();
  shownPicture_ = &picture;
  pictureStale_ = true;
  for (;;) {
    if (pictureStale_) {
      pictureStale_ = false;
      writeAll(STDOUT_FILENO, pictureScreen(picture, pictureTerminal()));
    }
    if (input_.empty()) {
      waitForInput();
      continue;
    }
    const InputEvent event = input_.pop();
    const PictureInput action = pictureInput(event);
    if (action == PictureInput::End) break;
    if (action == PictureInput::Suspend) suspend();
  }
  shownPicture_ = nullptr;
  writeAll(STDOUT_FILENO, pictureScreenEnd(pictureMode_));
  painter_->invalidate();
  paint();
}

void TerminalSession::loop(const std::function<bool()>& done, bool paintWhenDone) {
  if (surface_ == nullptr) return;
  // Events are taken one at a time from the session's queue, so a nested loop (a modal box
  // opened by one key) gets the keys typed after it, in order.
  while (!done()) {
    if (input_.empty()) {
      paint();
      waitForInput();
      continue;
    }
    const InputEvent event = input_.pop();
    const auto origin = screenOrigin(painter_->rows(), painter_->cols());
    if (router_->route(event, origin, nowMs()) == InputRouter::Action::Suspend) suspend();
  }
  if (paintWhenDone) paint();
}

void TerminalSession::waitForInput() {
  handleSignals();
  const int wait = input_.msUntilDue(nowMs(), surface_ ? surface_->nextChange() : std::nullopt);
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
  const int ready = poll(fds, gWakePipe[0] >= 0 ? 2 : 1, wait);
  if (ready > 0) {
    if (fds[1].revents & POLLIN) drainWakePipe();
    if (fds[0].revents & POLLIN) {
      readBytes();
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      terminalGone();
    }
  }
  handleSignals();
  input_.expireDue(nowMs());
}

void TerminalSession::readBytes() {
  char buffer[4096];
  const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n > 0) {
    input_.feed(std::string_view(buffer, static_cast<size_t>(n)), nowMs());
    noteAnswers();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    terminalGone();  // end of input
  }
}

void TerminalSession::pushBackInput(std::string_view bytes) {
  input_.feed(bytes, nowMs());
  noteAnswers();
}

void TerminalSession::noteAnswers() {
  const std::optional<int> meta = input_.modeState(kMetaMode);
  if (meta == metaState_) return;
  metaState_ = meta;
  prepareRestore(painter_->codes(), painter_->rows(), metaModeRestore(metaState_));
}

void TerminalSession::handleSignals() {
  if (gContinued) {
    // Stopped from outside: the handler restored the terminal; the session takes it back.
    gContinued = 0;
    reenter();
  }
  if (gResized) {
    gResized = 0;
    applySize();
  }
}

void TerminalSession::applySize() {
  int rows = 0, cols = 0;
  terminalSize(rows, cols);
  if (rows != painter_->rows())
    prepareRestore(painter_->codes(), rows, metaModeRestore(metaState_));
  painter_->setSize(rows, cols);
  painter_->invalidate();
  pictureStale_ = true;
}

void TerminalSession::suspend() {
  writeRestore();
  gActive = 0;
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);  // stops here until the shell continues the editor
  install(SIGTSTP, onStopSignal);
  gContinued = 0;
  reenter();
}

// Back from a stop: raw mode, the alternate screen and the modes again, the size as it is
// now, everything redrawn.
void TerminalSession::reenter() {
  enterRawMode();
  if (shownPicture_ == nullptr) paint();  // a picture is sent again by its own loop
}

void TerminalSession::paint() {
  if (surface_ == nullptr) return;
  const forms::Screen& screen = surface_->render();
  const auto origin = screenOrigin(painter_->rows(), painter_->cols());
  std::optional<CursorPlace> cursor;
  int cursorRow = 0, cursorCol = 0;
  if (surface_->cursor(cursorRow, cursorCol)) cursor = CursorPlace{cursorRow, cursorCol};
  const std::string bytes = origin ? painter_->frame(screen, origin->row, origin->col, cursor)
                                   : painter_->message(router_->tooSmallMessage());
  // What the painter takes as shown must be what the terminal got.
  if (!writeAll(STDOUT_FILENO, bytes)) painter_->invalidate();
}

}  // namespace terminal
