// Small integer helpers of the toolkit's controls (internal to the forms layer).
#pragma once

#include <algorithm>
#include <string>

#include "forms/keys.h"

namespace forms {

// v limited to lo..hi; lo wins when hi < lo (an empty list's last index is -1).
inline int clampInt(int v, int lo, int hi) {
  return std::max(lo, std::min(v, hi));
}

inline int sizeOf(const std::string& s) {
  return static_cast<int>(s.size());
}

// Whether the key types a character into a text (no Ctrl or Alt held).
inline bool typesCharacter(const KeyEvent& e) {
  return e.ch >= 32 && !(e.shift & (kCtrlBit | kAltBit));
}

}  // namespace forms
