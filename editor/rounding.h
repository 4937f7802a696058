// The rounding conversions from Single arithmetic to Integer and Long: to the nearest
// integer, an exact half to the even neighbour. They take a double so that a sum that
// is converted at once is not rounded to a Single first.
#pragma once

#include <cstdint>
#include <source_location>

namespace editor {

// Error 6 "Overflow" when the rounded value leaves -32768..32767 or is not finite.
std::int16_t roundToInt16(double value,
                          std::source_location where = std::source_location::current());

// Error 6 "Overflow" when the rounded value leaves the Long range or is not finite.
std::int32_t roundToInt32(double value,
                          std::source_location where = std::source_location::current());

}  // namespace editor
