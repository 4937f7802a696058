/*
 * Checks the message lookup and the address format, the two text functions of an end.
 */
#include "editor/program_end.h"

#include <gtest/gtest.h>

namespace editor {
namespace {

TEST(ErrorMessagesTest, EveryNumberHasItsTextOrUnprintableError) {
  EXPECT_EQ(errorMessageText(5), "Illegal function call");
  EXPECT_EQ(errorMessageText(13), "Type mismatch");
  EXPECT_EQ(errorMessageText(62), "Input past end of file");
  EXPECT_EQ(errorMessageText(75), "Path/File access error");
  EXPECT_EQ(errorMessageText(76), "Path not found");
  // These hit the default from below the first case, from gaps such as 54, and from above the
  // last.
  for (const int n : {0, 1, 2, 54, 65, 100, 255}) {
    EXPECT_EQ(errorMessageText(n), "Unprintable error") << n;
  }
}

TEST(ReportAddressTest, FourAndFourUpperCaseHexDigits) {
  ProgramEnd end;
  end.segment = 0x1A2B;
  // A value of 12 shows the zero padding.
  end.offset = 0x00C;
  EXPECT_EQ(formatAddress(end), "1A2B:000C");
}

}  // namespace
}  // namespace editor
