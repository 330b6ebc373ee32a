/*
 * Prepares text for messages and for the terminal. escapedControls, cutText and the report
 * conversion all work through their input from the front, the first two by whole UTF-8 characters
 * and the last by single bytes. keyText cuts and quotes but does not escape control characters, so
 * its result still has to pass through escapedControls before it is printed.
 */
#include "cli/message_text.h"

#include <algorithm>
#include <cstdio>

#include "forms/cp437.h"

namespace cli {
namespace {

void appendHex(std::string& out, unsigned char byte) {
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02x", byte);
  out += hex;
}

// Characters that show nothing or reorder what follows them.
bool invisible(char32_t c) {
  return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x180E ||
         (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
         c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF9 && c <= 0xFFFB) ||
         (c >= 0xE0000 && c <= 0xE0FFF);
}

}  // namespace

std::string escapedControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const forms::cp437::Utf8Char c = forms::cp437::readUtf8(text);
    // A genuine U+FFFD decodes to the same value as a bad byte; comparing the source bytes lets
    // the genuine one through.
    const bool malformed =
        c.ch == forms::cp437::kReplacement && text.substr(0, c.length) != "\xEF\xBF\xBD";
    const bool control = c.ch < 0x20 || (c.ch >= 0x7F && c.ch < 0xA0);
    if (malformed || c.cut || control) {
      // Works byte by byte, so U+0085 is shown as \xc2\x85.
      for (size_t i = 0; i < c.length; ++i) appendHex(out, static_cast<unsigned char>(text[i]));
    } else if (invisible(c.ch)) {
      char code[12];
      std::snprintf(code, sizeof code, c.ch > 0xFFFF ? "\\U%08x" : "\\u%04x",
                    static_cast<unsigned>(c.ch));
      out += code;
    } else {
      out.append(text.substr(0, c.length));
    }
    text.remove_prefix(c.length);
  }
  return out;
}

std::string cutText(std::string_view text, size_t most) {
  size_t at = 0;
  for (size_t n = 0; n < most && at < text.size(); ++n)
    at += forms::cp437::readUtf8(text.substr(at)).length;
  if (at >= text.size()) return std::string(text);
  return std::string(text.substr(0, at)) + "...";
}

std::string keyText(std::string_view key) {
  const bool plain = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (plain) return cutText(key);
  std::string quoted = "\"";
  // The key is cut before it is escaped, so a cut cannot separate a backslash from the character
  // it protects.
  for (const char c : cutText(key)) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string reportForTerminal(std::string_view report) {
  std::string out;
  out.reserve(report.size() + report.size() / 4);
  for (size_t i = 0; i < report.size(); ++i) {
    // For CR CR LF at i = 0, j stops at 2, one newline is written and the loop goes on at 3. A CR
    // without a following LF, or an LF without a CR before it, is shown as its glyph.
    size_t j = i;
    while (j < report.size() && report[j] == '\r') ++j;
    if (j > i && j < report.size() && report[j] == '\n') {
      out += '\n';
      i = j;
      continue;
    }
    const auto byte = static_cast<uint8_t>(report[i]);
    if (byte == 0)
      out += ' ';
    else
      forms::cp437::appendUtf8(out, forms::cp437::toUnicode(byte));
  }
  return out;
}

}  // namespace cli
