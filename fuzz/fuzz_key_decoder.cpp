// The terminal input decoder: raw bytes as the terminal sends them, whole and as a stream of
// reads with escape delays between some of them (keys, mouse reports, bracketed paste, answers
// and control strings), in a UTF-8 locale or another. Without a delay the reads give the events
// of the whole input.
// Input: the first byte picks the read sizes, the delays and the locale; the rest are the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "fuzz_support.h"
#include "terminal/key_decoder.h"

using namespace fuzzsupport;

namespace {

void check(const std::vector<terminal::InputEvent>& events) {
  for (const terminal::InputEvent& e : events) {
    if (const auto* k = std::get_if<forms::KeyEvent>(&e)) {
      FUZZ_CHECK((k->shift & ~7) == 0);
    } else if (const auto* m = std::get_if<forms::MouseEvent>(&e)) {
      FUZZ_CHECK(m->row >= 0 && m->col >= 0);
      FUZZ_CHECK(m->kind != forms::MouseEvent::Kind::DoubleClick);
    } else {
      const auto& text = std::get<terminal::PasteEvent>(e).bytes;
      FUZZ_CHECK(!text.empty() && text.size() <= terminal::kPasteLimit);
      for (unsigned char c : text) FUZZ_CHECK(c >= 0x20 || c == '\n' || c == '\t');
      for (unsigned char c : text) FUZZ_CHECK(c != 0x7F);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t shape = data[0];
  const bool utf8 = (shape & 0x20) == 0;
  const bool delays = (shape & 0x10) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<terminal::InputEvent> whole = terminal::decodeBytes(bytes, utf8);
  check(whole);

  terminal::InputDecoder decoder(utf8);
  const size_t step = 1 + (shape & 15);
  static std::vector<terminal::InputEvent> events;  // one buffer for every read
  events.clear();
  for (size_t at = 0; at < bytes.size(); at += step) {
    decoder.feed(bytes.substr(at, step), events);
    if (delays && (at / step) % 3 == 0)
      for (auto& event : decoder.expire()) events.push_back(std::move(event));
  }
  for (auto& event : decoder.finish()) events.push_back(std::move(event));
  check(events);
  FUZZ_CHECK(!decoder.waiting() && !decoder.inPaste());
  if (!delays) FUZZ_CHECK(events == whole);

  terminal::ClickTracker clicks;
  int64_t now = 0;
  for (size_t i = 0; i + 1 < size; i += 2) {
    now += data[i] * 7;
    (void)clicks.press(data[i + 1] & 7, data[i + 1] >> 3, now);
  }
  (void)terminal::pasteToCp437(bytes);
  return 0;
}
