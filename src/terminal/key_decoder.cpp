#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include "forms/cp437.h"

namespace terminal {
namespace {

using detail::SequenceScan;
using forms::KeyEvent;
using forms::MouseEvent;
namespace key = forms::key;

// The event one decoded item gives; pastes are made whole elsewhere. Plain values, cheap to
// pass along.
using ItemEvent = std::variant<KeyEvent, MouseEvent>;

constexpr char kEsc = '\x1b';
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

KeyEvent withMods(KeyEvent event, int bits) {
  event.shift |= bits;
  if (event.shift & (forms::kCtrlBit | forms::kAltBit)) event.ch = 0;  // types nothing
  return event;
}

KeyEvent plainKey(int code, int shift = 0) {
  return KeyEvent{code, shift, 0};
}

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

bool printableAscii(uint8_t byte) {
  return byte >= 0x20 && byte < 0x7F;
}

// The key of each printable ASCII byte, worked out once: most typed and pasted text is made of
// them.
KeyEvent asciiKey(uint8_t byte) {
  static const auto keys = [] {
    std::array<KeyEvent, 0x80> all{};
    for (int b = 0x20; b < 0x7F; ++b) all[b] = forms::charKey(static_cast<uint8_t>(b));
    return all;
  }();
  return keys[byte & 0x7F];
}

// The code page 437 byte of a typed or pasted character. Printable ASCII stands for itself
// there, so most characters need no lookup in the code page's table.
std::optional<uint8_t> cp437Byte(char32_t ch) {
  if (ch < 0x80 && printableAscii(static_cast<uint8_t>(ch))) return static_cast<uint8_t>(ch);
  return forms::cp437::typed(ch);
}

int utf8Length(uint8_t lead) {
  return lead < 0x80           ? 1
         : (lead >> 5) == 0x6  ? 2
         : (lead >> 4) == 0xE  ? 3
         : (lead >> 3) == 0x1E ? 4
                               : 0;
}

// One UTF-8 character at pos.
struct Utf8Read {
  bool cut = false;  // the bytes end inside a character that may still be valid
  std::optional<char32_t> ch;
  size_t end = 0;
};

Utf8Read readUtf8(std::string_view s, size_t pos) {
  const auto lead = static_cast<uint8_t>(s[pos]);
  const size_t length = utf8Length(lead);
  if (length == 0) return {false, std::nullopt, pos + 1};
  char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if (pos + i >= s.size()) return {true, std::nullopt, s.size()};
    const auto next = static_cast<uint8_t>(s[pos + i]);
    if ((next & 0xC0) != 0x80) return {false, std::nullopt, pos + 1};
    ch = (ch << 6) | (next & 0x3F);
  }
  return {false, ch, pos + length};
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

std::optional<ItemEvent> csiEvent(const SequenceScan& csi) {
  if (csi.privateMark == '<') {
    if ((csi.final != 'M' && csi.final != 'm') || csi.params.size() != 3) return std::nullopt;
    auto event = mouseReport(csi.params[0], csi.params[1] - 1, csi.params[2] - 1, csi.final == 'm');
    if (!event) return std::nullopt;
    return *event;
  }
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

// What decoding one item gives.
struct Step {
  bool cut = false;  // the bytes end inside the item: wait for more
  size_t end = 0;    // index after the item
  std::optional<ItemEvent> event;
  bool pasteStarts = false;
};

Step cutAt(size_t end) {
  return Step{true, end, std::nullopt, false};
}
Step done(size_t end, std::optional<ItemEvent> event = std::nullopt) {
  return Step{false, end, event, false};
}

Step typedAt(std::string_view s, size_t pos, bool alt) {
  const Utf8Read read = readUtf8(s, pos);
  if (read.cut) return cutAt(read.end);
  if (!read.ch) return done(read.end);
  auto event = characterKey(*read.ch);
  if (!event) return done(read.end);
  if (!alt) return done(read.end, *event);
  if (event->keyCode == 0) return done(read.end);
  return done(read.end, withMods(*event, forms::kAltBit));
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

// An item starting with ESC at pos: a sequence, Alt+key, or Esc.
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
  if (intro == '[') {
    const char third = s[pos + 2];
    if (third == 'M') {  // X10 mouse: button, column, row, each +32
      if (pos + 6 > n) return final ? done(n) : cutAt(n);
      const int button = static_cast<uint8_t>(s[pos + 3]) - 32;
      const int col = static_cast<uint8_t>(s[pos + 4]) - 33;
      const int row = static_cast<uint8_t>(s[pos + 5]) - 33;
      std::optional<ItemEvent> event;
      if (button >= 0)
        if (auto mouse = mouseReport(button, col, row, false)) event = *mouse;
      return done(pos + 6, event);
    }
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
  if (intro == 'O') {
    // SS3, with an optional modifier digit as some terminals send it (ESC O 5 A).
    scanSs3Digits(s, pos + 2, scan);
    const size_t at = scan.end;
    const int mods = scan.value;
    if (at >= n) return final ? done(n) : cutAt(n);
    const char last = s[at];
    if (last == 'M') return done(at + 1, plainKey(key::kEnter, mods));
    if (auto code = rxvtCursorKey(last)) return done(at + 1, plainKey(*code, forms::kCtrlBit));
    if (auto code = finalKey(last)) return done(at + 1, plainKey(*code, mods));
    return done(at + 1);
  }
  Step alt = typedAt(s, pos + 1, true);
  if (alt.cut && final) return done(n);
  return alt;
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
  auto byte = cp437Byte(ch);
  if (!byte) return std::nullopt;
  return forms::charKey(*byte);
}

std::string pasteToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());  // no character gives more than one byte
  size_t pos = 0;
  while (pos < utf8.size()) {
    if (printableAscii(static_cast<uint8_t>(utf8[pos]))) {
      out += utf8[pos++];  // stands for itself in code page 437
      continue;
    }
    const Utf8Read read = readUtf8(utf8, pos);
    pos = read.end;
    if (!read.ch) continue;
    const char32_t ch = *read.ch;
    if (ch == '\r') {
      if (pos < utf8.size() && utf8[pos] == '\n') ++pos;
      out += '\n';
    } else if (ch == '\n' || ch == '\t') {
      out += static_cast<char>(ch);
    } else if (auto byte = cp437Byte(ch)) {
      out += static_cast<char>(*byte);
    }
  }
  return out;
}

std::vector<InputEvent> InputDecoder::feed(std::string_view bytes) {
  std::vector<InputEvent> out;
  feed(bytes, out);
  return out;
}

void InputDecoder::feed(std::string_view bytes, std::vector<InputEvent>& out) {
  pending_.append(bytes);
  decode(false, out);
}

std::vector<InputEvent> InputDecoder::expire() {
  std::vector<InputEvent> out;
  if (!inPaste_) decode(true, out);
  return out;
}

std::vector<InputEvent> InputDecoder::finish() {
  std::vector<InputEvent> out;
  if (inPaste_) {
    paste_.append(pending_, 0, kPasteLimit - paste_.size());
    pending_.clear();
    endPaste(out);
  }
  decode(true, out);
  return out;
}

void InputDecoder::endPaste(std::vector<InputEvent>& out) {
  // A start marker inside a paste carries no text, nor one that removing another leaves
  // behind. One pass, as a paste may hold many: the marker begins with its only ESC, so
  // dropping each one as it completes gives what removing them over and over would.
  std::string kept;
  kept.reserve(paste_.size());
  for (char c : paste_) {
    kept += c;
    if (c == kPasteStart.back() && kept.size() >= kPasteStart.size() &&
        std::string_view(kept).substr(kept.size() - kPasteStart.size()) == kPasteStart)
      kept.resize(kept.size() - kPasteStart.size());
  }
  std::string text = pasteToCp437(kept);
  paste_.clear();
  inPaste_ = false;
  if (!text.empty()) out.emplace_back(PasteEvent{std::move(text)});
}

// Moves the open paste's bytes from pending_ into paste_, ending it at the end marker. A tail
// that may be the start of a cut end marker stays pending.
void InputDecoder::takePaste(std::vector<InputEvent>& out) {
  const size_t marker = pending_.find(kPasteEnd);
  size_t take = marker;
  if (marker == std::string::npos) {
    take = pending_.size();
    for (size_t keep = std::min(pending_.size(), kPasteEnd.size() - 1); keep > 0; --keep) {
      if (std::string_view(pending_).substr(pending_.size() - keep) == kPasteEnd.substr(0, keep)) {
        take = pending_.size() - keep;
        break;
      }
    }
  }
  if (paste_.size() < kPasteLimit)
    paste_.append(pending_, 0, std::min(take, kPasteLimit - paste_.size()));
  if (marker == std::string::npos) {
    pending_.erase(0, take);
    return;
  }
  pending_.erase(0, marker + kPasteEnd.size());
  endPaste(out);
}

void InputDecoder::decode(bool final, std::vector<InputEvent>& out) {
  size_t pos = 0;
  bool cut = false;
  for (;;) {
    if (inPaste_) {
      scan_.kind = SequenceScan::Kind::None;  // the bytes move
      pending_.erase(0, pos);
      pos = 0;
      takePaste(out);
      if (inPaste_) return;
    }
    if (pos >= pending_.size()) break;
    const std::string_view s(pending_);
    if (const auto c = static_cast<uint8_t>(s[pos]); printableAscii(c)) {
      out.emplace_back(asciiKey(c));  // what typedAt gives, without the steps
      ++pos;
      continue;
    }
    Step step = s[pos] == kEsc ? escapeAt(s, pos, final, scan_) : typedAt(s, pos, false);
    if (step.cut) {
      if (!final) {
        cut = true;
        break;
      }
      pos = step.end;
      continue;
    }
    pos = step.end;
    if (step.event) std::visit([&out](const auto& event) { out.emplace_back(event); }, *step.event);
    if (step.pasteStarts) inPaste_ = true;
  }
  // A scan is kept only for the cut item, which moves to the front of the pending bytes.
  if (cut && scan_.kind != SequenceScan::Kind::None && scan_.start > pos) {
    scan_.start -= pos;
    scan_.end -= pos;
  } else {
    scan_.kind = SequenceScan::Kind::None;
  }
  pending_.erase(0, pos);
}

std::vector<InputEvent> decodeBytes(std::string_view bytes) {
  InputDecoder decoder;
  std::vector<InputEvent> out = decoder.feed(bytes);
  for (auto& event : decoder.finish()) out.push_back(std::move(event));
  return out;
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
