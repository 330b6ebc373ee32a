// Key sequences: what follows an ESC. CSI ("ESC [") and SS3 ("ESC O") keys in the xterm, tmux,
// screen, kitty, mlterm, rxvt and Linux console forms, the keypad in application mode, Alt as an
// ESC before a key, and a lone Esc. Mouse reports, the paste start and control strings start
// with ESC too; they are told apart here and decoded elsewhere. A CSI sequence is read by
// ECMA-48's grammar (parameter bytes, intermediate bytes, a final byte), so that one no key
// sends (sub-parameters, intermediates, a terminal's answer) is dropped whole.
#include <algorithm>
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

void restartScan(SequenceScan& scan, SequenceScan::Kind kind, size_t start) {
  scan.kind = kind;
  scan.start = scan.end = start;
  scan.complete = scan.cut = false;
  scan.privateMark = scan.final = 0;
  scan.params.clear();
  scan.value = 0;
  scan.any = false;
  scan.unknown = scan.intermediate = false;
  scan.intermediateByte = 0;
}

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

// The keypad in application mode, as xterm and rxvt send it after SS3: digits, operators,
// Enter, Tab and space.
std::optional<KeyEvent> keypadKey(char final) {
  if (final >= 'p' && final <= 'y') return asciiKey(static_cast<uint8_t>('0' + (final - 'p')));
  switch (final) {
    case 'j':
      return asciiKey('*');
    case 'k':
      return asciiKey('+');
    case 'l':
      return asciiKey(',');
    case 'm':
      return asciiKey('-');
    case 'n':
      return asciiKey('.');
    case 'o':
      return asciiKey('/');
    case 'X':
      return asciiKey('=');
    case ' ':
      return asciiKey(' ');
    case 'M':
      return plainKey(key::kEnter);
    case 'I':
      return plainKey(key::kTab);
    default:
      return std::nullopt;
  }
}

// The key of "CSI n ~". 25-34 are the F13-F20 of rxvt and the Linux console: their Shift+F3 to
// Shift+F10 (Shift adds ten there, so Shift+F1 and Shift+F2 send F11 and F12, 23~ and 24~).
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
      return plainKey(key::kF3 + n - 25, forms::kShiftBit);
    case 28:
    case 29:
      return plainKey(key::kF5 + n - 28, forms::kShiftBit);
    case 31:
    case 32:
    case 33:
    case 34:
      return plainKey(key::kF7 + n - 31, forms::kShiftBit);
    default:
      return std::nullopt;
  }
}

// Whether Alt gives a key of a sequence no meaning in the editor: the function keys, Left,
// Right, Home, End, the page keys, Insert and Delete. (Alt+Up and Alt+Down open and close a
// drop-down list; the keypad's characters and Enter are typed ones.)
bool meansNothingWithAlt(int code) {
  switch (code) {
    case key::kLeft:
    case key::kRight:
    case key::kHome:
    case key::kEnd:
    case key::kPageUp:
    case key::kPageDown:
    case key::kInsert:
    case key::kDelete:
      return true;
    default:
      return code >= key::kF1 && code <= key::kF10 + 2;  // F1-F12
  }
}

void complete(SequenceScan& csi, char final, size_t end) {
  if (csi.any || !csi.params.empty()) csi.params.push_back(csi.any ? csi.value : 0);
  csi.final = final;
  csi.complete = true;
  csi.end = end;
}

// Parses "ESC [" parameters, intermediates and final byte starting at the index after '['.
// rxvt ends Shift-modified editing keys with '$' (an intermediate byte by the standard), which
// counts as a final after at most one parameter; after two (a mode report, "CSI 4;1 $ y") it is
// an intermediate. A scan that reached the end of the bytes goes on from there when called
// again for the same start with more bytes. A control byte, DEL, a byte from 0x80 up or
// kSequenceLimit bytes without a final end the scan: not a sequence, given up at that byte.
void scanCsi(std::string_view s, size_t start, SequenceScan& csi) {
  if (csi.kind != SequenceScan::Kind::Csi || csi.start != start || csi.complete) {
    restartScan(csi, SequenceScan::Kind::Csi, start);
    if (start < s.size() && s[start] >= '<' && s[start] <= '?') csi.privateMark = s[csi.end++];
  }
  const size_t limit = std::min(s.size(), start + kSequenceLimit);
  size_t pos = csi.end;
  for (; pos < limit; ++pos) {
    const char c = s[pos];
    if (c >= 0x40 && c <= 0x7E) {
      complete(csi, c, pos + 1);
      return;
    }
    if (c < 0x20 || c > 0x7E) break;  // not a sequence: give up at this byte
    if (c <= 0x2F) {
      if (c == '$' && !csi.privateMark && !csi.intermediate && !csi.unknown && csi.params.empty()) {
        complete(csi, c, pos + 1);
        return;
      }
      csi.intermediateByte = csi.intermediate || csi.unknown ? 0 : c;
      csi.intermediate = csi.unknown = true;
    } else if (csi.intermediate) {
      csi.unknown = true;  // a parameter byte after an intermediate
      csi.intermediateByte = 0;
    } else if (c >= '0' && c <= '9') {
      if (csi.value < 100000) csi.value = csi.value * 10 + (c - '0');
      csi.any = true;
    } else if (c == ';' && csi.params.size() < 16) {
      csi.params.push_back(csi.any ? csi.value : 0);
      csi.value = 0;
      csi.any = false;
    } else {
      csi.unknown = true;  // ':' sub-parameters, a late private mark, a 17th parameter
    }
  }
  csi.cut = pos >= s.size();
  csi.end = pos;
}

int param(const SequenceScan& csi, size_t index, int fallback) {
  return index < csi.params.size() ? csi.params[index] : fallback;
}

std::optional<ItemEvent> csiEvent(const SequenceScan& csi) {
  if (csi.privateMark == '?' && csi.intermediateByte == '$' && csi.final == 'y' &&
      csi.params.size() == 2)
    return ModeReport{csi.params[0], csi.params[1]};
  if (csi.unknown) return std::nullopt;
  if (csi.privateMark == '<') return sgrMouseEvent(csi);
  if (csi.privateMark) return std::nullopt;  // answers: device attributes, modes, kitty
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
  if (!code || csi.params.size() > 2) return std::nullopt;
  // "CSI row ; column R" is a cursor position report. xterm's modified F3 has the same form
  // with row 1 and a modifier as the column: only that one is a key.
  if (csi.final == 'R' && csi.params.size() == 2 && (csi.params[0] != 1 || mods == 0))
    return std::nullopt;
  return plainKey(*code, mods);
}

// The modifier digits of an SS3 sequence from start: the index after them, and the bits of the
// last one. Kept like a CSI scan when the bytes end inside them.
void scanSs3Digits(std::string_view s, size_t start, SequenceScan& scan) {
  if (scan.kind != SequenceScan::Kind::Ss3 || scan.start != start)
    restartScan(scan, SequenceScan::Kind::Ss3, start);
  const size_t limit = std::min(s.size(), start + kSequenceLimit);
  while (scan.end < limit && s[scan.end] >= '0' && s[scan.end] <= '9')
    scan.value = modifierBits(s[scan.end++] - '0');
  scan.cut = scan.end >= s.size();
}

// "ESC [" at pos and at least one byte after it: the Linux console's F1-F5, an X10 mouse
// report, or a CSI sequence (keys, an SGR mouse report, the paste start, an answer).
Step csiAt(std::string_view s, size_t pos, Reading how, SequenceScan& scan) {
  const size_t n = s.size();
  const char third = s[pos + 2];
  if (third == 'M') return x10MouseAt(s, pos, how.final);
  if (third == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (pos + 3 >= n) return how.final ? done(n) : cutAt(n);
    const char letter = s[pos + 3];
    if (letter >= 'A' && letter <= 'E') return done(pos + 4, plainKey(key::kF1 + letter - 'A'));
    return done(pos + 4);
  }
  scanCsi(s, pos + 2, scan);
  const SequenceScan& csi = scan;
  if (!csi.complete) return csi.cut && !how.final ? cutAt(n) : done(csi.end);
  if (!csi.privateMark && !csi.unknown && csi.final == '~' && csi.params.size() == 1 &&
      csi.params[0] == 200)
    return Step{false, csi.end, std::nullopt, true};
  return done(csi.end, csiEvent(csi));
}

// "ESC O" at pos and at least one byte after it, with an optional modifier digit as some
// terminals send it (ESC O 5 A): cursor keys, F1-F4, rxvt's Ctrl+cursor keys, the keypad.
Step ss3At(std::string_view s, size_t pos, Reading how, SequenceScan& scan) {
  scanSs3Digits(s, pos + 2, scan);
  const size_t at = scan.end;
  const int mods = scan.value;
  if (at >= s.size()) return how.final ? done(s.size()) : cutAt(s.size());
  const char last = s[at];
  if (last < 0x20 || last > 0x7E) return done(at);  // not a sequence: the byte is read next
  if (auto code = rxvtCursorKey(last)) return done(at + 1, plainKey(*code, forms::kCtrlBit));
  if (auto code = finalKey(last)) return done(at + 1, plainKey(*code, mods));
  if (auto event = keypadKey(last)) return done(at + 1, withMods(*event, mods));
  return done(at + 1);
}

}  // namespace

Step escapeAt(std::string_view s, size_t pos, Reading how, SequenceScan& scan) {
  const size_t n = s.size();
  if (pos + 1 >= n) return how.final ? done(n, plainKey(key::kEscape)) : cutAt(n);
  const char intro = s[pos + 1];
  if (intro == kEsc) {
    // ESC before a key sequence is Alt+that key (rxvt and the Linux console send Alt so), where
    // Alt gives the key a meaning. Before any other key it is Esc typed just before it, as GNU
    // screen hands the two on together: that key is read next.
    if (pos + 2 >= n && !how.final) return cutAt(n);
    if (pos + 2 < n && (s[pos + 2] == '[' || s[pos + 2] == 'O')) {
      Step inner = escapeAt(s, pos + 1, how, scan);
      if (inner.cut) return inner;
      const auto* key = inner.event ? std::get_if<KeyEvent>(&*inner.event) : nullptr;
      if (key != nullptr && !meansNothingWithAlt(key->keyCode))
        return done(inner.end, withMods(*key, forms::kAltBit));
    }
    return done(pos + 1, plainKey(key::kEscape));
  }
  if (stringIntro(intro)) return stringAt(s, pos, how, scan);
  if (intro == '\\') return done(pos + 2);  // ST with no string before it (its start was lost)
  // The Linux console's Shift+Tab (its terminfo kcbt).
  if (intro == '\t') return done(pos + 2, plainKey(key::kTab, forms::kShiftBit));
  if ((intro == '[' || intro == 'O') && pos + 2 >= n)
    return how.final ? typedAt(s, pos + 1, true, how) : cutAt(n);
  if (intro == '[') return csiAt(s, pos, how, scan);
  if (intro == 'O') return ss3At(s, pos, how, scan);
  return typedAt(s, pos + 1, true, how);
}

}  // namespace detail
}  // namespace terminal
