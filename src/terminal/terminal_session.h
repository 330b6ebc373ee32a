// The desktop front end on a real terminal: the screen is painted with the terminal's own
// control sequences (from terminfo), input is read from its bytes and decoded here; resize,
// suspend and shutdown are handled here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "forms/host.h"
#include "terminal/input_queue.h"
#include "terminal/input_router.h"
#include "terminal/key_decoder.h"
#include "terminal/picture_detection.h"
#include "terminal/picture_view.h"
#include "terminal/screen_painter.h"

namespace terminal {

// What the session sends on leaving for xterm's "meta sends escape" (1036), which it turns on
// while it runs: the state the terminal reported at the start (DECRQM), put back; without an
// answer it is turned off again, as before; nothing where the terminal does not know the mode
// or cannot change it.
std::string_view metaModeRestore(std::optional<int> reportedState);

// The terminal cannot be driven (unknown TERM, or no cursor addressing such as TERM=dumb).
class UnusableTerminal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One session per process, on standard input and output. The constructor puts the terminal
// in raw mode on its alternate screen, turns on mouse reports and bracketed paste, and
// installs signal handlers that restore the terminal (fatal signals, SIGQUIT, suspend and
// continue, resize); the destructor ends it all. Throws UnusableTerminal before drawing
// anything when the terminal cannot be driven.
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
  // Routes events until done(); a modal box's loop paints what its end left.
  void loop(const std::function<bool()>& done, bool paintWhenDone);
  void paint();
  // Sleeps until input, a signal or the next deadline (none: no time limit), then reads.
  void waitForInput();
  void readBytes();
  void handleSignals();
  void applySize();
  void suspend();
  void reenter();
  void enterRawMode();
  // Takes note of the terminal's answers among the bytes just decoded.
  void noteAnswers();
  // What the terminal can show, asked of it at the first picture of the run.
  const TerminalAnswers& pictureSupport();
  PictureTerminal pictureTerminal();

  forms::Surface* surface_ = nullptr;
  std::unique_ptr<InputRouter> router_;
  InputQueue input_;  // its escape delay is ESCDELAY's, read at start
  bool utf8_ = true;
  std::unique_ptr<ScreenPainter> painter_;  // holds the terminal's codes too
  std::optional<TerminalAnswers> pictureAnswers_;
  PictureMode pictureMode_ = PictureMode::Cells;
  // The picture on the screen, if one is: a resize or a stop sends it again.
  const forms::IndexedPicture* shownPicture_ = nullptr;
  bool pictureStale_ = false;
  bool metaAsked_ = false;
  std::optional<int> metaState_;  // 1036 as the terminal reported it before the session set it
};

}  // namespace terminal
