/*
 * Covers the message lookup, the content of a thrown run-time error and the printed form of its
 * address. Texts and numbers are mostly compared with literals, so rewording or renumbering a
 * sampled error fails here.
 */
#include "ends/program_end.h"

#include <gtest/gtest.h>

namespace ends {
namespace {

TEST(ErrorMessagesTest, EveryNumberHasItsTextOrUnprintableError) {
  EXPECT_EQ(errorMessageText(kIllegalFunctionCall), "Illegal function call");
  EXPECT_EQ(errorMessageText(13), "Type mismatch");
  EXPECT_EQ(errorMessageText(62), "Input past end of file");
  EXPECT_EQ(errorMessageText(75), "Path/File access error");
  EXPECT_EQ(errorMessageText(kPathNotFound), "Path not found");
  // None of these has a row in the message table, not even 0, which is kNoError.
  for (const int n : {0, 1, 2, 54, 65, 100, 255}) {
    EXPECT_EQ(errorMessageText(n), "Unprintable error") << n;
  }
}

TEST(RaiseRunTimeErrorTest, ThrowsTheErrorWithTheAddressOfItsCallSite) {
  // The location is captured once and passed in, so the expected line does not depend on where the
  // raise stands.
  const std::source_location here = std::source_location::current();
  ProgramEnd end;  // a normal end until the raise replaces it
  try {
    raiseRunTimeError(kDiskFull, here);
  } catch (const ProgramEnd& thrown) {
    end = thrown;
  }
  EXPECT_EQ(end.kind, EndKind::runTimeError);
  EXPECT_EQ(end.errorNumber, 61);
  EXPECT_EQ(end.offset, here.line());
  EXPECT_EQ(end.segment, locate(ProgramEnd{}, here).segment);
}

TEST(ReportAddressTest, FourAndFourUpperCaseHexDigits) {
  ProgramEnd end;
  end.segment = 0x1A2B;
  // 0x00C is 12, a single hex digit, so the expected 000C shows the zero padding.
  end.offset = 0x00C;
  EXPECT_EQ(formatAddress(end), "1A2B:000C");
}

}  // namespace
}  // namespace ends
