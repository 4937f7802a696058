// The binary started with redirected standard streams: the summary screen's exact
// bytes for various headers, and the fatal error report for every failure at start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/run_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transcript.h"

namespace {

using namespace testing_support;

// With empty input a run gets as far as the frame prompt and ends there, so its whole output is
// the summary screen followed by this report.
const std::string kEndOfInput = reportTranscript("Input past end of file");

// Builds a 36-byte header with the count in bytes 8 and 9, low byte first, read as signed 16 bits:
// 00 80 is 0x8000, shown as -32768. The filler 0x11 makes a count read from the wrong offset show
// up as a wrong number instead of a plausible 0.
std::string header(std::uint8_t low, std::uint8_t high) {
  std::string bytes(36, '\x11');
  bytes[8] = static_cast<char>(low);
  bytes[9] = static_cast<char>(high);
  return bytes;
}

TEST(StartupProcess, SummaryScreenShowsTheCountFromTheHeader) {
  struct Case {
    const char* what;
    std::string bytes;
    int count;
  };
  // The short files pin how a cut-off header reads: nine bytes hold only the low byte 0x2A, and
  // the missing high byte counts as 0, giving 42; eight bytes end just before the count, giving 0.
  const Case cases[] = {
      {"two frames", frameFileBytes(2, {{}, {}}), 2},
      {"bytes FF FF", header(0xFF, 0xFF), -1},
      {"bytes 00 80", header(0x00, 0x80), -32768},
      {"nine bytes", std::string("\1\2\3\4\5\6\7\10\x2A", 9), 42},
      {"eight bytes", std::string(8, '\x7F'), 0},
      {"empty file", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.file("data.frm"), c.bytes);
    const ProcessResult run = runBinary({"data.frm"}, "", dir.path());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(maskAddresses(run.output), summaryTranscript("DATA.FRM", c.count) + kEndOfInput);
    // Showing the summary must not write: a short or empty file is neither padded nor given a
    // header.
    EXPECT_EQ(readFile(dir.file("data.frm")), c.bytes);
  }
}

TEST(StartupProcess, MissingFileIsCreatedEmpty) {
  TempDir dir;
  const ProcessResult run = runBinary({"new.frm"}, "", dir.path());
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(maskAddresses(run.output), summaryTranscript("NEW.FRM", 0) + kEndOfInput);
  ASSERT_TRUE(std::filesystem::exists(dir.file("new.frm")));
  // Opening alone creates the file; no header is written for the count of 0 on the screen.
  EXPECT_EQ(std::filesystem::file_size(dir.file("new.frm")), 0u);
}

// The new file's mode comes from the umask, as any new file's does; the program works on
// the descriptor of its create, so even a umask that leaves no access at all (mode 000)
// gives a session, and a dangling symbolic link at the name creates nothing through it.
TEST(StartupProcess, MissingFileIsOpenedByItsCreate) {
  for (const mode_t mask : {mode_t{022}, mode_t{0777}}) {
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
    TempDir dir;
    RunOptions options;
    options.umask = mask;
    const ProcessResult run = runBinary({"new.frm"}, "0\r", dir.path(), options);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(maskAddresses(run.output), summaryTranscript("NEW.FRM", 0) + "0\r\n" + quitTranscript());
    struct stat status;
    ASSERT_EQ(::stat(dir.file("new.frm").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
  }
  TempDir dir;
  std::filesystem::create_symlink("gone.frm", dir.file("new.frm"));
  const ProcessResult run = runBinary({"new.frm"}, "0\r", dir.path());
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(maskAddresses(run.output), reportTranscript("File not found"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("gone.frm")));
}

TEST(StartupProcess, ArgumentsJoinedLeadingBlanksSkippedNameUpperCased) {
  struct Case {
    std::vector<std::string> arguments;
    std::string shown;
  };
  // A trailing blank stays part of the name; its short form drops it again, as the
  // fourth character of the extension.
  const Case cases[] = {{{"", "", "data.frm"}, "DATA.FRM"}, {{"data.frm", ""}, "DATA.FRM "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    TempDir dir;
    // The count of 3 proves that the existing file was opened, since a newly created one would
    // show 0.
    writeFile(dir.file("data.frm"), frameFileBytes(3, {}));
    const ProcessResult run = runBinary(c.arguments, "", dir.path());
    EXPECT_EQ(maskAddresses(run.output), summaryTranscript(c.shown, 3) + kEndOfInput);
  }
}

TEST(StartupProcess, LongNameMovesToItsOwnRow) {
  TempDir dir;
  writeFile(dir.file("data.frm"), frameFileBytes(1, {{}}));
  // Thirty-one "./" pairs make 62 characters, and "data.frm" brings the name to 70, too long to
  // follow the indented file label within 80 columns.
  std::string name;
  while (name.size() < 62) name += "./";
  name += "data.frm";  // "." components are dropped, so this opens data.frm
  const ProcessResult run = runBinary({name}, "", dir.path());
  std::string shown = name;
  // toupper is undefined for negative values other than EOF, hence the cast through unsigned char.
  for (char& ch : shown) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(maskAddresses(run.output), summaryTranscript(shown, 1) + kEndOfInput);
}

TEST(StartupProcess, FailuresAtStartWriteTheReportAndCreateNothing) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{}, "Bad file name or number"},
      {{"   "}, "Bad file name or number"},
      {{"a+b.frm"}, "Bad file name"},
      {{"*.frm"}, "Bad file name"},
      {{"scrn:"}, "Device unavailable"},
      {{"LPT1:x"}, "Device unavailable"},
      {{"D:data.frm"}, "Device unavailable"},
      {{"nodir/data.frm"}, "Path not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    const ProcessResult run = runBinary(c.arguments, "", dir.path());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(maskAddresses(run.output), reportTranscript(c.message));
    // The directory starts empty, so anything left in it fails the case, be it a data file created
    // before the error was found or a leftover of the run itself.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

// Standard streams closed at start: a closed input reads as its end (error 62 at the
// frame prompt), a closed output loses its text; the program ends as usual either way.
TEST(StartupProcess, ClosedStandardStreamsActAsEmptyInputAndLostOutput) {
  struct Case {
    bool closeInput;
    bool closeOutput;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    // The trace reads as two digits, input then output: "10" is closed input with open output.
    SCOPED_TRACE(std::to_string(c.closeInput) + std::to_string(c.closeOutput));
    TempDir dir;
    const std::string bytes = frameFileBytes(2, {{}, {}});
    writeFile(dir.file("data.frm"), bytes);
    RunOptions options;
    options.closeInput = c.closeInput;
    options.closeOutput = c.closeOutput;
    // With standard error closed too, a report that cannot go to standard output has nowhere left
    // to go, and the program must still end with status 0.
    options.closeError = true;
    // The keys pick frame 1 and quit, but reach the program only in the row that leaves input
    // open.
    const ProcessResult run = runBinary({"data.frm"}, "1\rq", dir.path(), options);
    ASSERT_TRUE(run.exited) << "the program hung";
    EXPECT_EQ(run.status, 0);
    // A new descriptor takes the lowest free number, so a data file opened while 0 or 1 is free
    // could become a standard stream and receive screen text; unchanged bytes rule that out.
    EXPECT_EQ(readFile(dir.file("data.frm")), bytes);
    if (c.closeOutput) {
      EXPECT_EQ(run.output, "");
    } else {
      EXPECT_EQ(maskAddresses(run.output), summaryTranscript("DATA.FRM", 2) + kEndOfInput);
    }
  }
}

}  // namespace
