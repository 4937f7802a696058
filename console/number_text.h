// The number texts of printed numbers: a sign character (blank or "-"), the digits,
// and one trailing blank.
#pragma once

#include <cstdint>
#include <string>

namespace console {

// " 0 ", " 255 ", "-5 ", "-32768 ": 3 to 7 characters.
std::string integerText(std::int16_t value);

// Seven significant digits from the value's exact decimal expansion (first rounded half
// up to 16 digits, then half up to 7), fixed or scientific notation: at most 14
// characters, e.g. " .3333333 ", " 1E+07 ", "-2.5 ".
std::string floatText(float value);

}  // namespace console
