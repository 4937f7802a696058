// nearestDouble: a decimal number, given as its digits and a power of ten, rounded
// correctly to the nearest double (ties to even), as a typed number is read.
#pragma once

#include <cstdint>

namespace console {

// significand * 10^power, rounded once to the nearest double: 0 for a zero significand,
// infinity past the largest double, 0 below the smallest. Requires |power| <= 1000.
double nearestDouble(std::uint64_t significand, std::int64_t power);

}  // namespace console
