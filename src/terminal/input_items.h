// The pieces InputDecoder is made of (key_decoder.cpp drives them). The decoder cuts its bytes
// into items, each one typed character, key sequence or mouse report; every piece here decodes
// the item at a position and says where it ends, or that the bytes end inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "forms/keys.h"
#include "terminal/key_decoder.h"

namespace terminal::detail {

inline constexpr char kEsc = '\x1b';

// The event one item gives; pastes are made whole by the driver. Plain values, cheap to pass
// along.
using ItemEvent = std::variant<forms::KeyEvent, forms::MouseEvent>;

// What decoding one item gives.
struct Step {
  bool cut = false;  // the bytes end inside the item: wait for more
  size_t end = 0;    // index after the item
  std::optional<ItemEvent> event;
  bool pasteStarts = false;
};

inline Step cutAt(size_t end) {
  return Step{true, end, std::nullopt, false};
}
inline Step done(size_t end, std::optional<ItemEvent> event = std::nullopt) {
  return Step{false, end, event, false};
}

inline forms::KeyEvent plainKey(int code, int shift = 0) {
  return forms::KeyEvent{code, shift, 0};
}

// A key with modifiers added; with Ctrl or Alt it types nothing.
inline forms::KeyEvent withMods(forms::KeyEvent event, int bits) {
  event.shift |= bits;
  if (event.shift & (forms::kCtrlBit | forms::kAltBit)) event.ch = 0;
  return event;
}

inline bool printableAscii(uint8_t byte) {
  return byte >= 0x20 && byte < 0x7F;
}

// typed_text.cpp: the key of a printable ASCII byte, the code page 437 byte of a typed or
// pasted character, and the item of one typed character at pos (Alt+it when alt).
forms::KeyEvent asciiKey(uint8_t byte);
std::optional<uint8_t> cp437Byte(char32_t ch);
Step typedAt(std::string_view s, size_t pos, bool alt);

// key_sequences.cpp: an item starting with ESC at pos: a key sequence, a mouse report, the
// start of a paste, Alt+key, or Esc. `final`: no more bytes will come for it.
Step escapeAt(std::string_view s, size_t pos, bool final, SequenceScan& scan);

// mouse_reports.cpp: the X10 report "ESC [ M" at pos, and the event of an SGR report
// ("ESC [ <" ... M or m) scanned complete.
Step x10MouseAt(std::string_view s, size_t pos, bool final);
std::optional<ItemEvent> sgrMouseEvent(const SequenceScan& csi);

}  // namespace terminal::detail
