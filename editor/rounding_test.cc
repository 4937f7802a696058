/*
 * Checks the conversions at ties and at the edges of their ranges, and that an overflow carries
 * the line of the call. An overflow shows as a thrown ends::ProgramEnd, which the tests catch to
 * read its number or address.
 */
#include "editor/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ends/program_end.h"

namespace editor {
namespace {

// Gives the thrown error number, or 0 when the conversion succeeds; the converted value itself is
// dropped.
int overflowOf(double value, bool toLong) {
  try {
    if (toLong) {
      roundToInt32(value);
    } else {
      roundToInt16(value);
    }
  } catch (const ends::ProgramEnd& end) {
    return end.errorNumber;
  }
  return 0;
}

TEST(RoundingTest, HalvesGoToTheEvenNeighbour) {
  // 0.49999999999999994 is the double just below 0.5: adding 0.5 and taking the floor would give
  // 1, while comparing the fraction gives 0.
  const struct {
    double value;
    int expected;
  } cases[] = {{2.5, 2},         {3.5, 4},          {254.5, 254},     {253.5, 254},
               {-0.5, 0},        {-1.5, -2},        {255.4, 255},     {32767.4, 32767},
               {-32768.5, -32768}, {0.49999999999999994, 0}, {-2.5, -2}, {1e-300, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(roundToInt16(c.value), c.expected) << c.value;
    EXPECT_EQ(roundToInt32(c.value), c.expected) << c.value;
  }
}

TEST(RoundingTest, OutOfRangeAndNonFiniteValuesOverflow) {
  const double inf = std::numeric_limits<double>::infinity();
  // 32767.5 ties to the even 32768 and overflows, whereas -32768.5 in the table above ties to
  // -32768 and fits.
  for (const double v : {32767.5, -32768.6, 40000.0, -40000.0, inf, -inf, std::nan("")}) {
    EXPECT_EQ(overflowOf(v, false), 6) << v;
  }
  EXPECT_EQ(overflowOf(2147483648.0, true), 6);  // the Single 2^31
  EXPECT_EQ(overflowOf(-2147483649.0, true), 6);
  EXPECT_EQ(overflowOf(inf, true), 6);
  EXPECT_EQ(roundToInt32(-2147483648.5), -2147483648);  // a half to the even neighbour
  EXPECT_EQ(roundToInt32(2147483647.4), 2147483647);
  EXPECT_EQ(roundToInt32(40000.0), 40000);
}

TEST(RoundingTest, TheReportNamesTheCallersLine) {
  try {
    roundToInt16(1e9);
    FAIL() << "no overflow";
  } catch (const ends::ProgramEnd& end) {
    // The default location is taken where roundToInt16 is called, three lines up, so lines added
    // between the two break this check.
    EXPECT_EQ(end.offset, __LINE__ - 3);
    EXPECT_EQ(ends::formatAddress(end).size(), 9u);
  }
}

}  // namespace
}  // namespace editor
