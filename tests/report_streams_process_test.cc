// The fatal error report when standard output cannot take it: a full device, a pipe
// whose reader has gone. The report then stands on standard error as well; every other
// run leaves standard error empty, and the exit status is 0 either way.
#include <gtest/gtest.h>

#include "tests/support/run_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transcript.h"

namespace {

using namespace testing_support;

const std::vector<CueFields> kFrames = {{100, 200, 10, 1, 2}};

TEST(ReportStreams, ReportLostOnStandardOutputStandsOnStandardError) {
  struct Case {
    const char* what;
    OutputTarget output;
    std::vector<std::string> arguments;
    std::string input;
    std::string errorOutput;  // standard error, addresses masked
  };
  const std::string missingDirectory = reportTranscript("Path not found");
  const std::string inputEnded = reportTranscript("Input past end of file");
  const Case cases[] = {
      {"error at start, full device", OutputTarget::fullDevice, {"none/data.frm"}, "",
       missingDirectory},
      {"error at start, closed pipe", OutputTarget::closedPipe, {"none/data.frm"}, "",
       missingDirectory},
      // Only the report: the screens before it are not repeated there.
      {"error in an edit, full device", OutputTarget::fullDevice, {"data.frm"}, "1\rs12",
       inputEnded},
      {"error in an edit, closed pipe", OutputTarget::closedPipe, {"data.frm"}, "1\rs12",
       inputEnded},
      {"error, output captured", OutputTarget::captured, {"data.frm"}, "1\rs12", ""},
      {"normal end, full device", OutputTarget::fullDevice, {"data.frm"}, "1\rq", ""},
      {"normal end, closed pipe", OutputTarget::closedPipe, {"data.frm"}, "1\rv7\rq", ""},
      {"normal end, output captured", OutputTarget::captured, {"data.frm"}, "1\rq", ""},
      {"break, full device", OutputTarget::fullDevice, {"data.frm"}, "1\rs1\x03", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.file("data.frm"), frameFileBytes(1, kFrames));
    RunOptions options;
    options.output = c.output;
    const ProcessResult run = runBinary(c.arguments, c.input, dir.path(), options);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(maskAddresses(run.errorOutput), c.errorOutput);
  }
}

// Standard output closed at start: the /dev/null put in its place would lose the
// report, so it stands on standard error, exactly; nothing else goes there.
TEST(ReportStreams, OutputClosedAtStartPutsTheReportOnStandardError) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string input;
    std::string errorOutput;  // addresses masked
  };
  const Case cases[] = {
      {"error at start", {"none/data.frm"}, "", reportTranscript("Path not found")},
      {"error in an edit", {"data.frm"}, "1\rs12", reportTranscript("Input past end of file")},
      {"normal end", {"data.frm"}, "1\rv7\rq", ""},
      {"break", {"data.frm"}, "1\rs1\x03", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.file("data.frm"), frameFileBytes(1, kFrames));
    RunOptions options;
    options.closeOutput = true;
    const ProcessResult run = runBinary(c.arguments, c.input, dir.path(), options);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(maskAddresses(run.errorOutput), c.errorOutput);
  }
}

// Standard output that works keeps the report to itself.
TEST(ReportStreams, ReportOnWorkingOutputIsNotRepeated) {
  TempDir dir;
  const ProcessResult run = runBinary({"none/data.frm"}, "", dir.path());
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(maskAddresses(run.output), reportTranscript("Path not found"));
  EXPECT_EQ(run.errorOutput, "");
}

}  // namespace
