#include "console/parse_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace console {
namespace {

using Outcome = ParsedNumber::Outcome;

// One typed text and what parseNumber must make of it.
struct Case {
  std::string typed;
  Outcome outcome;
  float value;      // when accepted
  int errorNumber;  // when refused
};

Case accepts(std::string typed, float value) { return {std::move(typed), Outcome::accepted, value, 0}; }
Case refuses(std::string typed, int errorNumber) {
  return {std::move(typed), Outcome::refused, 0.0f, errorNumber};
}

// Compares bit for bit, so a zero with a minus sign does not pass for +0.
void expectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE("typed [" + c.typed + "]");
    ParsedNumber result = parseNumber(c.typed);
    ASSERT_EQ(result.outcome, c.outcome);
    if (c.outcome == Outcome::accepted) {
      EXPECT_EQ(result.value, c.value);
      EXPECT_EQ(std::signbit(result.value), std::signbit(c.value));
      EXPECT_EQ(result.errorNumber, 0);
    } else {
      EXPECT_EQ(result.errorNumber, c.errorNumber);
    }
  }
}

const float kAfterOne = std::nextafter(1.0f, 2.0f);
const float kSmallest = std::numeric_limits<float>::denorm_min();

TEST(ParseNumberTest, BlanksSignsExponentsAndPrefixedNumbers) {
  expectCases({
      accepts("", 0.0f),
      accepts("    ", 0.0f),
      accepts("12", 12.0f),
      accepts("  -3.5E2  ", -350.0f),
      accepts("1 2", 12.0f),
      accepts("- 3 . 5 e 2", -350.0f),
      accepts("2E", 2.0f),
      accepts(".5", 0.5f),
      accepts("E5", 0.0f),
      accepts("-", 0.0f),
      accepts(".", 0.0f),
      refuses("1,5", 0),
      refuses("1.5.2", 0),
      refuses("12abc", 0),
      accepts("&HFF", 255.0f),
      accepts("&hffff", -1.0f),
      accepts("&H8000", -32768.0f),
      accepts("&HFFFF&", 65535.0f),
      accepts("&H10000", 65536.0f),
      accepts("&HFFFFFFFF", -1.0f),
      accepts("&H-1", -1.0f),
      accepts("&O17", 15.0f),
      accepts("&17", 15.0f),
      refuses("&H 1", 0),
      refuses("&8", 0),
      accepts("&H", 0.0f),
      accepts("5%", 5.0f),
      refuses("5.5%", 13),
      refuses("40000%", 13),
      refuses("1E2%", 13),
      refuses("2147483648&", 13),
      refuses("9999999999&", 13),
      accepts("7#", 7.0f),
      accepts("7!", 7.0f),
      refuses("7%%", 0),
      accepts("3.4028235E+38", FLT_MAX),
      refuses("3.4028236E+38", 6),
      refuses("1E39", 6),
      refuses("1D400", 6),
      refuses("1E99999", 6),
      accepts("1E-50", 0.0f),
      accepts("1E-99999", 0.0f),
  });
}

TEST(ParseNumberTest, DecimalFormIgnoresBlanksAndEndsAtTheRightPlace) {
  expectCases({
      accepts("+7", 7.0f),
      accepts("1 . 5", 1.5f),
      accepts("1 e + 2", 100.0f),
      accepts("1d-2", 0.01f),
      accepts("1E-", 1.0f),
      accepts("1E+", 1.0f),
      accepts("-.25", -0.25f),
      accepts("5.", 5.0f),
      // A second point with no digit before it belongs to the number and ends it.
      accepts("..", 0.0f),
      accepts(". .", 0.0f),
      refuses("..5", 0),
      refuses("..E5", 0),
      refuses("1..", 0),
      refuses("0..", 0),
      refuses("1E5.3", 0),
      refuses("1E2E3", 0),
      refuses("+-5", 0),
      refuses("--5", 0),
      refuses("5\t", 0),
      refuses("x", 0),
      refuses("5 &H1", 0),
      refuses("1E400x", 0),
  });
}

TEST(ParseNumberTest, ZeroNeverKeepsItsMinus) {
  expectCases({
      accepts("-0", 0.0f),
      accepts("-0.0E5", 0.0f),
      accepts("-E5", 0.0f),
      accepts("-1E-50", 0.0f),
      accepts("-0%", 0.0f),
      accepts("&H-0", 0.0f),
      accepts("0E99999", 0.0f),
  });
}

TEST(ParseNumberTest, TypeMarksOnDecimalNumbers) {
  expectCases({
      accepts("5 #", 5.0f),
      accepts("2.5!", 2.5f),
      accepts("#", 0.0f),
      refuses("1E40#", 6),
      accepts("1 2 %", 12.0f),
      accepts("5&", 5.0f),
      accepts("32767%", 32767.0f),
      refuses("32768%", 13),
      accepts("-32768%", -32768.0f),
      refuses("-32769%", 13),
      accepts("0000000000000000000032767%", 32767.0f),
      refuses("1.0%", 13),
      refuses("1E0%", 13),
      refuses("%", 13),
      refuses("-%", 13),
      refuses("-&H5", 13),  // "-" with no digits, then a "&" mark
      accepts("2147483647&", 2147483648.0f),
      refuses("2147483648&", 13),
      accepts("-2147483648&", -2147483648.0f),
      refuses("-2147483649&", 13),
      refuses("1234567890123456789&", 13),
      refuses("2.0&", 13),
      // The mark is checked before the value and the rest of the line.
      refuses("1E400%", 13),
      refuses("5%x", 0),
      refuses("5&&", 0),
  });
}

TEST(ParseNumberTest, PrefixedForm) {
  expectCases({
      accepts("  &H10  ", 16.0f),
      accepts("&o17", 15.0f),
      accepts("&h+F", 15.0f),
      accepts("&-17", -15.0f),
      accepts("&", 0.0f),
      accepts("&H-", 0.0f),
      accepts("&H-8000", -32768.0f),
      accepts("&H-FFFF0000", 65536.0f),
      accepts("&H-FFFFFFFF", 1.0f),
      accepts("&O37777777777", -1.0f),
      accepts("&H0000000000FF", 255.0f),
      accepts("&HFFFF!", -1.0f),
      accepts("&HFFFF#", -1.0f),
      accepts("&H80000000", -2147483648.0f),
      // Whole numbers beyond 2^24 round to the nearest Single, ties to even.
      accepts("&H1000001", 16777216.0f),
      accepts("&H1000003", 16777220.0f),
      refuses("&H--1", 0),
      refuses("&HG", 0),
      refuses("& H1", 0),
      refuses("&H1.5", 0),
      refuses("&O8", 0),
      refuses("&HFF %", 0),  // in this form the mark must follow the digits directly
  });
}

TEST(ParseNumberTest, TypeMarksOnPrefixedNumbers) {
  expectCases({
      accepts("&H7FFF%", 32767.0f),
      accepts("&H8000%", -32768.0f),
      accepts("&HFFFF%", -1.0f),
      refuses("&H10000%", 13),
      accepts("&H-8000%", -32768.0f),
      refuses("&H-8001%", 13),
      accepts("&H%", 0.0f),
      // Digits worth 2^31 or more fail a mark even when the value would fit.
      refuses("&HFFFFFFFF%", 13),
      refuses("&H-FFFFFFFF%", 13),
      refuses("&H-80000000%", 13),
      accepts("&HFFFF&", 65535.0f),
      accepts("&H-1&", -1.0f),
      accepts("&H7FFFFFFF&", 2147483648.0f),
      refuses("&H80000000&", 13),
      accepts("&H-80000000&", -2147483648.0f),
      refuses("&H-80000001&", 13),
      refuses("&HFFFFFFFF&", 13),
  });
}

TEST(ParseNumberTest, PrefixedDigitsBeyond32BitsOverflow) {
  expectCases({
      refuses("&H100000000", 6),
      refuses("&HFFFFFFFFF", 6),
      refuses("&O40000000000", 6),
      refuses("&H" + std::string(300, 'F'), 6),
      refuses("&H100000000 ", 6),
      // The mark and the rest of the line are checked first.
      refuses("&H100000000%", 13),
      refuses("&H100000000&", 13),
      refuses("&H123456789x", 0),
  });
}

TEST(ParseNumberTest, LargestSingleAndOverflow) {
  expectCases({
      accepts("3.4028235E+38", FLT_MAX),
      accepts("-3.4028235E+38", -FLT_MAX),
      accepts("3.40282356E+38", FLT_MAX),
      refuses("3.40282357E+38", 6),
      refuses("-3.4028236E+38", 6),
      refuses("1.8E308", 6),
      // Half-way between the largest Single and 2^128 is 3.40282356779733661637...E+38.
      // This text lies below it, but its nearest double is the half-way point itself,
      // and that tie goes to the even neighbour 2^128: overflow.
      refuses("3.40282356779733661E+38", 6),
      accepts("3.402823567797336E+38", FLT_MAX),
  });
}

TEST(ParseNumberTest, OnlyEighteenSignificantDigitsCount) {
  // 1 + 2^-24 + 2^-53 = 1.00000005960464488641... is where the nearest double turns from
  // 1 + 2^-24 (a tie, which the Single rounds down to 1) to the double above it.
  expectCases({
      accepts("1.00000005960464489", kAfterOne),
      accepts("1.00000005960464488", 1.0f),
      // The 19th digit would carry it past that point; it and later ones count as zeros.
      accepts("1.000000059604644887", 1.0f),
      accepts("1.0000000596046448865", 1.0f),
      accepts("10000000596046448870E-19", 1.0f),
      // Leading zeros, also right after the point, are not significant.
      accepts("000001.00000005960464489", kAfterOne),
      accepts("0.000000000100000005960464489E10", kAfterOne),
      // Dropped digits still move the decimal point.
      accepts("1234567890123456789012", static_cast<float>(1.23456789012345678e21)),
      accepts("1" + std::string(300, '0') + "E-300", 1.0f),
      accepts("0." + std::string(299, '0') + "1E300", 1.0f),
  });
}

TEST(ParseNumberTest, RoundsToDoubleFirstThenToSingle) {
  // Just above 1 + 2^-24, the half-way point between 1 and the next Single; rounded
  // straight to a Single it would go up, but its nearest double is the tie itself.
  expectCases({
      accepts("1.00000005960464478", 1.0f),
      accepts("1.000000059604644775390625", 1.0f),
      accepts("1.0000000596046448", 1.0f),
  });
}

TEST(ParseNumberTest, TinyValuesRoundWithoutError) {
  expectCases({
      accepts("1.17549435E-38", FLT_MIN),
      accepts("1.4E-45", kSmallest),
      accepts("-1.4E-45", -kSmallest),
      accepts("7.1E-46", kSmallest),
      accepts("7E-46", 0.0f),
      accepts("1E-400", 0.0f),
  });
}

TEST(ParseNumberTest, ExponentsOfAnyLength) {
  expectCases({
      accepts("1E0000000000000000000001", 10.0f),
      accepts("1E-0000000000000000000001", 0.1f),
      refuses("1E" + std::string(5000, '9'), 6),
      accepts("1E-" + std::string(5000, '9'), 0.0f),
      accepts("1" + std::string(400, '0') + "E-" + std::string(3, '0') + "400", 1.0f),
  });
}

TEST(ParseNumberTest, LongLinesOfBlanks) {
  std::string blanks(100000, ' ');
  expectCases({
      accepts(blanks + "5" + blanks, 5.0f),
      accepts(blanks + "1" + blanks + "2" + blanks + "%" + blanks, 12.0f),
      refuses(blanks + "&H1" + blanks + "1", 0),
  });
}

}  // namespace
}  // namespace console
