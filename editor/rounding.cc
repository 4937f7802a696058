/*
 * Both conversions reject a non-finite input, round to a whole double, test that double against
 * the target range and only then cast, because casting a double that does not fit is undefined
 * behaviour.
 */
#include "editor/rounding.h"

#include <cmath>

#include "ends/program_end.h"

namespace editor {

namespace {

// Round half to even regardless of the floating-point environment.
double roundHalfEven(double value) {
  // floor goes towards minus infinity, so the fraction is never negative: -2.5 gives lower -3 and
  // fraction 0.5, and as -3 is odd the result is -2.
  const double lower = std::floor(value);
  const double fraction = value - lower;
  if (fraction > 0.5) return lower + 1;
  if (fraction < 0.5) return lower;
  return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1;
}

}  // namespace

std::int16_t roundToInt16(double value, std::source_location where) {
  if (!std::isfinite(value)) ends::raiseRunTimeError(ends::kOverflow, where);
  const double rounded = roundHalfEven(value);
  // The range is tested after rounding, so 32767.4 passes as 32767 while 32767.5 becomes 32768 and
  // raises.
  if (rounded < -32768.0 || rounded > 32767.0) ends::raiseRunTimeError(ends::kOverflow, where);
  return static_cast<std::int16_t>(rounded);
}

std::int32_t roundToInt32(double value, std::source_location where) {
  if (!std::isfinite(value)) ends::raiseRunTimeError(ends::kOverflow, where);
  const double rounded = roundHalfEven(value);
  if (rounded < -2147483648.0 || rounded > 2147483647.0) ends::raiseRunTimeError(ends::kOverflow, where);
  return static_cast<std::int32_t>(rounded);
}

}  // namespace editor
