/*
 * Turns one typed byte into a key event by character range, using a table for punctuation.
 */
#include "forms/keys.h"

#include <cstring>

namespace forms {

namespace {
// Punctuation keys as the old toolkit's key codes (US layout): unshifted, then shifted forms.
struct PunctKey {
  unsigned char plain, shifted;
  int code;
};
constexpr PunctKey kPunct[] = {
    {';', ':', 186},  {'=', '+', 187}, {',', '<', 188},  {'-', '_', 189},
    {'.', '>', 190},  {'/', '?', 191}, {'`', '~', 192},  {'[', '{', 219},
    {'\\', '|', 220}, {']', '}', 221}, {'\'', '"', 222},
};
constexpr char kShiftedDigits[] = ")!@#$%^&*(";
}  // namespace

KeyEvent charKey(uint8_t ch) {
  KeyEvent event;
  // Control bytes carry only a key code and leave ch at 0, so 13 becomes Enter and types nothing.
  if (ch < 32 || ch == 127) {
    event.keyCode = ch == 127 ? key::kDelete : ch;
    return event;
  }
  event.ch = ch;
  if (ch >= 'a' && ch <= 'z') {
    event.keyCode = ch - 'a' + 'A';
  } else if (ch >= 'A' && ch <= 'Z') {
    event.keyCode = ch;
    event.shift = kShiftBit;
  } else if ((ch >= '0' && ch <= '9') || ch == ' ') {
    event.keyCode = ch;
  } else if (ch >= 128) {
    // These codes can equal a punctuation key's: byte 186 and ';' both give 186, and only ch tells
    // them apart.
    event.keyCode = ch;
  } else if (const char* d = std::strchr(kShiftedDigits, ch)) {
    // The position in the string is the digit: '%' is at 5, giving the code of '5' with Shift.
    event.keyCode = '0' + static_cast<int>(d - kShiftedDigits);
    event.shift = kShiftBit;
  } else {
    for (const PunctKey& p : kPunct) {
      if (p.plain == ch) event.keyCode = p.code;
      if (p.shifted == ch) {
        event.keyCode = p.code;
        event.shift = kShiftBit;
      }
    }
  }
  return event;
}

}  // namespace forms
