// Typed text: one UTF-8 character a key. Control characters are the keys terminals send them
// for (Enter, Tab, Backspace, Esc, Ctrl+letter); printable characters become the code page 437
// byte they type, and are dropped where the code page lacks them. A byte that is no part of a
// UTF-8 character, and any byte from 0x80 up where the characters are not UTF-8, is an
// eighth-bit meta key: Alt and the key of its low seven bits (xterm's and mlterm's Alt+letter
// where "meta sends escape" is off).
#include <array>
#include <optional>

#include "forms/cp437.h"
#include "terminal/input_items.h"
#include "terminal/key_decoder.h"

namespace terminal {

using forms::KeyEvent;
namespace key = forms::key;

namespace detail {

// Worked out once for each byte: most typed and pasted text is printable ASCII.
KeyEvent asciiKey(uint8_t byte) {
  static const auto keys = [] {
    std::array<KeyEvent, 0x80> all{};
    for (int b = 0x20; b < 0x7F; ++b) all[b] = forms::charKey(static_cast<uint8_t>(b));
    return all;
  }();
  return keys[byte & 0x7F];
}

// Printable ASCII stands for itself in code page 437, so most characters need no lookup in the
// code page's table.
std::optional<uint8_t> cp437Byte(char32_t ch) {
  if (ch < 0x80 && printableAscii(static_cast<uint8_t>(ch))) return static_cast<uint8_t>(ch);
  return forms::cp437::typed(ch);
}

std::optional<ItemEvent> metaKey(uint8_t byte) {
  auto event = characterKey(static_cast<char32_t>(byte & 0x7F));
  if (!event || event->keyCode == 0) return std::nullopt;
  return withMods(*event, forms::kAltBit);
}

Step typedAt(std::string_view s, size_t pos, bool alt, Reading how) {
  const auto byte = static_cast<uint8_t>(s[pos]);
  if (byte >= 0x80 && !how.utf8) return done(pos + 1, metaKey(byte));
  const forms::cp437::Utf8Char read = forms::cp437::readUtf8(s.substr(pos));
  if (read.cut) return how.final ? done(pos + 1, metaKey(byte)) : cutAt(s.size());
  // Malformed: the one byte read is no part of a character (a character's own U+FFFD has three).
  if (byte >= 0x80 && read.length == 1) return done(pos + 1, metaKey(byte));
  const size_t end = pos + read.length;
  auto event = characterKey(read.ch);
  if (!event) return done(end);
  if (!alt) return done(end, *event);
  if (event->keyCode == 0) return done(end);
  return done(end, withMods(*event, forms::kAltBit));
}

}  // namespace detail

std::optional<KeyEvent> characterKey(char32_t ch) {
  using detail::plainKey;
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
  auto byte = detail::cp437Byte(ch);
  if (!byte) return std::nullopt;
  return forms::charKey(*byte);
}

}  // namespace terminal
