// Text-to-number and number-to-text conversions and the stepping of numeric boxes.
// Input: step selector, step scale, maximum (16 bit), minimum (16 bit), then the box text; the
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
  const uint8_t stepSel = in.byte();
  const int scale = in.byte() & 7;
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

  // A numeric box's steps: +-1, 10, 100, 1000; now and then a step of any size.
  const double steps[] = {1, 10, 100, 1000};
  double step = steps[scale & 3] * ((stepSel & 1) ? -1 : 1);
  if (stepSel & 0x80) step = (static_cast<double>(stepSel & 0x7E) - 63) * (scale + 1) * 1e3;
  const std::string out = sd::steppedNumberText(text, step, maximum, minimum);
  FUZZ_CHECK(!out.empty() && out[0] != ' ');
  if (std::fabs(value) < 1e30) {
    const double v = static_cast<float>(value);
    double want = static_cast<float>(v + static_cast<float>(step));
    // Only the bound in the direction of the step applies.
    if (step >= 0 && want > maximum) want = maximum;
    if (step < 0 && want < minimum) want = minimum;
    if (!near(sd::leadingNumber(out), static_cast<float>(want))) fail("stepped value");
  }
  return 0;
}
