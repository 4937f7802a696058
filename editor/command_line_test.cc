#include "editor/command_line.h"

#include <gtest/gtest.h>

namespace editor {
namespace {

TEST(CommandLineTest, TheTailIsTheArgumentsJoinedByBlanks) {
  const char* argv[] = {"cuepatch", "my", "file.frm"};
  EXPECT_EQ(commandLineTail(3, argv), "my file.frm");
  EXPECT_EQ(commandLineTail(1, argv), "");
}

TEST(CommandLineTest, TheNameSkipsLeadingBlanksAndUpperCasesOnlyAToZ) {
  const struct {
    const char* tail;
    const char* typed;
    const char* shown;
  } cases[] = {
      {"  data.frm", "data.frm", "DATA.FRM"},
      {"data.frm  ", "data.frm  ", "DATA.FRM  "},  // trailing blanks stay
      {"   ", "", ""},
      {"", "", ""},
      {"\tx", "\tx", "\tX"},                      // only blanks are skipped
      {"ab\rcd", "ab", "AB"},                     // a CR ends the tail
      {"sub/\x84x.frm", "sub/\x84x.frm", "SUB/\x84X.FRM"},  // codes above 127 unchanged
  };
  for (const auto& c : cases) {
    EXPECT_EQ(typedFileName(c.tail), c.typed) << c.tail;
    EXPECT_EQ(commandLineFileName(c.tail), c.shown) << c.tail;
  }
}

// A name typed in UTF-8 whose characters all have code page 437 codes is those codes,
// shown as such and counted as characters; its host spelling stays the typed bytes.
// Any other name is one code per byte.
TEST(CommandLineTest, AUtf8NameIsItsCodePageCodesSpelledAsTyped) {
  const struct {
    const char* tail;
    std::string codes;
    std::string shown;
    std::string spelling;  // empty: each code is its own byte
  } cases[] = {
      {"\xc3\xa4.frm", "\x84.frm", "\x84.FRM", "\xc3\xa4.frm"},
      {"  \xc3\xa9" "a\xe2\x96\x91", "\x82" "a\xb0", "\x82" "A\xb0", "\xc3\xa9" "a\xe2\x96\x91"},
      {"\xc3\xa4.frm\rrest", "\x84.frm", "\x84.FRM", "\xc3\xa4.frm"},
      {"data.frm", "data.frm", "DATA.FRM", ""},
      {"\xe4.frm", "\xe4.frm", "\xe4.FRM", ""},              // Latin-1: one code per byte
      {"\xc3\xb8.frm", "\xc3\xb8.frm", "\xc3\xb8.FRM", ""},  // no code for the letter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.tail)));
    const framefile::TypedName name = typedName(c.tail);
    EXPECT_EQ(name.codes, c.codes);
    EXPECT_EQ(name.spelling, c.spelling);
    EXPECT_EQ(commandLineFileName(c.tail), c.shown);
  }
}

}  // namespace
}  // namespace editor
