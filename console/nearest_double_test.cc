#include "console/nearest_double.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ios>
#include <limits>
#include <string>
#include <vector>

namespace console {
namespace {

constexpr std::uint64_t kTwoTo53 = std::uint64_t{1} << 53;

struct Case {
  std::uint64_t significand;
  std::int64_t power;
  double nearest;  // the exact value rounded once, to even on a tie
};

TEST(NearestDoubleTest, RoundsOnceWhateverTheSizeOfTheDigitsOrThePower) {
  const std::vector<Case> cases = {
      {0, 0, 0.0},
      {0, -1000, 0.0},
      {123, 0, 123.0},
      {5, -1, 0.5},
      {1, 22, 0x1.0f0cf064dd592p+73},
      {1, -22, 0x1.e392010175ee6p-74},
      {kTwoTo53 - 1, 22, 0x1.0f0cf064dd591p+126},
      {kTwoTo53 - 1, -22, 0x1.e392010175ee5p-21},
      {kTwoTo53, 0, 0x1p+53},
      // A tie between 2^53 and the double above it: to even.
      {kTwoTo53 + 1, 0, 0x1p+53},
      // 2^53 + 1 is no double: rounding it first and then multiplying by 10 gives
      // 0x1.4p+56, one below the nearest.
      {kTwoTo53 + 1, 1, 0x1.4000000000001p+56},
      // 10^23 is no double: multiplying or dividing by its nearest double rounds twice
      // and misses by one.
      {3, 23, 0x1.fc3842bd1f072p+77},
      {1, -23, 0x1.82db34012b251p-77},
      {999999999999999999, 0, 0x1.bc16d674ec80p+59},
      {17976931348623157, 292, std::numeric_limits<double>::max()},
      {2, 308, std::numeric_limits<double>::infinity()},
      {49406564584124654, -340, std::numeric_limits<double>::denorm_min()},
      {1, -400, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.significand) + "E" + std::to_string(c.power));
    const double found = nearestDouble(c.significand, c.power);
    EXPECT_EQ(found, c.nearest) << std::hexfloat << found << " where the nearest is " << c.nearest;
  }
}

}  // namespace
}  // namespace console
