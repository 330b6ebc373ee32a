// Text-to-number and number-to-text conversions and the arrow-key stepping of numeric boxes.
// Input: key selector, shift state, maximum (16 bit), minimum (16 bit), then the box text; the
// first four text bytes are also taken as the raw bits of a float.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "shipdata/number_text.h"

using namespace fuzzsupport;
namespace sd = shipdata;

namespace {

bool near(double got, double want) {
  return std::fabs(got - want) <= 1e-6 * std::fabs(want) + 1e-30;
}

void checkSingleText(float f) {
  const std::string t = sd::singleText(f);
  FUZZ_CHECK(!t.empty() && t.size() <= 15);
  FUZZ_CHECK(t[0] != ' ');
  if (std::isfinite(f)) {
    // Seven significant digits come back as the same number, near enough.
    FUZZ_CHECK(near(sd::leadingNumber(t), f));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Cursor in(data, size);
  const uint8_t keySel = in.byte();
  const int shift = in.byte() & 7;
  const double maximum = in.u16();
  const double minimum = in.u16();
  const size_t head = size < 6 ? size : 6;
  const std::string_view text(reinterpret_cast<const char*>(data) + head, size - head);

  const double value = sd::leadingNumber(text);
  FUZZ_CHECK(!std::isnan(value));
  const double rounded = sd::roundHalfEven(value);
  FUZZ_CHECK(!std::isnan(rounded));
  if (std::isfinite(value)) {
    FUZZ_CHECK(std::fabs(rounded - value) <= 0.5);
    FUZZ_CHECK(rounded == std::floor(rounded));
  }
  const int32_t i32 = sd::toInt32Clamped(value);
  const int16_t i16 = sd::toInt16Clamped(value);
  const uint8_t u8 = sd::toUInt8Clamped(value);
  if (std::fabs(value) < 1e9) FUZZ_CHECK(i32 == static_cast<int32_t>(rounded));
  FUZZ_CHECK(i16 == (i32 < -32768 ? -32768 : i32 > 32767 ? 32767 : i32));
  FUZZ_CHECK(u8 == (i32 < 0 ? 0 : i32 > 255 ? 255 : i32));
  FUZZ_CHECK(sd::leadingNumber(sd::decimalText(i32)) == i32);
  FUZZ_CHECK(sd::leadingNumber(sd::signedText(i32)) == i32);

  if (text.size() >= 4) {
    float bits;
    std::memcpy(&bits, text.data(), sizeof bits);
    checkSingleText(bits);
  }
  if (std::fabs(value) < 1e30) checkSingleText(static_cast<float>(value));

  const int keyCode = (keySel & 3) == 0 ? 38 : (keySel & 3) == 1 ? 40 : keySel;
  const std::string out = sd::StepValueText(text, keyCode, shift, maximum, minimum);
  if (keyCode != 38 && keyCode != 40) {
    FUZZ_CHECK(out == text);
    return 0;
  }
  FUZZ_CHECK(!out.empty() && out[0] != ' ');
  if (std::fabs(value) < 1e30) {
    const double step = shift == 1 ? 10 : shift == 2 ? 100 : shift == 3 ? 1000 : 1;
    const double v = static_cast<float>(value);
    double want = keyCode == 38 ? v + step : v - step;
    // Only the bound in the direction of the step applies.
    if (keyCode == 38 && want > maximum) want = maximum;
    if (keyCode == 40 && want < minimum) want = minimum;
    if (!near(sd::leadingNumber(out), static_cast<float>(want))) fail("stepped value");
  }
  return 0;
}
