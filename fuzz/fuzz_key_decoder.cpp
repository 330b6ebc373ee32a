// The terminal key decoder: raw bytes as the terminal sends them, and bursts of curses keys.
// Input: the raw bytes; the same bytes are also read as a burst of curses keys and as a
// keyname() text for an extended key.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz_support.h"
#include "terminal/key_decoder.h"

using namespace fuzzsupport;

namespace {

void checkKey(const forms::KeyEvent& k) {
  FUZZ_CHECK((k.shift & ~7) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  for (const terminal::InputEvent& e : terminal::decodeBytes(bytes)) {
    if (const auto* k = std::get_if<forms::KeyEvent>(&e)) {
      checkKey(*k);
    } else {
      const auto& m = std::get<forms::MouseEvent>(e);
      FUZZ_CHECK(m.row >= 0 && m.col >= 0);
      FUZZ_CHECK(m.kind != forms::MouseEvent::Kind::DoubleClick);
    }
  }

  // Every three bytes make one curses key: a flag byte and a 16-bit value. A name registered
  // from the input must be usable afterwards or refused.
  terminal::KeyDecoder decoder;
  std::vector<terminal::CursesKey> burst;
  Cursor in(data, size);
  while (!in.done()) {
    const uint8_t flag = in.byte();
    terminal::CursesKey k;
    k.function = flag & 1;
    k.value = k.function ? 0400 + in.u16() % 0500 : in.u16() | (flag >> 1) << 16;
    burst.push_back(k);
  }
  if (size > 2) {
    const int code = 01000 + data[0];
    if (decoder.addNamedKey(code, bytes.substr(1, 8))) FUZZ_CHECK(decoder.functionKey(code));
  }
  for (const forms::KeyEvent& k : decoder.decode(burst)) checkKey(k);
  for (const auto& k : burst) {
    if (!k.function) {
      if (auto ev = terminal::characterKey(static_cast<char32_t>(k.value))) checkKey(*ev);
    }
    (void)terminal::modifierBits(k.value & 15);
  }

  terminal::ClickTracker clicks;
  int64_t now = 0;
  for (size_t i = 0; i + 1 < size; i += 2) {
    now += data[i] * 7;
    (void)clicks.press(data[i + 1] & 7, data[i + 1] >> 3, now);
  }
  return 0;
}
