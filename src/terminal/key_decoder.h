// Turns terminal input (curses key codes or raw bytes) into the toolkit's key and mouse events.
// Pure: no terminal is needed, so tests and the fuzzer drive it directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "forms/keys.h"

namespace terminal {

using InputEvent = std::variant<forms::KeyEvent, forms::MouseEvent>;

// One value as get_wch returns it: a character (Unicode) or a function-key code.
struct CursesKey {
  bool function = false;
  int value = 0;
};

// Shift bits of a terminal modifier digit (2 Shift, 3 Alt, 4 Alt+Shift, 5 Ctrl, 6 Ctrl+Shift,
// 7 Ctrl+Alt, 8 all three); 0 for anything else.
int modifierBits(int digit);

// The event of one typed character (Unicode), or nothing when it gives no key: control
// characters become Enter, Tab, Backspace, Esc or Ctrl+letter; printable characters are
// converted to code page 437 and dropped when it lacks them.
std::optional<forms::KeyEvent> characterKey(char32_t ch);

// Curses function-key codes to events. The standard KEY_* codes are known from the start;
// the extended codes of modified keys differ between terminfo entries, so they are added at
// start-up from their keyname() text or, where terminfo lacks them, by an explicit entry.
class KeyDecoder {
 public:
  KeyDecoder();

  // Registers an extended key by its keyname() text such as "kUP5" or "kDN"; returns false
  // (and registers nothing) when the name is not a modified cursor or editing key.
  bool addNamedKey(int code, std::string_view name);
  void addKey(int code, forms::KeyEvent event);

  std::optional<forms::KeyEvent> functionKey(int code) const;

  // Decodes what one read returned; 27 followed by a key in the same read is Alt+that key,
  // a lone 27 is Esc.
  std::vector<forms::KeyEvent> decode(const std::vector<CursesKey>& burst) const;

 private:
  std::optional<forms::KeyEvent> single(const CursesKey& key) const;
  std::unordered_map<int, forms::KeyEvent> table_;
};

// Decodes raw terminal bytes: UTF-8 text, CSI and SS3 key sequences, X10 and SGR mouse
// reports. Mouse cells are 0-based terminal cells; every mouse report gives Press, Release
// or a wheel event (double clicks are told by ClickTracker). Malformed or unknown sequences
// are dropped.
std::vector<InputEvent> decodeBytes(std::string_view bytes);

// Tells a double click from two presses: the second press at the same cell within the
// interval. A third press starts over.
class ClickTracker {
 public:
  explicit ClickTracker(int64_t intervalMs = 400) : intervalMs_(intervalMs) {}
  forms::MouseEvent::Kind press(int row, int col, int64_t nowMs);

 private:
  int64_t intervalMs_;
  bool armed_ = false;
  int row_ = 0, col_ = 0;
  int64_t time_ = 0;
};

}  // namespace terminal
