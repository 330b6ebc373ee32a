#define NCURSES_NOMACROS
#include "terminal/key_decoder.h"

#include <curses.h>

#include <array>
#include <string>

#include "terminal/cp437.h"

namespace terminal {
namespace {

using forms::KeyEvent;
using forms::MouseEvent;
namespace key = forms::key;

KeyEvent withMods(KeyEvent event, int bits) {
  event.shift |= bits;
  if (event.shift & (forms::kCtrlBit | forms::kAltBit)) event.ch = 0;  // types nothing
  return event;
}

KeyEvent plainKey(int code, int shift = 0) {
  return KeyEvent{code, shift, 0};
}

// Function key n (1-based) of the old codes; F11 and F12 continue the row.
KeyEvent fKey(int n, int shift = 0) {
  return plainKey(key::kF1 + n - 1, shift);
}

struct NamedBase {
  std::string_view name;
  int code;
};
constexpr std::array<NamedBase, 10> kNamedBases = {{{"UP", key::kUp},
                                                    {"DN", key::kDown},
                                                    {"LFT", key::kLeft},
                                                    {"RIT", key::kRight},
                                                    {"HOM", key::kHome},
                                                    {"END", key::kEnd},
                                                    {"PRV", key::kPageUp},
                                                    {"NXT", key::kPageDown},
                                                    {"DC", key::kDelete},
                                                    {"IC", key::kInsert}}};

// The cursor key of a CSI/SS3 final byte.
std::optional<int> finalKey(char final) {
  switch (final) {
    case 'A':
      return key::kUp;
    case 'B':
      return key::kDown;
    case 'C':
      return key::kRight;
    case 'D':
      return key::kLeft;
    case 'H':
      return key::kHome;
    case 'F':
      return key::kEnd;
    case 'P':
      return key::kF1;
    case 'Q':
      return key::kF2;
    case 'R':
      return key::kF3;
    case 'S':
      return key::kF4;
    default:
      return std::nullopt;
  }
}

// The key of "CSI n ~".
std::optional<int> tildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return key::kHome;
    case 2:
      return key::kInsert;
    case 3:
      return key::kDelete;
    case 4:
    case 8:
      return key::kEnd;
    case 5:
      return key::kPageUp;
    case 6:
      return key::kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return key::kF1 + n - 11;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return key::kF6 + n - 17;
    case 23:
    case 24:
      return key::kF10 + n - 22;
    default:
      return std::nullopt;
  }
}

// Reads one UTF-8 character at pos; advances pos. Invalid bytes give nothing and skip one byte.
std::optional<char32_t> readUtf8(std::string_view s, size_t& pos) {
  const auto lead = static_cast<uint8_t>(s[pos]);
  int length = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 0;
  if (length == 0 || pos + length > s.size()) {
    ++pos;
    return std::nullopt;
  }
  char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(s[pos + i]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return std::nullopt;
    }
    ch = (ch << 6) | (next & 0x3F);
  }
  pos += length;
  return ch;
}

struct Csi {
  bool complete = false;
  char privateMark = 0;  // '<' of SGR mouse reports
  std::vector<int> params;
  char final = 0;
  size_t end = 0;  // index after the sequence
};

// Parses "ESC [" parameters and final byte starting at the index after '['.
Csi parseCsi(std::string_view s, size_t pos) {
  Csi csi;
  if (pos < s.size() && (s[pos] == '<' || s[pos] == '?' || s[pos] == '>'))
    csi.privateMark = s[pos++];
  int value = 0;
  bool any = false;
  for (; pos < s.size(); ++pos) {
    const char c = s[pos];
    if (c >= '0' && c <= '9') {
      if (value < 100000) value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      csi.params.push_back(any ? value : 0);
      value = 0;
      any = false;
    } else if (c >= 0x40 && c <= 0x7E) {
      if (any || !csi.params.empty()) csi.params.push_back(any ? value : 0);
      csi.final = c;
      csi.complete = true;
      csi.end = pos + 1;
      return csi;
    } else if (c < 0x20 || c > 0x7E || csi.params.size() > 16) {
      break;  // not a sequence: give up at this byte
    }
  }
  csi.end = pos;
  return csi;
}

int param(const Csi& csi, size_t index, int fallback) {
  return index < csi.params.size() ? csi.params[index] : fallback;
}

std::optional<MouseEvent> mouseReport(int button, int col, int row, bool release) {
  if (col < 0 || row < 0) return std::nullopt;
  if (button & 32) return std::nullopt;  // motion
  MouseEvent event;
  event.row = row;
  event.col = col;
  if (button & 64) {
    if ((button & 3) > 1) return std::nullopt;
    event.kind = (button & 3) == 0 ? MouseEvent::Kind::WheelUp : MouseEvent::Kind::WheelDown;
    return event;
  }
  if (release || (button & 3) == 3) {
    event.kind = MouseEvent::Kind::Release;
    return event;
  }
  if ((button & 3) != 0) return std::nullopt;  // only the left button acts
  event.kind = MouseEvent::Kind::Press;
  return event;
}

std::optional<InputEvent> csiEvent(const Csi& csi) {
  if (csi.privateMark == '<') {
    if ((csi.final != 'M' && csi.final != 'm') || csi.params.size() != 3) return std::nullopt;
    auto event = mouseReport(csi.params[0], csi.params[1] - 1, csi.params[2] - 1, csi.final == 'm');
    if (!event) return std::nullopt;
    return *event;
  }
  if (csi.privateMark) return std::nullopt;
  if (csi.final == 'Z') return plainKey(key::kTab, forms::kShiftBit);
  if (csi.final == '~') {
    auto code = tildeKey(param(csi, 0, 0));
    if (!code) return std::nullopt;
    return plainKey(*code, modifierBits(param(csi, 1, 1)));
  }
  auto code = finalKey(csi.final);
  if (!code) return std::nullopt;
  return plainKey(*code, modifierBits(param(csi, 1, 1)));
}

}  // namespace

int modifierBits(int digit) {
  if (digit < 2 || digit > 8) return 0;
  const int m = digit - 1;  // xterm: 1 Shift, 2 Alt, 4 Ctrl
  return ((m & 1) ? forms::kShiftBit : 0) | ((m & 2) ? forms::kAltBit : 0) |
         ((m & 4) ? forms::kCtrlBit : 0);
}

std::optional<KeyEvent> characterKey(char32_t ch) {
  switch (ch) {
    case 13:
    case 10:
      return plainKey(key::kEnter);
    case 9:
      return plainKey(key::kTab);
    case 8:
    case 127:
      return plainKey(key::kBackspace);
    case 27:
      return plainKey(key::kEscape);
    case 0:
      return plainKey(key::kSpace, forms::kCtrlBit);
    default:
      break;
  }
  if (ch >= 1 && ch <= 26) return plainKey('A' + static_cast<int>(ch) - 1, forms::kCtrlBit);
  if (ch < 0x20) return std::nullopt;
  auto byte = typedCp437(ch);
  if (!byte) return std::nullopt;
  return forms::charKey(*byte);
}

KeyDecoder::KeyDecoder() {
  const int s = forms::kShiftBit;
  const std::pair<int, KeyEvent> standard[] = {
      {KEY_UP, plainKey(key::kUp)},
      {KEY_DOWN, plainKey(key::kDown)},
      {KEY_LEFT, plainKey(key::kLeft)},
      {KEY_RIGHT, plainKey(key::kRight)},
      {KEY_HOME, plainKey(key::kHome)},
      {KEY_END, plainKey(key::kEnd)},
      {KEY_PPAGE, plainKey(key::kPageUp)},
      {KEY_NPAGE, plainKey(key::kPageDown)},
      {KEY_IC, plainKey(key::kInsert)},
      {KEY_DC, plainKey(key::kDelete)},
      {KEY_BACKSPACE, plainKey(key::kBackspace)},
      {KEY_ENTER, plainKey(key::kEnter)},
      {KEY_BTAB, plainKey(key::kTab, s)},
      {KEY_SR, plainKey(key::kUp, s)},
      {KEY_SF, plainKey(key::kDown, s)},
      {KEY_SLEFT, plainKey(key::kLeft, s)},
      {KEY_SRIGHT, plainKey(key::kRight, s)},
      {KEY_SHOME, plainKey(key::kHome, s)},
      {KEY_SEND, plainKey(key::kEnd, s)},
      {KEY_SPREVIOUS, plainKey(key::kPageUp, s)},
      {KEY_SNEXT, plainKey(key::kPageDown, s)},
      {KEY_SDC, plainKey(key::kDelete, s)},
      {KEY_SIC, plainKey(key::kInsert, s)},
      {KEY_A1, plainKey(key::kHome)},
      {KEY_A3, plainKey(key::kPageUp)},
      {KEY_C1, plainKey(key::kEnd)},
      {KEY_C3, plainKey(key::kPageDown)},
  };
  for (const auto& [code, event] : standard) table_[code] = event;
  // terminfo numbers F13-F24 as shifted F1-F12, F25-F36 Ctrl, F37-F48 Ctrl+Shift, F49-F60 Alt.
  const int groups[] = {0, s, forms::kCtrlBit, forms::kCtrlBit | s, forms::kAltBit};
  for (int group = 0; group < 5; ++group)
    for (int n = 1; n <= 12; ++n) table_[KEY_F(group * 12 + n)] = fKey(n, groups[group]);
}

bool KeyDecoder::addNamedKey(int code, std::string_view name) {
  if (name.size() < 3 || name[0] != 'k') return false;
  name.remove_prefix(1);
  int bits = forms::kShiftBit;  // a name without digit is the shifted key ("kUP")
  if (name.back() >= '0' && name.back() <= '9') {
    bits = modifierBits(name.back() - '0');
    name.remove_suffix(1);
    if (bits == 0) return false;
  }
  for (const auto& base : kNamedBases) {
    if (base.name == name) {
      table_[code] = plainKey(base.code, bits);
      return true;
    }
  }
  return false;
}

void KeyDecoder::addKey(int code, KeyEvent event) {
  table_[code] = event;
}

std::optional<KeyEvent> KeyDecoder::functionKey(int code) const {
  auto it = table_.find(code);
  if (it == table_.end()) return std::nullopt;
  return it->second;
}

std::optional<KeyEvent> KeyDecoder::single(const CursesKey& key) const {
  if (key.function) return functionKey(key.value);
  if (key.value < 0) return std::nullopt;
  return characterKey(static_cast<char32_t>(key.value));
}

std::vector<KeyEvent> KeyDecoder::decode(const std::vector<CursesKey>& burst) const {
  std::vector<KeyEvent> events;
  for (size_t i = 0; i < burst.size(); ++i) {
    const bool escape = !burst[i].function && burst[i].value == 27;
    if (escape && i + 1 < burst.size() && !(!burst[i + 1].function && burst[i + 1].value == 27)) {
      ++i;
      auto event = single(burst[i]);
      if (event && (event->keyCode != 0)) events.push_back(withMods(*event, forms::kAltBit));
      continue;
    }
    if (auto event = single(burst[i])) events.push_back(*event);
  }
  return events;
}

std::vector<InputEvent> decodeBytes(std::string_view s) {
  std::vector<InputEvent> events;
  size_t pos = 0;
  auto typed = [&](size_t& at) -> std::optional<KeyEvent> {
    auto ch = readUtf8(s, at);
    if (!ch) return std::nullopt;
    return characterKey(*ch);
  };
  while (pos < s.size()) {
    if (s[pos] != '\x1b') {
      if (auto event = typed(pos)) events.emplace_back(*event);
      continue;
    }
    // An escape: a sequence, Alt+key, or a lone Esc.
    if (pos + 1 >= s.size() || s[pos + 1] == '\x1b') {
      events.emplace_back(plainKey(key::kEscape));
      ++pos;
      continue;
    }
    const char intro = s[pos + 1];
    if (intro == '[' && pos + 2 < s.size()) {
      if (s[pos + 2] == 'M') {  // X10 mouse: button, column, row, each +32
        if (pos + 6 > s.size()) break;
        const int button = static_cast<uint8_t>(s[pos + 3]) - 32;
        const int col = static_cast<uint8_t>(s[pos + 4]) - 33;
        const int row = static_cast<uint8_t>(s[pos + 5]) - 33;
        if (button >= 0)
          if (auto event = mouseReport(button, col, row, false)) events.emplace_back(*event);
        pos += 6;
        continue;
      }
      Csi csi = parseCsi(s, pos + 2);
      pos = csi.end;
      if (csi.complete)
        if (auto event = csiEvent(csi)) events.push_back(*event);
      continue;
    }
    if (intro == 'O' && pos + 2 < s.size()) {
      const char final = s[pos + 2];
      pos += 3;
      if (final == 'M') {
        events.emplace_back(plainKey(key::kEnter));
      } else if (auto code = finalKey(final)) {
        events.emplace_back(plainKey(*code));
      }
      continue;
    }
    size_t at = pos + 1;
    auto event = typed(at);
    pos = at;
    if (event && event->keyCode != 0) events.emplace_back(withMods(*event, forms::kAltBit));
  }
  return events;
}

forms::MouseEvent::Kind ClickTracker::press(int row, int col, int64_t nowMs) {
  const bool dbl =
      armed_ && row == row_ && col == col_ && nowMs - time_ >= 0 && nowMs - time_ <= intervalMs_;
  armed_ = !dbl;
  row_ = row;
  col_ = col;
  time_ = nowMs;
  return dbl ? MouseEvent::Kind::DoubleClick : MouseEvent::Kind::Press;
}

}  // namespace terminal
