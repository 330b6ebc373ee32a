// Input events in the old toolkit's terms: key codes, shift bits, mouse clicks.
#pragma once

#include <cstdint>

namespace forms {

// Key codes of the old toolkit (letters are 65-90 'A'-'Z', digits 48-57).
namespace key {
constexpr int kBackspace = 8, kTab = 9, kEnter = 13, kEscape = 27, kSpace = 32, kPageUp = 33,
              kPageDown = 34, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39, kDown = 40,
              kInsert = 45, kDelete = 46, kF1 = 112, kF2 = 113, kF3 = 114, kF4 = 115, kF5 = 116,
              kF6 = 117, kF7 = 118, kF8 = 119, kF9 = 120, kF10 = 121;
}

// Shift state bits.
constexpr int kShiftBit = 1, kCtrlBit = 2, kAltBit = 4;

struct KeyEvent {
  int keyCode = 0;  // as above; for a typed character its upper-case letter or digit code
  int shift = 0;    // kShiftBit | kCtrlBit | kAltBit
  uint8_t ch = 0;   // the typed character (code page 437) or 0 when the key types nothing
  bool operator==(const KeyEvent&) const = default;
};

struct MouseEvent {
  enum class Kind { Press, DoubleClick, Release, WheelUp, WheelDown };
  Kind kind = Kind::Press;
  int row = 0;  // screen cell, 0-24
  int col = 0;  // 0-79
  bool operator==(const MouseEvent&) const = default;
};

// Builds the KeyEvent a typed character gives (keyCode of its letter or digit, Shift for
// upper-case letters).
KeyEvent charKey(uint8_t ch);

}  // namespace forms
