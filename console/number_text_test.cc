#include "console/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace console {
namespace {

TEST(IntegerText, SignDigitsAndTrailingBlank) {
  const struct {
    std::int16_t value;
    const char* text;
  } cases[] = {
      {0, " 0 "},         {5, " 5 "},           {255, " 255 "},      {-5, "-5 "},
      {-1, "-1 "},        {32767, " 32767 "},   {-32768, "-32768 "}, {1000, " 1000 "},
      {-10, "-10 "},
  };
  for (const auto& c : cases) EXPECT_EQ(integerText(c.value), c.text) << c.value;
}

struct FloatCase {
  float value;
  const char* text;
};

// The table every printed Single must follow: sign character, body, one blank.
TEST(FloatText, ReferenceTable) {
  const FloatCase cases[] = {
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {5.0f, " 5 "},
      {0.5f, " .5 "},
      {2.5f, " 2.5 "},
      {-2.5f, "-2.5 "},
      {0.1f, " .1 "},
      {0.05f, " .05 "},
      {204.0f, " 204 "},
      {1.0f / 3.0f, " .3333333 "},
      {2.0f / 3.0f, " .6666667 "},
      {1.9999999f, " 2 "},
      {123456.7f, " 123456.7 "},
      {1234567.5f, " 1234568 "},
      {1234568.5f, " 1234569 "},
      {1000000.0f, " 1000000 "},
      {9999999.0f, " 9999999 "},
      {10000000.0f, " 1E+07 "},
      {12345678.0f, " 1.234568E+07 "},
      {0.0000001f, " .0000001 "},
      {0.00000012f, " 1.2E-07 "},
      {0.00000001f, " 1E-08 "},
      {3.4E+38f, " 3.4E+38 "},
  };
  for (const auto& c : cases) EXPECT_EQ(floatText(c.value), c.text) << c.value;
}

// The edges of the notation choice and of the rounding: carries out of the first
// digit, halves that always go up, the extremes of the float range.
TEST(FloatText, RoundingAndNotationBoundaries) {
  const FloatCase cases[] = {
      {9999999.5f, " 1E+07 "},         // the half carries out of all seven nines
      {8388606.5f, " 8388607 "},       // a half goes up, not to the even neighbour
      {1234566.5f, " 1234567 "},
      {99999.99f, " 99999.99 "},       // held as 99999.9921875
      {0.01f, " .01 "},                // held as .0099999997...: seven nines carry to 1
      {1.0f, " 1 "},
      {-1.0f, "-1 "},
      {100.0f, " 100 "},
      {0.25f, " .25 "},
      {0.125f, " .125 "},
      {3.0517578125e-05f, " 3.051758E-05 "},  // 2^-15, exact digits 30517578125
      {1.2345678e-7f, " 1.234568E-07 "},
      {0.0000012f, " .0000012 "},      // last digit exactly 7 places after the point
      {0.00000123f, " 1.23E-06 "},     // one more place would be 8 after the point
      {1234567.0f, " 1234567 "},
      {123.4567f, " 123.4567 "},
      {-123.4567f, "-123.4567 "},
      {16777216.0f, " 1.677722E+07 "},
      {20000000.0f, " 2E+07 "},
      {-10000000.0f, "-1E+07 "},
      {-0.0000001f, "-.0000001 "},
      {65536.0f, " 65536 "},
      {-32768.0f, "-32768 "},
  };
  for (const auto& c : cases) EXPECT_EQ(floatText(c.value), c.text) << c.value;
}

TEST(FloatText, ExtremesOfTheFloatRange) {
  const FloatCase cases[] = {
      {std::numeric_limits<float>::max(), " 3.402823E+38 "},
      {-std::numeric_limits<float>::max(), "-3.402823E+38 "},
      {std::numeric_limits<float>::min(), " 1.175494E-38 "},         // smallest normal
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},  // smallest subnormal
      {-std::numeric_limits<float>::denorm_min(), "-1.401298E-45 "},
  };
  for (const auto& c : cases) EXPECT_EQ(floatText(c.value), c.text) << c.value;
}

// A carry that runs through all seven digits: 0.5 - 2^-25 is 0.4999999701976776...,
// whose eighth digit rounds the seven nines up to .5; one step lower stays at seven nines.
TEST(FloatText, ACarryThroughEveryDigitShortensTheText) {
  EXPECT_EQ(floatText(0.49999997f), " .5 ");
  EXPECT_EQ(floatText(std::nextafter(0.49999997f, 0.0f)), " .4999999 ");
}

TEST(FloatText, NeverLongerThanFourteenCharacters) {
  // Every binade, positive and negative, including the subnormals.
  for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 0x00123457u) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    for (const float v : {value, -value}) {
      const std::string text = floatText(v);
      EXPECT_LE(text.size(), 14u) << v;
      EXPECT_EQ(text.back(), ' ');
      EXPECT_EQ(text.front(), v < 0 ? '-' : ' ');
    }
  }
}

}  // namespace
}  // namespace console
