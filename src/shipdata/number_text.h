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

// The new text of a numeric box after an arrow key (38 Up, 40 Down) with the shift state
// (1 Shift, 2 Ctrl, 4 Alt): step 1, 10 (Shift), 100 (Ctrl), 1000 (Shift+Ctrl); with Alt 1.
// Only the bound in the direction of the step applies. Other keys return the text unchanged.
std::string StepValueText(std::string_view text, int keyCode, int shift, double maximum,
                          double minimum);

}  // namespace shipdata
