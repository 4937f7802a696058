/*
 * Checks the conversion with two tables of cases: texts that convert, with their exact codes and
 * byte starts, and texts that must give nothing at all.
 */
#include "model/cp437_text.h"

#include <gtest/gtest.h>

namespace model {
namespace {

TEST(Cp437FromUtf8, EachCharacterIsItsCodeWithWhereItsBytesStart) {
  struct Case {
    const char* what;
    std::string text;
    std::string codes;
    std::vector<std::size_t> starts;
  };
  // Starts always hold one entry more than codes: C3 A4 is one code from two bytes, so the dot
  // starts at 2 and the length, 6, comes last. Code 0x7F appears from both U+2302 and the raw
  // byte, told apart only by the starts.
  const Case cases[] = {
      {"ASCII as itself", "data.frm", "data.frm", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"two-byte letter", "\xc3\xa4.frm", "\x84.frm", {0, 2, 3, 4, 5, 6}},
      {"three-byte glyph", "\xe2\x96\x91x", "\xb0x", {0, 3, 4}},
      {"beta typed for the sharp s", "\xce\xb2", "\xe1", {0, 2}},
      {"a glyph of a control code", "\xe2\x98\xba", "\x01", {0, 3}},
      {"the house glyph of 0x7F", "\xe2\x8c\x82", "\x7f", {0, 3}},
      {"control bytes stay", "\t\x7f", "\t\x7f", {0, 1, 2}},
      {"empty", "", "", {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Cp437Text> text = cp437FromUtf8(c.text);
    // The lines below dereference the result, so a missing one must end the test here.
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->codes, c.codes);
    EXPECT_EQ(text->starts, c.starts);
  }
}

TEST(Cp437FromUtf8, NoTextWhenABytesIsNoUtf8OrACharacterHasNoCode) {
  // The last three rows are valid UTF-8 and fail only for want of a code; those before them fail
  // in decoding.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a Latin-1 byte", "\xe4.frm"},
      {"a continuation byte alone", "sub/\x84x.frm"},
      {"a sequence cut short", "a\xc3"},
      {"an overlong slash", "\xc0\xaf"},
      {"an overlong three-byte form", "\xe0\x80\xaf"},
      {"a surrogate", "\xed\xa0\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80"},
      {"a letter without a code", "\xc3\xb8"},      // U+00F8
      {"the euro sign", "\xe2\x82\xac"},             // U+20AC
      {"a four-byte character", "\xf0\x9f\x98\x80"},  // U+1F600
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(cp437FromUtf8(c.text).has_value()) << c.what;
  }
}

}  // namespace
}  // namespace model
