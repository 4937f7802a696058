// The frame prompt and the frame view of the binary with redirected streams: which
// bytes a frame number shows, the way back to the summary and to the quit screen, and
// the failures of frame numbers that place a field below position 1.
#include <gtest/gtest.h>

#include "tests/support/run_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transcript.h"

namespace {

using namespace testing_support;

const std::vector<CueFields> kFrames = {{100, 200, 10, 1, 2}, {-5, 128, 20, 2, 7}};

ProcessResult runOn(const std::string& bytes, const std::string& input) {
  TempDir dir;
  writeFile(dir.file("data.frm"), bytes);
  ProcessResult run = runBinary({"data.frm"}, input, dir.path());
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile(dir.file("data.frm")), bytes);
  return run;
}

TEST(FrameViewProcess, FrameNumbersAndTheBytesTheyShow) {
  const std::string bytes = frameFileBytes(3, kFrames);
  struct Case {
    const char* typed;
    const char* shown;
    CueFields fields;
  };
  const Case cases[] = {
      {"2", " 2 ", kFrames[1]},
      {"1.5", " 1.5 ", cueFieldsAt(bytes, 143, 148, 147, 149, 150)},
      {"0.83", " .83 ", cueFieldsAt(bytes, 6, 11, 10, 12, 13)},
      {"3", " 3 ", CueFields{}},  // wholly past the end of the file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const ProcessResult run = runOn(bytes, std::string(c.typed) + "\rq");
    EXPECT_EQ(run.output, summaryTranscript("DATA.FRM", 3) + c.typed + "\r\n" +
                              frameViewTranscript(c.shown, c.fields) + quitTranscript());
  }
}

TEST(FrameViewProcess, NumbersAboveTheCountAndZero) {
  const std::string bytes = frameFileBytes(2, kFrames);
  const std::string summary = summaryTranscript("DATA.FRM", 2);
  EXPECT_EQ(runOn(bytes, "2.5\r0\r").output,
            summary + "2.5\r\n" + summary + "0\r\n" + quitTranscript());
  EXPECT_EQ(runOn(bytes, "-0\r").output, summary + "-0\r\n" + quitTranscript());
  EXPECT_EQ(runOn(bytes, "x\r0\r").output,
            summary + "x\r\n\r\nRedo from start\r\n Edit which frame ? 0\r\n" + quitTranscript());
}

// Below position 1, and beyond the Long range (-1E37 and -3.4E38 also beyond the Single
// range for the base position): each fails at the Sound read, after the view's head.
TEST(FrameViewProcess, PositionsOutsideTheirRangesFailAtTheSoundRead) {
  const std::string bytes = frameFileBytes(2, kFrames);
  const std::string rows = std::string(48, ' ') + "\r\n\r\n" +
                           " - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -\r\n";
  struct Case {
    const char* typed;
    const char* shown;
    const char* message;
  };
  const Case cases[] = {
      {".5", " .5 ", "Bad record number"},
      {"-1", "-1 ", "Bad record number"},
      {"-20000000", "-2E+07 ", "Overflow"},
      {"-1E37", "-1E+37 ", "Overflow"},
      {"-3.4E38", "-3.4E+38 ", "Overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const ProcessResult run = runOn(bytes, std::string(c.typed) + "\rq");
    EXPECT_EQ(maskAddresses(run.output),
              summaryTranscript("DATA.FRM", 2) + c.typed + "\r\n" + rows + " FRAME #" + c.shown +
                  std::string(18, ' ') + "\r\n\r\n" + reportTranscript(c.message));
  }
}

}  // namespace
