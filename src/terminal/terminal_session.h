// The desktop front end on a real terminal: ncursesw paints; input is read from the terminal's
// bytes and decoded here; resize, suspend and shutdown are handled here.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "forms/host.h"
#include "terminal/input_router.h"
#include "terminal/key_decoder.h"
#include "terminal/picture_view.h"

namespace terminal {

// The terminal cannot be driven (unknown TERM, or no cursor addressing such as TERM=dumb).
class UnusableTerminal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How a cell's text-palette colours (0-15) are shown by a terminal with 16, 8 or no colours
// (colourMode 16, 8 or 0).
struct CellLook {
  int foreground = -1;  // terminal colour number, ANSI order; -1 without colours
  int background = -1;
  bool bold = false;     // 8 colours: the bright half of the palette is shown bold
  bool reverse = false;  // no colours: a highlight (a background other than the paper colours)
  bool operator==(const CellLook&) const = default;
};
CellLook cellLook(int colourMode, uint8_t fg, uint8_t bg);
// The curses colour pair the session sets up for a look's colours (0 without colours).
short colourPair(int colourMode, const CellLook& look);

// One curses session per process, on standard input and output. The constructor starts
// curses, turns on mouse reports and bracketed paste, and installs signal handlers that
// restore the terminal (fatal signals, SIGQUIT, suspend and continue, resize); the
// destructor ends it all. Throws UnusableTerminal before drawing anything when the terminal
// cannot be driven.
class TerminalSession : public forms::FrontEnd {
 public:
  TerminalSession();
  ~TerminalSession() override;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // The surface painted and fed with events; needed before refresh() or runUntil().
  void attach(forms::Surface& surface);

  // Attaches the surface and runs until it asks to quit.
  void run(forms::Surface& surface);

  void runUntil(const std::function<bool()>& done) override;
  void showPictureUntilKey(const forms::IndexedPicture& picture) override;
  void refresh() override;

  // Puts bytes back into the input as if the terminal had just sent them.
  void pushBackInput(std::string_view bytes);

 private:
  void loop(const std::function<bool()>& done);
  void paint();
  void waitForInput(int timeoutMs);
  void readBytes();
  void handleSignals();
  void applySize();
  void suspend();
  void reenter();
  void queue(std::vector<InputEvent> events);
  void setupColors();
  short pairFor(const CellLook& look);
  PictureMode pictureMode();

  forms::Surface* surface_ = nullptr;
  std::unique_ptr<InputRouter> router_;
  InputDecoder decoder_;
  std::deque<InputEvent> queue_;
  int64_t lastByteMs_ = 0;
  forms::Screen painted_;
  bool paintedValid_ = false;
  bool utf8_ = true;
  int colorMode_ = 0;           // 0 none, 8 or 16 colours
  std::bitset<257> pairReady_;  // the colour pairs told to curses so far
  int cursorState_ = -1;
  std::optional<PictureMode> pictureMode_;
};

}  // namespace terminal
