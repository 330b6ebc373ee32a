#include "shipdata/number_text.h"

#include <locale.h>
#include <stdlib.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

namespace shipdata {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// strtod in the "C" locale, whatever LC_NUMERIC the program runs under.
double parseC(const std::string& text) {
  static locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  if (c) return strtod_l(text.c_str(), nullptr, c);
  return std::strtod(text.c_str(), nullptr);
}

template <typename T>
T clampRounded(double value) {
  double r = roundHalfEven(value);
  if (r <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (r >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(r);
}

}  // namespace

double leadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  // Collect the longest prefix that forms a number and hand only that to strtod.
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool digits = false;
  while (i < text.size() && isDigit(text[i])) {
    number += text[i++];
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && isDigit(text[i])) {
      number += text[i++];
      digits = true;
    }
  }
  if (!digits) return 0.0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) exponent += text[j++];
      number += exponent;
    }
  }
  double value = parseC(number);
  return std::isnan(value) ? 0.0 : value;
}

double roundHalfEven(double value) {
  if (std::isnan(value)) return 0.0;
  if (std::fabs(value) >= 0x1p52) return value;  // already whole
  // llrint rounds half to even (the default rounding mode) and compiles to one instruction;
  // copysign keeps the sign of a negative that rounds to zero.
  return std::copysign(static_cast<double>(std::llrint(value)), value);
}

int16_t toInt16Clamped(double value) {
  return clampRounded<int16_t>(value);
}

uint8_t toUInt8Clamped(double value) {
  return clampRounded<uint8_t>(value);
}

int32_t toInt32Clamped(double value) {
  return clampRounded<int32_t>(value);
}

std::string decimalText(long long value) {
  return std::to_string(value);
}

std::string signedText(long long value) {
  std::string out = value < 0 ? "" : " ";
  out += std::to_string(value);
  return out;
}

std::string singleText(float value) {
  if (std::isnan(value)) return "0";
  if (std::isinf(value)) value = value > 0 ? FLT_MAX : -FLT_MAX;
  if (value == 0.0f) return "0";

  // Seven significant digits in scientific form, then laid out the way the old dialect does.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(value));
  std::string s = buf;
  bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  size_t e = s.find('e');
  int exponent = std::atoi(s.c_str() + e + 1);
  std::string digits;
  for (size_t k = 0; k < e; ++k)
    if (isDigit(s[k])) digits += s[k];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  if (exponent >= 7 || exponent < -7) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1, std::string::npos);
    }
    char ex[16];
    std::snprintf(ex, sizeof ex, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += ex;
    return out;
  }
  if (exponent >= 0) {
    size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out += digits;
      out.append(whole - digits.size(), '0');
    } else {
      out.append(digits, 0, whole);
      out += '.';
      out.append(digits, whole, std::string::npos);
    }
    return out;
  }
  // Below 1 the old dialect writes no leading zero: .5, -.25
  out += '.';
  out.append(static_cast<size_t>(-exponent - 1), '0');
  out += digits;
  return out;
}

std::string steppedNumberText(std::string_view text, double step, double maximum, double minimum) {
  // Clamped first: a double beyond the float range does not convert.
  const double limit = std::numeric_limits<float>::max();
  const double read = leadingNumber(text);
  const float value = static_cast<float>(read > limit ? limit : (read < -limit ? -limit : read));
  float result = value + static_cast<float>(step);
  if (step >= 0 && result > static_cast<float>(maximum)) result = static_cast<float>(maximum);
  if (step < 0 && result < static_cast<float>(minimum)) result = static_cast<float>(minimum);
  return singleText(result);
}

}  // namespace shipdata
