// Bracketed paste: everything between "ESC [200~" and "ESC [201~" is text, however it looks,
// delivered as one event of code page 437 bytes. The driver hands the open paste its bytes
// (takePaste) and ends it at the marker, after a long pause or at the end of input (endPaste).
#include <algorithm>
#include <utility>

#include "forms/cp437.h"
#include "terminal/input_items.h"
#include "terminal/key_decoder.h"

namespace terminal {
namespace {

constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

}  // namespace

std::string pasteToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());  // no character gives more than one byte
  size_t pos = 0;
  while (pos < utf8.size()) {
    if (detail::printableAscii(static_cast<uint8_t>(utf8[pos]))) {
      out += utf8[pos++];  // stands for itself in code page 437
      continue;
    }
    const forms::cp437::Utf8Char read = forms::cp437::readUtf8(utf8.substr(pos));
    if (read.cut) break;  // the paste ends inside a character: no text
    pos += read.length;
    const char32_t ch = read.ch;
    if (ch == '\r') {
      if (pos < utf8.size() && utf8[pos] == '\n') ++pos;
      out += '\n';
    } else if (ch == '\n' || ch == '\t') {
      out += static_cast<char>(ch);
    } else if (auto byte = detail::cp437Byte(ch)) {
      out += static_cast<char>(*byte);
    }
  }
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

}  // namespace terminal
