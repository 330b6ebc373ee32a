// Control strings: OSC ("ESC ]"), DCS ("ESC P"), APC ("ESC _"), PM ("ESC ^") and SOS ("ESC X").
// No key sends one; they are the terminal's answers to queries (colours, XTVERSION, XTGETTCAP,
// kitty's graphics answers "ESC _ G ... ESC \"), which may come late, after the reader of the
// query has given up. Each is dropped to its end, whatever it holds.
//
// A string ends at ST ("ESC \", or 0x9C where the characters are not UTF-8: in UTF-8 it is a
// continuation byte of text in the string), at BEL after OSC (xterm's form), and at any other
// ESC, which is not part of it but the start of the next item, as DEC's parser has it: so a
// string whose end was lost loses no key sequence after it. One that runs to kSequenceLimit
// bytes is dropped there and what follows is read as input again; one cut by the end of a read
// is dropped when no more bytes come within the escape delay.
//
// The introducers are also Alt+]/P/_/^/X typed with meta sending ESC (and, in 8-bit form, the
// eighth-bit meta of Ctrl+P, Ctrl+X, Ctrl+], Ctrl+^ and Ctrl+_): an introducer with nothing
// after it, or ended at once by another ESC, is that key.
#include <algorithm>
#include <optional>

#include "terminal/input_items.h"
#include "terminal/key_decoder.h"

namespace terminal::detail {
namespace {

constexpr char kBell = '\x07';
constexpr auto kStringTerminator = static_cast<char>(0x9C);

// The key the introducer at pos stands for when no string follows it.
std::optional<ItemEvent> introducerKey(std::string_view s, size_t pos, Reading how) {
  if (s[pos] != kEsc) return metaKey(static_cast<uint8_t>(s[pos]));
  return typedAt(s, pos + 1, true, how).event;
}

}  // namespace

bool stringIntro(char byte) {
  return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

Step stringAt(std::string_view s, size_t pos, Reading how, SequenceScan& scan) {
  const size_t n = s.size();
  const bool eightBit = s[pos] != kEsc;
  const size_t start = pos + (eightBit ? 1 : 2);
  const char intro = eightBit ? static_cast<char>(static_cast<uint8_t>(s[pos]) - 0x40) : s[pos + 1];
  // The string ends before `at`, which is read next; an empty one is the introducer's key.
  const auto endsBefore = [&](size_t at) {
    return done(at, at == start ? introducerKey(s, pos, how) : std::nullopt);
  };
  if (scan.kind != SequenceScan::Kind::String || scan.start != start)
    restartScan(scan, SequenceScan::Kind::String, start);
  const size_t limit = std::min(n, start + kSequenceLimit);
  size_t at = scan.end;
  for (; at < limit; ++at) {
    const char c = s[at];
    if (c == kEsc) {
      if (at + 1 >= n) break;  // ST or the next item: the next byte tells
      if (s[at + 1] == '\\') return done(at + 2);
      return endsBefore(at);
    }
    if ((c == kBell && intro == ']') || (c == kStringTerminator && !how.utf8)) return done(at + 1);
  }
  if (at == start + kSequenceLimit) return done(at);  // too long: what follows is input again
  scan.end = at;
  if (!how.final) return cutAt(n);
  // No more bytes: a string cut short is dropped; a lone ESC after it is Esc.
  return endsBefore(at);
}

}  // namespace terminal::detail
