// Code page 437, the character set of the screen: every code's glyph, and back.
#pragma once

#include <cstdint>

namespace model {

// The glyph of a code page 437 code as UTF-8 (0x00 and 0xFF show blank).
const char* cp437ToUtf8(std::uint8_t code);

// The code page 437 code of a Unicode scalar value, or -1 when it has none.
int unicodeToCp437(std::uint32_t codePoint);

}  // namespace model
