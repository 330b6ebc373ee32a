/*
 * Translates between code page 437 bytes, Unicode code points, UTF-8 and plain ASCII. One glyph
 * table drives both directions: bytes index it directly, and code points go through a hash map
 * built from it on first use. UTF-8 input is split by readUtf8, which decodeUtf8 repeats over a
 * whole string, and the string converters then map each code point on its own. Bytes below 0x20
 * count as glyphs here, not as control codes, so a line feed has no byte while U+25D9 maps to
 * 0x0A.
 */
#include "forms/cp437.h"

#include <array>
#include <unordered_map>

namespace forms::cp437 {
namespace {

// Indexed by byte, so the order is the mapping. The code points must stay distinct, or a byte
// would no longer survive the trip through reverseTable.
constexpr std::array<char32_t, 256> kGlyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// 0x80-0xFF in plain ASCII.
constexpr char kHighAscii[] =
    "????????????????????????????????"  // accented letters, currency signs
    "????????"                          // accented letters, ordinals
    "?--?"                              // inverted question mark, not signs, one half
    "?!<>"                              // one quarter, inverted exclamation mark, quotes
    "###|++++++|+++++"                  // shades, box drawing
    "++++-++++++++-++"                  // box drawing
    "+++++++++++#####"                  // box drawing, blocks
    "????????????????"                  // Greek letters, infinity, intersection
    "=+><()/~o..Vn2# ";
// 128 characters for 0x80-0xFF plus the terminating NUL; a miscounted row would shift every later
// fallback. Byte 0xC4 reads index 68, the '-' in the second box drawing row.
static_assert(sizeof(kHighAscii) == 129);

const std::unordered_map<char32_t, uint8_t>& reverseTable() {
  static const auto table = [] {
    std::unordered_map<char32_t, uint8_t> map;
    // The counter is an int because a uint8_t would wrap at 255 and never end the loop.
    for (int b = 0; b < 256; ++b) map.emplace(kGlyphs[b], static_cast<uint8_t>(b));
    return map;
  }();
  return table;
}

// What a lead byte starts: the sequence's length, the bits the lead carries and the range
// its second byte must lie in. The narrowed ranges after E0, ED, F0 and F4 are what keeps
// overlong forms, surrogates and values beyond U+10FFFF out.
struct Lead {
  int length = 0;  // 0: no character starts with this byte
  char32_t bits = 0;
  uint8_t secondMin = 0x80, secondMax = 0xBF;
};

Lead leadOf(uint8_t byte) {
  if (byte < 0x80) return {1, byte};
  // C0 and C1 are left out because they could only start overlong forms of ASCII. They end up at
  // length 0, as do stray continuation bytes and F5-FF.
  if (byte >= 0xC2 && byte <= 0xDF) return {2, static_cast<char32_t>(byte & 0x1F)};
  if (byte >= 0xE0 && byte <= 0xEF) {
    const char32_t bits = byte & 0x0F;
    if (byte == 0xE0) return {3, bits, 0xA0, 0xBF};
    if (byte == 0xED) return {3, bits, 0x80, 0x9F};
    return {3, bits};
  }
  if (byte >= 0xF0 && byte <= 0xF4) {
    const char32_t bits = byte & 0x07;
    if (byte == 0xF0) return {4, bits, 0x90, 0xBF};
    if (byte == 0xF4) return {4, bits, 0x80, 0x8F};
    return {4, bits};
  }
  return {};
}

}  // namespace

char32_t toUnicode(uint8_t byte) {
  return kGlyphs[byte];
}

std::optional<uint8_t> fromUnicode(char32_t ch) {
  const auto& table = reverseTable();
  auto it = table.find(ch);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::optional<uint8_t> typed(char32_t ch) {
  auto byte = fromUnicode(ch);
  // Drops glyphs that sit on control positions: U+263A maps to 0x01 and U+2302 to 0x7F, so neither
  // can be entered, though fromUnicode accepts both.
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

char32_t shownInUnicode(char32_t ch) {
  // Must come before the control test, which would otherwise turn an empty cell into kReplacement.
  if (ch == 0) return U' ';
  const bool control = ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
  const bool noCharacter = (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF;
  return control || noCharacter ? kReplacement : ch;
}

char shownInAscii(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
  const auto byte = fromUnicode(ch);
  // Goes through the code page to reuse its fallbacks: U+2502 becomes 0xB3 and then '|'. A code
  // point outside the table gives '?'.
  return byte ? asciiFallback(*byte) : '?';
}

// The text must not be empty, since the first byte is read unchecked. A sequence that is valid so
// far but runs out of text comes back as cut, with all the remaining bytes as its length, so a
// caller can tell it from a malformed one.
Utf8Char readUtf8(std::string_view text) {
  const Lead lead = leadOf(static_cast<uint8_t>(text[0]));
  if (lead.length == 0) return {};
  char32_t ch = lead.bits;
  const auto length = static_cast<size_t>(lead.length);
  for (size_t i = 1; i < length; ++i) {
    if (i >= text.size()) return {kReplacement, text.size(), true};
    const auto next = static_cast<uint8_t>(text[i]);
    // Only the second byte has a range that depends on the lead; later ones take any continuation
    // byte.
    const uint8_t low = i == 1 ? lead.secondMin : 0x80, high = i == 1 ? lead.secondMax : 0xBF;
    if (next < low || next > high) return {};
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    ch = (ch << 6) | (next & 0x3F);
  }
  return {ch, length, false};
}

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  // Every step consumes at least one byte per code point, so the byte count is an upper bound.
  // This relies on a default Utf8Char having a nonzero length; with zero the loop would not end.
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Char read = readUtf8(text);
    // Nothing more will arrive here, so an unfinished tail is replaced byte by byte instead of
    // being skipped whole as read.length would do.
    if (read.cut) {
      out += kReplacement;
      text.remove_prefix(1);
      continue;
    }
    out += read.ch;
    text.remove_prefix(read.length);
  }
  return out;
}

void appendUtf8(std::string& out, char32_t ch) {
  // Surrogates and values past U+10FFFF have no valid UTF-8 form, so they are swapped before the
  // length is chosen.
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = kReplacement;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    // U+2502 takes this branch and becomes E2 94 82.
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

// Lossy but one byte per code point: whatever typed refuses, line breaks and tabs included,
// becomes '?'.
std::string bytesFromUtf8(std::string_view utf8) {
  std::string out;
  for (char32_t ch : decodeUtf8(utf8)) {
    const auto byte = typed(ch);
    out += byte ? static_cast<char>(*byte) : '?';
  }
  return out;
}

std::string utf8FromBytes(std::string_view bytes) {
  std::string out;
  for (char b : bytes) appendUtf8(out, toUnicode(static_cast<uint8_t>(b)));
  return out;
}

// All or nothing: one code point without a byte discards the result. It uses fromUnicode rather
// than typed, so glyphs below 0x20 are kept and the output of utf8FromBytes converts back to the
// same bytes. Empty input gives an empty string, not nullopt.
std::optional<std::string> exactBytesFromUtf8(std::string_view utf8) {
  std::string out;
  for (char32_t ch : decodeUtf8(utf8)) {
    const auto byte = fromUnicode(ch);
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
  }
  return out;
}

}  // namespace forms::cp437
