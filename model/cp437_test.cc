/*
 * Checks the code page 437 table in both directions, comparing Unicode code points instead of raw
 * bytes. A small UTF-8 decoder turns each glyph back into its number. One test pins chosen glyphs,
 * one sweeps the 256 codes and maps their glyphs back, and one looks up characters that differ
 * from the glyph of the code they get, or that get none.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "model/cp437.h"

namespace model {
namespace {

// The one code point of a UTF-8 text, or -1 when it is not exactly one valid one.
long decodeSingle(const std::string& text) {
  if (text.empty()) return -1;
  const auto lead = static_cast<unsigned char>(text[0]);
  // The lead byte alone fixes the length: 0xE2 gives 3. A stray continuation byte or a four-byte
  // lead gives 0 and is refused below, so a glyph beyond U+FFFF fails the tests.
  const std::size_t length = lead < 0x80               ? 1
                             : (lead & 0xE0) == 0xC0 ? 2
                             : (lead & 0xF0) == 0xE0 ? 3
                                                     : 0;
  if (length == 0 || text.size() != length) return -1;
  long value = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return -1;
    // Each continuation byte adds six bits: E2 98 BA goes from 0x2 to 0x98 to 0x263A.
    value = (value << 6) | (next & 0x3F);
  }
  return value;
}

struct GlyphCase {
  std::uint8_t code;
  long codePoint;
};

TEST(Cp437, KnownGlyphs) {
  const GlyphCase cases[] = {
      {0x00, 0x20},   {0x01, 0x263A}, {0x02, 0x263B}, {0x07, 0x2022}, {0x08, 0x25D8},
      {0x0A, 0x25D9}, {0x0D, 0x266A}, {0x1B, 0x2190}, {0x1F, 0x25BC}, {0x20, 0x20},
      {0x41, 0x41},   {0x7E, 0x7E},   {0x7F, 0x2302}, {0x80, 0xC7},   {0x9B, 0xA2},
      {0xB0, 0x2591}, {0xC4, 0x2500}, {0xCD, 0x2550}, {0xDB, 0x2588}, {0xE1, 0xDF},
      {0xE6, 0xB5},   {0xF8, 0xB0},   {0xFE, 0x25A0}, {0xFF, 0x20},
  };
  for (const GlyphCase& c : cases) {
    // Without int{} the code would print as a character.
    EXPECT_EQ(decodeSingle(cp437ToUtf8(c.code)), c.codePoint) << "code " << int{c.code};
  }
}

TEST(Cp437, EveryCodeIsOnePrintableGlyphAndTheTableHasNoDuplicates) {
  std::set<long> seen;
  for (int code = 0; code < 256; ++code) {
    const std::string glyph = cp437ToUtf8(static_cast<std::uint8_t>(code));
    const long codePoint = decodeSingle(glyph);
    ASSERT_GE(codePoint, 0x20) << "code " << code << " is not a single printable glyph";
    EXPECT_NE(codePoint, 0x7F) << code;
    EXPECT_FALSE(codePoint >= 0x80 && codePoint < 0xA0) << "C1 control for code " << code;
    // Both blank codes decode to the space, 0x20, so they would collide in the set, and neither
    // can be expected back from the reverse lookup.
    if (code != 0x00 && code != 0xFF) {
      EXPECT_TRUE(seen.insert(codePoint).second) << "code " << code << " repeats a glyph";
      EXPECT_EQ(unicodeToCp437(static_cast<std::uint32_t>(codePoint)), code);
    }
  }
}

TEST(Cp437, ReverseLookupOfOtherCharacters) {
  EXPECT_EQ(unicodeToCp437(0x00A0), 0xFF);  // no-break space
  EXPECT_EQ(unicodeToCp437(0x03B2), 0xE1);  // Greek beta shows as sharp s
  EXPECT_EQ(unicodeToCp437(0x03BC), 0xE6);  // Greek mu shows as micro
  EXPECT_EQ(unicodeToCp437(0x2126), 0xEA);  // ohm sign shows as omega
  // Code 0x1B does have a glyph, but it is reached from U+2190.
  EXPECT_EQ(unicodeToCp437(0x1B), -1);      // a control character has no code
  EXPECT_EQ(unicodeToCp437(0x7F), -1);
  EXPECT_EQ(unicodeToCp437(0x4E00), -1);
  EXPECT_EQ(unicodeToCp437(0x1F600), -1);
}

}  // namespace
}  // namespace model
