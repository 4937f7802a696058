#include "editor/rounding.h"

#include <cstdint>

#include "ends/program_end.h"

namespace editor {

namespace {

// Beyond this magnitude no value rounds into a Long, and below it the conversion to a
// 64-bit integer is exact; so the rounding needs no maths library.
constexpr double kBeyondEveryLong = 4611686018427387904.0;  // 2^62

// Whether `value` is finite and small enough to round through a 64-bit integer
// (false for NaN too, whose comparisons are all false).
bool roundable(double value) { return value > -kBeyondEveryLong && value < kBeyondEveryLong; }

// Round half to even regardless of the floating-point environment: the integer part by
// truncation, the fraction (exact below 2^52) compared with one half.
std::int64_t roundHalfEven(double value) {
  std::int64_t lower = static_cast<std::int64_t>(value);
  if (static_cast<double>(lower) > value) --lower;  // truncation went up: a negative fraction
  const double fraction = value - static_cast<double>(lower);
  if (fraction > 0.5) return lower + 1;
  if (fraction < 0.5) return lower;
  return lower % 2 == 0 ? lower : lower + 1;
}

}  // namespace

std::int16_t roundToInt16(double value, std::source_location where) {
  if (!roundable(value)) ends::raiseRunTimeError(ends::kOverflow, where);
  const std::int64_t rounded = roundHalfEven(value);
  if (rounded < -32768 || rounded > 32767) ends::raiseRunTimeError(ends::kOverflow, where);
  return static_cast<std::int16_t>(rounded);
}

std::int32_t roundToInt32(double value, std::source_location where) {
  if (!roundable(value)) ends::raiseRunTimeError(ends::kOverflow, where);
  const std::int64_t rounded = roundHalfEven(value);
  if (rounded < INT32_MIN || rounded > INT32_MAX) ends::raiseRunTimeError(ends::kOverflow, where);
  return static_cast<std::int32_t>(rounded);
}

}  // namespace editor
