#include "editor/command_line.h"

#include <gtest/gtest.h>

#include "editor/program_end.h"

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

TEST(ErrorMessagesTest, EveryNumberHasItsTextOrUnprintableError) {
  EXPECT_EQ(errorMessageText(5), "Illegal function call");
  EXPECT_EQ(errorMessageText(13), "Type mismatch");
  EXPECT_EQ(errorMessageText(62), "Input past end of file");
  EXPECT_EQ(errorMessageText(75), "Path/File access error");
  EXPECT_EQ(errorMessageText(76), "Path not found");
  for (const int n : {0, 1, 2, 54, 65, 100, 255}) {
    EXPECT_EQ(errorMessageText(n), "Unprintable error") << n;
  }
}

}  // namespace
}  // namespace editor
