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

}  // namespace
}  // namespace editor
