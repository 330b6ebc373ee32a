#include "terminal/cp437.h"

namespace terminal {
namespace {

// 0x80-0xFF in plain ASCII.
constexpr char kHighAscii[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--?"
    "?!<>"
    "###|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#####"
    "aBGpSsutPTOd8pen=+><()/~o..Vn2# ";
// 128 characters and the closing NUL, so byte - 0x80 stays inside: 0xC4 reads index 68, '-'.
static_assert(sizeof(kHighAscii) == 129);

}  // namespace

std::optional<uint8_t> typedCp437(char32_t ch) {
  auto byte = unicodeToCp437(ch);
  if (!byte || *byte < 0x20 || *byte == 0x7F) return std::nullopt;
  return byte;
}

char asciiFallback(uint8_t byte) {
  if (byte >= 0x80) return kHighAscii[byte - 0x80];
  if (byte >= 0x20 && byte < 0x7F) return static_cast<char>(byte);
  switch (byte) {
    case 0x00:
      return ' ';
    case 0x07:
      return '*';
    case 0x10:
    case 0x1A:
      return '>';
    case 0x11:
    case 0x1B:
      return '<';
    case 0x18:
    case 0x1E:
      return '^';
    case 0x19:
    case 0x1F:
      return 'v';
    default:
      return '?';
  }
}

}  // namespace terminal
