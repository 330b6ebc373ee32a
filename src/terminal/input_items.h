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

// What an item's decoding goes by besides its bytes.
struct Reading {
  bool final = false;  // no more bytes will come for the item
  bool utf8 = true;    // the characters are UTF-8 (else bytes from 0x80 are meta keys and C1)
};

// The event one item gives; pastes are made whole by the driver, which keeps mode reports
// rather than passing them on. Plain values, cheap to pass along.
using ItemEvent = std::variant<forms::KeyEvent, forms::MouseEvent, ModeReport>;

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

// The C1 control that introduces a string in 8-bit form ("ESC P" is 0x90): DCS, SOS, OSC, PM,
// APC. Read so only where the characters are not UTF-8.
inline bool c1StringIntro(uint8_t byte) {
  return byte == 0x90 || byte == 0x98 || byte == 0x9D || byte == 0x9E || byte == 0x9F;
}

// typed_text.cpp: the key of a printable ASCII byte, the code page 437 byte of a typed or
// pasted character, the eighth-bit meta key of a byte from 0x80 up (Alt+the key of its low
// seven bits, nothing where that key is no key), and the item of one typed character at pos
// (Alt+it when alt); a byte no UTF-8 character holds is a meta key.
forms::KeyEvent asciiKey(uint8_t byte);
std::optional<uint8_t> cp437Byte(char32_t ch);
std::optional<ItemEvent> metaKey(uint8_t byte);
Step typedAt(std::string_view s, size_t pos, bool alt, Reading how);

// key_sequences.cpp: an item starting with ESC at pos: a key sequence, a mouse report, the
// start of a paste, a control string, Alt+key, or Esc.
Step escapeAt(std::string_view s, size_t pos, Reading how, SequenceScan& scan);

// control_strings.cpp: the control string whose introducer is at pos ("ESC ]", "ESC P",
// "ESC _", "ESC ^", "ESC X", or their C1 byte), dropped to its end: ST, BEL after OSC, the next
// ESC (not part of it), kSequenceLimit bytes, or the end of the bytes when they are final. An
// introducer with nothing after it is Alt+its key.
bool stringIntro(char byte);
Step stringAt(std::string_view s, size_t pos, Reading how, SequenceScan& scan);

// mouse_reports.cpp: the X10 report "ESC [ M" at pos, and the event of an SGR report
// ("ESC [ <" ... M or m) scanned complete.
Step x10MouseAt(std::string_view s, size_t pos, bool final);
std::optional<ItemEvent> sgrMouseEvent(const SequenceScan& csi);

// A fresh scan of the given kind from start (the parameter list keeps its memory).
void restartScan(SequenceScan& scan, SequenceScan::Kind kind, size_t start);

}  // namespace terminal::detail
