// The PC's sixteen colours by name, in the PC's own order (not ANSI's): setColors takes
// them as foreground (plus kBlink for a blinking one) and background.
#pragma once

namespace console {

enum Color : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

// Added to a foreground colour: the text blinks.
inline constexpr int kBlink = 16;

}  // namespace console
