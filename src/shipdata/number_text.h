// Number <-> text conversions of the old BASIC dialect, used by every window and the report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace shipdata {

// The number the text begins with: leading blanks skipped, optional sign, digits, fraction,
// exponent; reading stops at the first character that cannot continue the number; no number
// gives 0. Never throws; huge exponents give +/-infinity, which the clamps below handle.
double leadingNumber(std::string_view text);

// Nearest whole number, halves to even (12.5 -> 12, 13.5 -> 14). NaN gives 0.
double roundHalfEven(double value);

// Rounded and clamped into the field's range; never overflows whatever the input.
int16_t toInt16Clamped(double value);  // -32768..32767
uint8_t toUInt8Clamped(double value);  // 0..255 (negatives become 0)
int32_t toInt32Clamped(double value);

// Decimal digits with "-" for negatives, no leading blank: 1200, -5, 0.
std::string decimalText(long long value);

// A whole number with its sign position: " 12" / "-5". ("as text" in the report)
std::string signedText(long long value);

// Single precision with at most 7 significant digits, trailing zeros dropped, no leading
// blank: 13.5, 32000, -32000, 1E+07 for very large magnitudes.
std::string singleText(float value);

// The number the text begins with, moved by step (negative steps go down) in single precision,
// as text. Going up the result is at most maximum, going down at least minimum: only the bound
// in the direction of the step applies.
std::string steppedNumberText(std::string_view text, double step, double maximum, double minimum);

}  // namespace shipdata
