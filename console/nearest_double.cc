#include "console/nearest_double.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>

namespace console {
namespace {

// Up to 2^53 every whole number is a double, and up to 10^22 every power of ten: one
// multiplication or division of two such doubles is then the correctly rounded result.
constexpr std::uint64_t kLargestExactWhole = std::uint64_t{1} << 53;
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::int64_t kLargestExactPower = 22;

// Only where a double operation rounds once, to the double itself; not where it is
// carried out wider and rounded again (the x87 unit of i386).
constexpr bool kOneRounding = FLT_EVAL_METHOD == 0;

}  // namespace

double nearestDouble(std::uint64_t significand, std::int64_t power) {
  if (significand == 0) return 0.0;
  // The numbers people type (a whole number, a few decimals) are of this kind, and
  // need none of the C library's conversions, nor the pages they bring in.
  if (kOneRounding && significand <= kLargestExactWhole && power >= -kLargestExactPower &&
      power <= kLargestExactPower) {
    const auto whole = static_cast<double>(significand);
    return power >= 0 ? whole * kExactPowersOfTen[power] : whole / kExactPowersOfTen[-power];
  }
  // strtod rounds correctly; the text it reads has no decimal point, so the locale does
  // not matter.
  char digits[48];
  std::snprintf(digits, sizeof digits, "%llue%lld", static_cast<unsigned long long>(significand),
                static_cast<long long>(power));
  return std::strtod(digits, nullptr);
}

}  // namespace console
