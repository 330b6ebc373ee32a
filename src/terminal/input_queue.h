// Decoded input waiting to be routed, and when bytes still pending in the decoder become
// events of their own: the part of a front end's loop that is the same on a terminal and in
// a browser.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "terminal/key_decoder.h"

namespace terminal {

// A paste whose end marker has not come after this long without a byte is taken as it is.
inline constexpr int kPasteIdleMs = 1000;

// Milliseconds on the steady clock, the time base of every deadline here.
int64_t nowMs();

class InputQueue {
 public:
  InputQueue() : InputQueue(true, kDefaultEscapeDelayMs) {}
  InputQueue(bool utf8, int escapeDelayMs) : decoder_(utf8), escapeDelayMs_(escapeDelayMs) {}

  // Bytes the terminal sent, read at nowMs.
  void feed(std::string_view bytes, int64_t nowMs);
  // Milliseconds from nowMs until something is due without input: the rest of a key sequence
  // or a paste given up on, or `change` (when the screen changes by itself); -1 when nothing is.
  int msUntilDue(int64_t nowMs, std::optional<std::chrono::steady_clock::time_point> change) const;
  // Turns what is due at nowMs into events: a lone ESC into Esc, a paste without its end.
  void expireDue(int64_t nowMs);

  bool empty() const { return events_.empty(); }
  InputEvent pop();
  // Drops the mouse events waiting (they were meant for a screen that is no longer shown).
  void dropMouse();
  // The state the terminal last reported for a DEC private mode, if it did.
  std::optional<int> modeState(int mode) const { return decoder_.modeState(mode); }

 private:
  void take(std::vector<InputEvent> events);

  InputDecoder decoder_;
  int escapeDelayMs_;
  int64_t lastByteMs_ = 0;
  std::deque<InputEvent> events_;
};

}  // namespace terminal
