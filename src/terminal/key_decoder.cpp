// The decoder's driver: it keeps the bytes of a read that are not decoded yet, cuts them into
// items (typed characters and meta keys: typed_text.cpp; what follows an ESC: key_sequences.cpp,
// mouse_reports.cpp and control_strings.cpp) and hands an open paste its bytes (paste.cpp). An
// item cut by the end of a read waits for the next read, with how far its scan got.
#include "terminal/key_decoder.h"

#include <charconv>
#include <cstring>
#include <system_error>
#include <utility>
#include <variant>

#include "terminal/input_items.h"

namespace terminal {

using detail::SequenceScan;

int escapeDelayMs(const char* escdelay) {
  if (escdelay == nullptr || *escdelay == '\0') return kDefaultEscapeDelayMs;
  const char* end = escdelay + std::strlen(escdelay);
  unsigned long long ms = 0;
  const auto [stop, error] = std::from_chars(escdelay, end, ms);
  if (stop != end) return kDefaultEscapeDelayMs;  // not a whole number
  if (error == std::errc::result_out_of_range || ms > kLongestEscapeDelayMs)
    return kLongestEscapeDelayMs;
  return static_cast<int>(ms);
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
    if (const auto c = static_cast<uint8_t>(s[pos]); detail::printableAscii(c)) {
      out.emplace_back(detail::asciiKey(c));  // what typedAt gives, without the steps
      ++pos;
      continue;
    }
    const detail::Reading how{final, utf8_};
    const auto byte = static_cast<uint8_t>(s[pos]);
    detail::Step step = byte == detail::kEsc ? detail::escapeAt(s, pos, how, scan_)
                        : !utf8_ && detail::c1StringIntro(byte)
                            ? detail::stringAt(s, pos, how, scan_)
                            : detail::typedAt(s, pos, false, how);
    if (step.cut) {
      if (!final) {
        cut = true;
        break;
      }
      pos = step.end;
      continue;
    }
    pos = step.end;
    if (step.event) {
      if (const auto* report = std::get_if<ModeReport>(&*step.event))
        keep(*report);
      else if (const auto* key = std::get_if<forms::KeyEvent>(&*step.event))
        out.emplace_back(*key);
      else
        out.emplace_back(std::get<forms::MouseEvent>(*step.event));
    }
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

void InputDecoder::keep(const ModeReport& report) {
  for (ModeReport& kept : modes_) {
    if (kept.mode == report.mode) {
      kept.state = report.state;
      return;
    }
  }
  if (modes_.size() < kModesKept) modes_.push_back(report);
}

std::optional<int> InputDecoder::modeState(int mode) const {
  for (const ModeReport& kept : modes_)
    if (kept.mode == mode) return kept.state;
  return std::nullopt;
}

std::vector<InputEvent> decodeBytes(std::string_view bytes, bool utf8) {
  InputDecoder decoder(utf8);
  std::vector<InputEvent> out = decoder.feed(bytes);
  for (auto& event : decoder.finish()) out.push_back(std::move(event));
  return out;
}

}  // namespace terminal
