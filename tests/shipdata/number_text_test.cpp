/*
 * Pins down how text becomes a number and how a number becomes text again. leadingNumber reads the
 * number a text begins with, the clamping functions round such a value into an integer type, and
 * the text functions print it. steppedNumberText covers the whole round, from text through a step
 * and a bound back to text. The tables are walked with EXPECT, so one failing row does not hide
 * the rows after it, and the tests share no state.
 */
#include "shipdata/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace shipdata;

// Leading blanks and tabs are skipped and reading stops at the first character that does not fit,
// so "12.5.6" gives 12.5 and "0x10" gives 0. D marks an exponent as E does, and an exponent
// without digits is dropped: "3e+" is 3.
TEST(LeadingNumber, TakesTheNumberTheTextBeginsWith) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"12", 12},        {"  42", 42},     {"12abc", 12},  {"abc", 0},        {"", 0},
      {" -3.5e2", -350}, {"+7", 7},        {"1.5E+1", 15}, {"2d2", 200},      {"2D-1", 0.2},
      {"3e", 3},         {"3e+", 3},       {".", 0},       {"-", 0},          {"-.", 0},
      {".5", 0.5},       {"-.25x", -0.25}, {"7.", 7},      {"1 2", 1},        {"--1", 0},
      {"0x10", 0},       {"12.5.6", 12.5}, {"\t9", 9},     {"1e-2abc", 0.01},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << c.text;
}

TEST(LeadingNumber, HugeInputsDoNotCrash) {
  EXPECT_TRUE(std::isinf(leadingNumber("1e400")));
  EXPECT_LT(leadingNumber("-1e400"), -1e300);
  EXPECT_EQ(leadingNumber("1e-400"), 0.0);
  // 300 nines come to about 1e300, which a double still holds, so this stays finite.
  std::string digits(300, '9');
  EXPECT_GT(leadingNumber(digits), 1e299);
  // Here the exponent itself has 300 digits, too many for any built-in integer type, and must
  // still end in infinity.
  std::string longExponent = "1e" + std::string(300, '9');
  EXPECT_TRUE(std::isinf(leadingNumber(longExponent)));
  EXPECT_EQ(toInt16Clamped(leadingNumber(digits)), 32767);
}

// Clamping follows rounding: 255.5 rounds to the even 256 and is then held to 255 as a uint8_t,
// while 254.5 rounds down to 254.
TEST(Rounding, HalvesGoToEvenAndClampsHoldAnyInput) {
  struct Case {
    double in;
    double rounded;
    int16_t i16;
    uint8_t u8;
  } cases[] = {
      {12.5, 12, 12, 12},
      {13.5, 14, 14, 14},
      {-12.5, -12, -12, 0},
      {0.5, 0, 0, 0},
      {1.5, 2, 2, 2},
      {254.5, 254, 254, 254},
      {255.5, 256, 256, 255},
      {1e40, 1e40, 32767, 255},
      {-1e40, -1e40, -32768, 0},
      {32767.4, 32767, 32767, 255},
      {-32768.6, -32769, -32768, 0},
      {4503599627370495.5, 4503599627370496.0, 32767, 255},  // the last halves below 2^52
      {-4503599627370494.5, -4503599627370494.0, -32768, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roundHalfEven(c.in), c.rounded) << c.in;
    EXPECT_EQ(toInt16Clamped(c.in), c.i16) << c.in;
    EXPECT_EQ(toUInt8Clamped(c.in), c.u8) << c.in;
  }
  // NaN needs a result of its own, since no comparison with a bound catches it and converting it
  // to an integer is undefined in C++.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(roundHalfEven(nan), 0);
  EXPECT_EQ(toInt16Clamped(nan), 0);
  EXPECT_EQ(toUInt8Clamped(inf), 255);
  EXPECT_EQ(toInt32Clamped(-inf), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(toInt32Clamped(2147483647.4), 2147483647);
}

TEST(NumberText, DecimalAndSignedTexts) {
  EXPECT_EQ(decimalText(1200), "1200");
  EXPECT_EQ(decimalText(-5), "-5");
  EXPECT_EQ(decimalText(0), "0");
  // A number that is not negative gets a blank where the minus sign would stand, zero included.
  EXPECT_EQ(signedText(12), " 12");
  EXPECT_EQ(signedText(-5), "-5");
  EXPECT_EQ(signedText(0), " 0");
}

// At most seven significant digits are shown and the zero before the point is dropped. 9999999 is
// still written out, while 1e7 turns to exponent form.
TEST(NumberText, SingleTextLikeTheOldDialect) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0"},
      {-0.0f, "0"},
      {12.5f, "12.5"},
      {13.5f, "13.5"},
      {32000.0f, "32000"},
      {-32000.0f, "-32000"},
      {1.0f, "1"},
      {0.5f, ".5"},
      {-0.25f, "-.25"},
      {0.1f, ".1"},
      {1234567.0f, "1234567"},
      {9999999.0f, "9999999"},
      {1e7f, "1E+07"},
      {12345678.0f, "1.234568E+07"},
      {-2.5e10f, "-2.5E+10"},
      {1e-7f, ".0000001"},
      {1e-8f, "1E-08"},
      {3.14159265f, "3.141593"},
      {100.0f, "100"},
      {1.0e6f, "1000000"},
      {123.4567f, "123.4567"},
  };
  for (const Case& c : cases) EXPECT_EQ(singleText(c.value), c.text) << c.value;
  EXPECT_EQ(singleText(std::numeric_limits<float>::quiet_NaN()), "0");
  EXPECT_EQ(singleText(std::numeric_limits<float>::infinity()), "3.402823E+38");
}

// Only the bound that lies in the direction of the step applies: 31995 plus 10 stops at 32000, but
// 40000 minus 1 gives 39999 although the maximum is 32000. Text without a number counts as 0.
TEST(SteppedNumberText, StepsAndClampsInTheStepsDirection) {
  struct Case {
    const char* text;
    double step, max, min;
    const char* result;
  } cases[] = {
      {"31995", 10, 32000, 0, "32000"},  // clamped to the maximum
      {"500", -1000, 255, 0, "0"},       // clamped to the minimum
      {"", 1, 32000, 0, "1"},
      {"7", 1, 32000, 0, "8"},
      {"7", 100, 32000, 0, "107"},
      {"7", -10, 32000, -100, "-3"},
      {"40000", -1, 32000, 0, "39999"},  // the upper bound is not applied going down
      {"-50", 1, 255, 0, "-49"},         // nor the lower bound going up
      {"12.5", 1, 32000, 0, "13.5"},
      {"abc", 1, 255, 0, "1"},
      {"255", 1, 255, 0, "255"},
      {"0", -1, 255, 0, "0"},
      {"1e400", 1, 32000, 0, "32000"},
      {"-1e400", -1, 32000, -32768, "-32768"},
      {"16777216", 1, 1e9, 0, "1.677722E+07"},  // single precision
  };
  for (const Case& c : cases)
    EXPECT_EQ(steppedNumberText(c.text, c.step, c.max, c.min), c.result)
        << c.text << " step " << c.step;
}

}  // namespace
