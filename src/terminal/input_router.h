// Hands decoded terminal input to the surface: where the 80 x 25 screen stands, mouse cells
// relative to it, double clicks, and nothing at all while the terminal is too small.
#pragma once

#include <cstdint>
#include <optional>

#include "forms/host.h"
#include "terminal/key_decoder.h"

namespace terminal {

// Where the 80 x 25 screen stands in a terminal of the given size; nullopt when it is too small.
struct Origin {
  int row = 0;
  int col = 0;
};
std::optional<Origin> screenOrigin(int terminalRows, int terminalCols);

inline constexpr const char* kTooSmallMessage = "Terminal too small: 80 x 25 needed";

class InputRouter {
 public:
  // What the session has to do itself after routing an event.
  enum class Action { None, Suspend };

  explicit InputRouter(forms::Surface& surface) : surface_(&surface) {}

  // Delivers one event for a screen at origin (nullopt: the terminal is too small and the
  // event is dropped). Ctrl+Z is never delivered: it asks the session to suspend. Mouse
  // events outside the screen are dropped; a second press soon at the same cell is a double
  // click.
  Action route(const InputEvent& event, std::optional<Origin> origin, int64_t nowMs);

 private:
  forms::Surface* surface_;
  ClickTracker clicks_;
};

}  // namespace terminal
