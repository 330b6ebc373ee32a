// Key sequences: what follows an ESC. CSI ("ESC [") and SS3 ("ESC O") keys in the xterm, tmux,
// rxvt and Linux console forms, Alt as an ESC before a key, and a lone Esc. Mouse reports and
// the paste start are CSI sequences too; they are told apart here and decoded elsewhere.
#include <optional>
#include <variant>

#include "terminal/input_items.h"
#include "terminal/key_decoder.h"

namespace terminal {

using detail::SequenceScan;
using forms::KeyEvent;
namespace key = forms::key;

int modifierBits(int digit) {
  if (digit < 2 || digit > 8) return 0;
  const int m = digit - 1;  // xterm: 1 Shift, 2 Alt, 4 Ctrl
  return ((m & 1) ? forms::kShiftBit : 0) | ((m & 2) ? forms::kAltBit : 0) |
         ((m & 4) ? forms::kCtrlBit : 0);
}

namespace detail {
namespace {

// The key of a CSI or SS3 final byte: cursor keys, Home, End, F1-F4.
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

// The cursor key of rxvt's lower-case finals (Shift after CSI, Ctrl after SS3).
std::optional<int> rxvtCursorKey(char final) {
  switch (final) {
    case 'a':
      return key::kUp;
    case 'b':
      return key::kDown;
    case 'c':
      return key::kRight;
    case 'd':
      return key::kLeft;
    default:
      return std::nullopt;
  }
}

// The key of "CSI n ~". 25-34 are the terminals' F13-F20, which stand for Shift+F1-F8.
std::optional<KeyEvent> tildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return plainKey(key::kHome);
    case 2:
      return plainKey(key::kInsert);
    case 3:
      return plainKey(key::kDelete);
    case 4:
    case 8:
      return plainKey(key::kEnd);
    case 5:
      return plainKey(key::kPageUp);
    case 6:
      return plainKey(key::kPageDown);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return plainKey(key::kF1 + n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return plainKey(key::kF6 + n - 17);
    case 23:
    case 24:
      return plainKey(key::kF10 + n - 22);
    case 25:
    case 26:
      return plainKey(key::kF1 + n - 25, forms::kShiftBit);
    case 28:
    case 29:
      return plainKey(key::kF3 + n - 28, forms::kShiftBit);
    case 31:
    case 32:
    case 33:
    case 34:
      return plainKey(key::kF5 + n - 31, forms::kShiftBit);
    default:
      return std::nullopt;
  }
}

// A fresh scan from start (the parameter list keeps its memory).
void restart(SequenceScan& scan, SequenceScan::Kind kind, size_t start) {
  scan.kind = kind;
  scan.start = scan.end = start;
  scan.complete = scan.cut = false;
  scan.privateMark = scan.final = 0;
  scan.params.clear();
  scan.value = 0;
  scan.any = false;
}

// Parses "ESC [" parameters and final byte starting at the index after '['. rxvt ends
// Shift-modified editing keys with '$', which counts as a final here. A scan that reached the
// end of the bytes goes on from there when called again for the same start with more bytes.
void scanCsi(std::string_view s, size_t start, SequenceScan& csi) {
  if (csi.kind != SequenceScan::Kind::Csi || csi.start != start || csi.complete) {
    restart(csi, SequenceScan::Kind::Csi, start);
    if (start < s.size() && (s[start] == '<' || s[start] == '?' || s[start] == '>'))
      csi.privateMark = s[csi.end++];
  }
  size_t pos = csi.end;
  for (; pos < s.size(); ++pos) {
    const char c = s[pos];
    if (c >= '0' && c <= '9') {
      if (csi.value < 100000) csi.value = csi.value * 10 + (c - '0');
      csi.any = true;
    } else if (c == ';') {
      csi.params.push_back(csi.any ? csi.value : 0);
      csi.value = 0;
      csi.any = false;
    } else if ((c >= 0x40 && c <= 0x7E) || (c == '$' && !csi.privateMark)) {
      if (csi.any || !csi.params.empty()) csi.params.push_back(csi.any ? csi.value : 0);
      csi.final = c;
      csi.complete = true;
      csi.end = pos + 1;
      return;
    } else if (c < 0x20 || c > 0x7E || csi.params.size() > 16) {
      break;  // not a sequence: give up at this byte
    }
  }
  csi.cut = pos >= s.size();
  csi.end = pos;
}

int param(const SequenceScan& csi, size_t index, int fallback) {
  return index < csi.params.size() ? csi.params[index] : fallback;
}

std::optional<ItemEvent> csiEvent(const SequenceScan& csi) {
  if (csi.privateMark == '<') return sgrMouseEvent(csi);
  if (csi.privateMark) return std::nullopt;
  const int mods = modifierBits(param(csi, 1, 1));
  switch (csi.final) {
    case 'Z':
      return plainKey(key::kTab, forms::kShiftBit);
    case '~':
    case '$':
    case '^':
    case '@': {
      auto event = tildeKey(param(csi, 0, 0));
      if (!event) return std::nullopt;
      const int rxvt = csi.final == '$'   ? forms::kShiftBit
                       : csi.final == '^' ? forms::kCtrlBit
                       : csi.final == '@' ? forms::kCtrlBit | forms::kShiftBit
                                          : 0;
      return withMods(*event, mods | rxvt);
    }
    default:
      break;
  }
  if (csi.params.empty())
    if (auto code = rxvtCursorKey(csi.final)) return plainKey(*code, forms::kShiftBit);
  auto code = finalKey(csi.final);
  if (!code) return std::nullopt;
  return plainKey(*code, mods);
}

// The modifier digits of an SS3 sequence from start: the index after them, and the bits of the
// last one. Kept like a CSI scan when the bytes end inside them.
void scanSs3Digits(std::string_view s, size_t start, SequenceScan& scan) {
  if (scan.kind != SequenceScan::Kind::Ss3 || scan.start != start)
    restart(scan, SequenceScan::Kind::Ss3, start);
  while (scan.end < s.size() && s[scan.end] >= '0' && s[scan.end] <= '9')
    scan.value = modifierBits(s[scan.end++] - '0');
  scan.cut = scan.end >= s.size();
}

// "ESC [" at pos and at least one byte after it: the Linux console's F1-F5, an X10 mouse
// report, or a CSI sequence (keys, an SGR mouse report, the paste start).
Step csiAt(std::string_view s, size_t pos, bool final, SequenceScan& scan) {
  const size_t n = s.size();
  const char third = s[pos + 2];
  if (third == 'M') return x10MouseAt(s, pos, final);
  if (third == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (pos + 3 >= n) return final ? done(n) : cutAt(n);
    const char letter = s[pos + 3];
    if (letter >= 'A' && letter <= 'E') return done(pos + 4, plainKey(key::kF1 + letter - 'A'));
    return done(pos + 4);
  }
  scanCsi(s, pos + 2, scan);
  const SequenceScan& csi = scan;
  if (!csi.complete) return csi.cut && !final ? cutAt(n) : done(csi.end);
  if (!csi.privateMark && csi.final == '~' && csi.params.size() == 1 && csi.params[0] == 200)
    return Step{false, csi.end, std::nullopt, true};
  return done(csi.end, csiEvent(csi));
}

// "ESC O" at pos and at least one byte after it, with an optional modifier digit as some
// terminals send it (ESC O 5 A).
Step ss3At(std::string_view s, size_t pos, bool final, SequenceScan& scan) {
  scanSs3Digits(s, pos + 2, scan);
  const size_t at = scan.end;
  const int mods = scan.value;
  if (at >= s.size()) return final ? done(s.size()) : cutAt(s.size());
  const char last = s[at];
  if (last == 'M') return done(at + 1, plainKey(key::kEnter, mods));
  if (auto code = rxvtCursorKey(last)) return done(at + 1, plainKey(*code, forms::kCtrlBit));
  if (auto code = finalKey(last)) return done(at + 1, plainKey(*code, mods));
  return done(at + 1);
}

}  // namespace

Step escapeAt(std::string_view s, size_t pos, bool final, SequenceScan& scan) {
  const size_t n = s.size();
  if (pos + 1 >= n) return final ? done(n, plainKey(key::kEscape)) : cutAt(n);
  const char intro = s[pos + 1];
  if (intro == kEsc) {
    // ESC before a key sequence is Alt+that key (rxvt and the Linux console send Alt so).
    if (pos + 2 >= n && !final) return cutAt(n);
    if (pos + 2 < n && (s[pos + 2] == '[' || s[pos + 2] == 'O')) {
      Step inner = escapeAt(s, pos + 1, final, scan);
      if (inner.cut) return inner;
      if (inner.event && std::holds_alternative<KeyEvent>(*inner.event))
        return done(inner.end, withMods(std::get<KeyEvent>(*inner.event), forms::kAltBit));
    }
    return done(pos + 1, plainKey(key::kEscape));
  }
  if ((intro == '[' || intro == 'O') && pos + 2 >= n)
    return final ? typedAt(s, pos + 1, true) : cutAt(n);
  if (intro == '[') return csiAt(s, pos, final, scan);
  if (intro == 'O') return ss3At(s, pos, final, scan);
  Step alt = typedAt(s, pos + 1, true);
  if (alt.cut && final) return done(n);
  return alt;
}

}  // namespace detail
}  // namespace terminal
