/*
 * Decides whether an extended key's scan code counts, by comparing it with single codes and
 * inclusive ranges.
 */
#include "model/key_event.h"

namespace model {

bool isKnownScanCode(std::uint8_t scanCode) {
  // From 0x4F to 0x8C the ranges join without a gap; below that, codes between named keys, such as
  // 0x4A, 0x4C and 0x4E, give false.
  const std::uint8_t c = scanCode;
  return c == scan::ctrl2 || c == scan::shiftTab || (c >= 0x10 && c <= 0x19) ||
         (c >= 0x1E && c <= 0x26) || (c >= 0x2C && c <= 0x32) || (c >= 0x3B && c <= 0x44) ||
         c == scan::home || c == scan::up || c == scan::pageUp || c == scan::left ||
         c == scan::right || (c >= 0x4F && c <= 0x53) || (c >= 0x54 && c <= 0x71) ||
         (c >= 0x72 && c <= 0x77) || (c >= 0x78 && c <= 0x8C);
}

}  // namespace model
