// Hands decoded terminal input to the surface: where the 80 x 25 screen stands, mouse cells
// relative to it, double clicks, and nothing at all while the terminal is too small.
#pragma once

#include <cstdint>
#include <optional>

#include "forms/desktop.h"
#include "forms/host.h"
#include "terminal/key_decoder.h"

namespace terminal {

// Where the 80 x 25 screen stands in a terminal of the given size; nullopt when it is too small.
struct Origin {
  int row = 0;
  int col = 0;
};
std::optional<Origin> screenOrigin(int terminalRows, int terminalCols);

// What a terminal smaller than 80 x 25 shows: what is wrong, and how to go on or leave.
inline constexpr const char* kTooSmallQuitMessage =
    "Terminal too small: 80 x 25 needed. Make it larger, or press Ctrl+Q to quit.";
inline constexpr const char* kTooSmallUnsavedMessage =
    "Terminal too small: 80 x 25 needed. Make it larger to save the changes.";
inline constexpr const char* kTooSmallMessage =
    "Terminal too small: 80 x 25 needed. Make it larger to go on.";

class InputRouter {
 public:
  // What the session has to do itself after routing an event.
  enum class Action { None, Suspend };

  explicit InputRouter(forms::Surface& surface);

  // Delivers one event for a screen at origin (nullopt: the terminal is too small and the
  // event is dropped, but Ctrl+Q, which quits there when quitsWhileSmall()). Ctrl+Z is never
  // delivered: it asks the session to suspend. Mouse events outside the screen are dropped; a
  // second press soon at the same cell is a double click.
  Action route(const InputEvent& event, std::optional<Origin> origin, int64_t nowMs);

  // Whether Ctrl+Q may end the program while the screen does not fit: on a desktop with no
  // unsaved work and no box waiting for an answer, where no question is lost by it.
  bool quitsWhileSmall() const;
  // The text the too-small screen shows, saying whether Ctrl+Q quits.
  const char* tooSmallMessage() const;

 private:
  forms::Surface* surface_;
  forms::Desktop* desktop_;  // the surface when it is a desktop, else null
  ClickTracker clicks_;
};

}  // namespace terminal
