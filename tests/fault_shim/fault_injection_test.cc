// The program under injected faults of the frame file's calls (the LD_PRELOAD shim
// beside this file): failing and interrupted reads, writes and syncs, and short
// transfers. Each case checks the transcript (a failed write is never shown as done),
// the file's bytes, and the log of every call on the file: the retries after EINTR, no
// sync after a refused write, and where the file is closed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transcript.h"

namespace {

using namespace testing_support;
using Log = std::vector<std::string>;

const std::vector<CueFields> kFrames = {{100, 200, 10, 1, 2}, {-5, 128, 20, 2, 7}};

struct FaultRun {
  ProcessResult process;
  Log fileCalls;  // the log's lines of calls on the file
  Log all;        // every line, the writes to other descriptors included
};

// Runs the program on `frameFile` (as typed) with `fault` injected into the calls on
// `hostPath`.
FaultRun runWithFault(const TempDir& dir, const std::string& frameFile, const std::string& hostPath,
                      const std::string& fault, const std::string& input) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  RunOptions options;
  options.environment = {
      std::string("LD_PRELOAD=") + CUEPATCH_FAULT_SHIM,
      "CUEPATCH_FAULT_FILE=" + hostPath,
      "CUEPATCH_FAULT=" + fault,
      "CUEPATCH_FAULT_LOG=" + dir.file("calls.log"),
      // The shim is loaded ahead of a sanitizer build's runtime, which it then tolerates.
      std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
          "verify_asan_link_order=0",
  };
  FaultRun run{runBinary({frameFile}, input, dir.path(), options), {}, {}};
  std::istringstream log(readFile(dir.file("calls.log")));
  for (std::string line; std::getline(log, line);) {
    run.all.push_back(line);
    if (line.find(" file") != std::string::npos) run.fileCalls.push_back(line);
  }
  return run;
}

Log operator+(Log a, const Log& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Log repeated(int times, const std::string& line) { return Log(static_cast<std::size_t>(times), line); }

// The calls of the summary screen (the frame count) and of the frame view (one read of
// the bytes from Sound to Type).
const Log kSummaryReads = {"pread file 2 2"};
const Log kViewReads = {"pread file 8 8"};
const Log kClose = {"close file"};

// True when the file was closed before the report was written: the log line after the
// faulted call is the close.
bool closedBeforeTheReport(const FaultRun& run, const std::string& faultedCall) {
  for (std::size_t i = 0; i + 1 < run.all.size(); ++i) {
    if (run.all[i] == faultedCall) return run.all[i + 1] == "close file";
  }
  return false;
}

std::string withByte(std::string bytes, std::size_t offset, unsigned char value) {
  bytes[offset] = static_cast<char>(value);
  return bytes;
}

struct Case {
  const char* what;
  std::string fault;
  std::string keys;        // the edit typed at frame 1
  std::string typedValue;  // as echoed after the prompt
  const char* message;     // the report, or nullptr: the edit is stored and shown
  std::string fileAfter;
  Log fileCalls;
  std::string faultedCall;  // the call whose failure ends the program
  bool closedFirst;         // the file is closed before the report (a short write)
};

TEST(FaultInjection, WritesAndSyncsOfAnEdit) {
  const std::string original = frameFileBytes(2, kFrames);
  const std::string volume77 = withByte(original, 36 + 9, 77);
  const Log stored = {"pwrite file 1 1", "fdatasync file 0 0"};
  const Log start = kSummaryReads + kViewReads;
  const Case cases[] = {
      {"sync EIO", "fdatasync EIO 0 1", "v77", "Enter Volume? 77", "Device I/O error", volume77,
       start + Log{"pwrite file 1 1", "fdatasync file 0 EIO"} + kClose, "fdatasync file 0 EIO",
       false},
      {"sync ENOSPC", "fdatasync ENOSPC 0 1", "v77", "Enter Volume? 77", "Disk full", volume77,
       start + Log{"pwrite file 1 1", "fdatasync file 0 ENOSPC"} + kClose,
       "fdatasync file 0 ENOSPC", true},
      {"sync EINTR three times", "fdatasync EINTR 0 3", "v77", "Enter Volume? 77", nullptr,
       volume77,
       start + Log{"pwrite file 1 1"} + repeated(3, "fdatasync file 0 EINTR") +
           Log{"fdatasync file 0 0"} + kViewReads + kClose,
       "", false},
      {"write EIO", "pwrite EIO 0 1", "v77", "Enter Volume? 77", "Device I/O error", original,
       start + Log{"pwrite file 1 EIO"} + kClose, "pwrite file 1 EIO", false},
      {"write ENOSPC", "pwrite ENOSPC 0 1", "v77", "Enter Volume? 77", "Disk full", original,
       start + Log{"pwrite file 1 ENOSPC"} + kClose, "pwrite file 1 ENOSPC", true},
      {"write EINTR once", "pwrite EINTR 0 1", "v77", "Enter Volume? 77", nullptr, volume77,
       start + Log{"pwrite file 1 EINTR"} + stored + kViewReads + kClose, "", false},
      {"write EINTR three times", "pwrite EINTR 0 3", "v77", "Enter Volume? 77", nullptr,
       volume77, start + repeated(3, "pwrite file 1 EINTR") + stored + kViewReads + kClose, "",
       false},
      {"short byte write", "pwrite short 0 1", "v77", "Enter Volume? 77", "Disk full", original,
       start + Log{"pwrite file 1 0"} + kClose, "pwrite file 1 0", true},
      {"short Sound write keeps its low byte", "pwrite short 0 1", "s-2", "Enter Sound? -2",
       "Disk full", withByte(original, 36 + 4, 0xFE), start + Log{"pwrite file 2 1"} + kClose,
       "pwrite file 2 1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.file("data.frm"), original);
    const FaultRun run =
        runWithFault(dir, "data.frm", dir.file("data.frm"), c.fault, "1\r" + c.keys + "\rq");
    ASSERT_TRUE(run.process.exited);
    EXPECT_EQ(run.process.status, 0);
    std::string transcript = summaryTranscript("DATA.FRM", 2) + "1\r\n" +
                             frameViewTranscript(" 1 ", kFrames[0]) + "\r\n" + c.typedValue + "\r\n";
    if (c.message != nullptr) {
      // The report follows the typed value at once: the view is not drawn again, so the
      // new value never shows as stored.
      transcript += reportTranscript(c.message);
    } else {
      transcript += frameViewTranscript(" 1 ", cueFieldsAt(c.fileAfter, 41, 46, 45, 47, 48)) +
                    quitTranscript();
    }
    EXPECT_EQ(maskAddresses(run.process.output), transcript);
    EXPECT_EQ(readFile(dir.file("data.frm")), c.fileAfter);
    EXPECT_EQ(run.fileCalls, c.fileCalls);
    if (!c.faultedCall.empty()) {
      EXPECT_EQ(closedBeforeTheReport(run, c.faultedCall), c.closedFirst);
    }
  }
}

// The summary screen up to the frame count, which the report then follows.
std::string summaryHead(const std::string& shownName) {
  return kTitleBar + "\r\n\r\n            File: " + shownName + "\r\n\r\n";
}

// The frame view up to the Sound row, which the report then follows.
// The frame view up to its first field, whose read comes first.
std::string viewHead(const CueFields& fields) {
  const std::string view = frameViewTranscript(" 1 ", fields);
  return view.substr(0, view.find("        Sound : "));
}

TEST(FaultInjection, ReadsOfTheFileAndOfADevice) {
  const std::string original = frameFileBytes(2, kFrames);
  // A count of 258 whose short read takes only its low byte: the count reads as 2.
  const std::string count258 = frameFileBytes(258, kFrames);
  struct ReadCase {
    const char* what;
    std::string typed;  // the frame file's name; "/dev/null" for the device
    std::string bytes;
    std::string fault;
    std::string input;
    std::string transcript;
    Log fileCalls;
  };
  const std::string quit = "0\r\n" + quitTranscript();
  const ReadCase cases[] = {
      {"count read EIO", "data.frm", original, "pread EIO 0 1", "1\rq",
       summaryHead("DATA.FRM") + reportTranscript("Device I/O error"),
       Log{"pread file 2 EIO"} + kClose},
      {"view read EIO", "data.frm", original, "pread EIO 1 1", "1\rq",
       summaryTranscript("DATA.FRM", 2) + "1\r\n" + viewHead(kFrames[0]) +
           reportTranscript("Device I/O error"),
       kSummaryReads + Log{"pread file 8 EIO"} + kClose},
      {"reads EINTR twice", "data.frm", original, "pread EINTR 0 2", "1\rq",
       summaryTranscript("DATA.FRM", 2) + "1\r\n" + frameViewTranscript(" 1 ", kFrames[0]) +
           quitTranscript(),
       repeated(2, "pread file 2 EINTR") + kSummaryReads + kViewReads + kClose},
      {"short count read", "data.frm", count258, "pread short 0 1", "0\r",
       summaryTranscript("DATA.FRM", 2) + quit, Log{"pread file 2 1"} + kClose},
      {"device read EIO", "/dev/null", "", "read EIO 0 1", "0\r",
       summaryHead("/DEV/NULL") + reportTranscript("Device I/O error"),
       Log{"read file 2 EIO"} + kClose},
      {"device read EINTR", "/dev/null", "", "read EINTR 0 1", "0\r",
       summaryTranscript("/DEV/NULL", 0) + quit, Log{"read file 2 EINTR", "read file 2 0"} + kClose},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const bool device = c.typed == "/dev/null";
    if (!device) writeFile(dir.file(c.typed), c.bytes);
    const std::string host = device ? c.typed : dir.file(c.typed);
    const FaultRun run = runWithFault(dir, c.typed, host, c.fault, c.input);
    ASSERT_TRUE(run.process.exited);
    EXPECT_EQ(run.process.status, 0);
    EXPECT_EQ(maskAddresses(run.process.output), c.transcript);
    EXPECT_EQ(run.fileCalls, c.fileCalls);
    if (!device) {
      EXPECT_EQ(readFile(dir.file(c.typed)), c.bytes) << "a read changed the file";
    }
  }
}

}  // namespace

namespace {

// Runs the program on a missing `new.frm` while another program renames `planted` over
// that name just before or just after the program's exclusive create.
ProcessResult runWithSwapAtCreate(const TempDir& dir, const std::string& when,
                                  const std::string& input) {
  RunOptions options;
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.environment = {
      std::string("LD_PRELOAD=") + CUEPATCH_FAULT_SHIM,
      "CUEPATCH_AT_CREATE=" + when + " " + dir.file("planted") + " " + dir.file("new.frm"),
      "CUEPATCH_FAULT_LOG=" + dir.file("calls.log"),
      std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
          "verify_asan_link_order=0",
  };
  return runBinary({"new.frm"}, input, dir.path(), options);
}

// A link planted at the new file's name the moment after it was created receives
// nothing: the program keeps the descriptor of its create and never opens the name
// again. It reads its own empty file (no frames), and the link's target keeps its bytes.
TEST(CreateSwap, ALinkPlantedAfterTheCreateReceivesNothing) {
  const std::string victim = frameFileBytes(2, kFrames);
  for (const char* link : {"symbolic", "hard"}) {
    SCOPED_TRACE(link);
    TempDir dir;
    writeFile(dir.file("victim.frm"), victim);
    if (std::string(link) == "symbolic") {
      ASSERT_EQ(::symlink("victim.frm", dir.file("planted").c_str()), 0);
    } else {
      ASSERT_EQ(::link(dir.file("victim.frm").c_str(), dir.file("planted").c_str()), 0);
    }
    const ProcessResult run = runWithSwapAtCreate(dir, "after", "1\r0\r");
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(dir.file("new.frm")), victim) << "the name leads to the victim now";
    // The frame count is that of the program's own empty file, so frame 1 is refused.
    EXPECT_EQ(maskAddresses(run.output), summaryTranscript("NEW.FRM", 0) + "1\r\n" +
                                             summaryTranscript("NEW.FRM", 0) + "0\r\n" +
                                             quitTranscript());
    EXPECT_EQ(readFile(dir.file("victim.frm")), victim);
  }
}

// A file that another program created at the name just before the create is the file
// the name now means: the create fails (it is exclusive), the name is looked up again,
// and that file is opened and edited.
TEST(CreateSwap, AFileCreatedFirstByAnotherProgramIsLookedUpAgain) {
  const std::string theirs = frameFileBytes(2, kFrames);
  TempDir dir;
  writeFile(dir.file("planted"), theirs);
  const ProcessResult run = runWithSwapAtCreate(dir, "before", "1\rv77\rq");
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(maskAddresses(run.output),
            summaryTranscript("NEW.FRM", 2) + "1\r\n" + frameViewTranscript(" 1 ", kFrames[0]) +
                "\r\nEnter Volume? 77\r\n" +
                frameViewTranscript(" 1 ", cueFieldsAt(withByte(theirs, 36 + 9, 77), 41, 46, 45, 47, 48)) +
                quitTranscript());
  EXPECT_EQ(readFile(dir.file("new.frm")), withByte(theirs, 36 + 9, 77));
}

}  // namespace

namespace {

// Another program replaces the frame file by a rename (as many editors save) or deletes
// it between two edits. The second edit writes nothing and ends the program: the name
// leads to another file (75) or to none (53). A second link made before the run shows
// the old file: it holds the first edit and not the second. Without it, the replaced
// file has no name left, and still the name leads to another file (75).
TEST(NameChecked, AFileReplacedOrDeletedBetweenTwoEditsGetsNoSecondWrite) {
  const std::string original = frameFileBytes(2, kFrames);
  const std::string volume77 = withByte(original, 36 + 9, 77);
  const std::string replacement = frameFileBytes(1, {kFrames[1]});
  struct NameCase {
    const char* what;
    std::string action;  // after the first edit's sync; the names relative to the directory
    const char* message;
    std::string atTheName;  // the bytes at data.frm afterwards; "-": nothing there
    bool secondLink = true;  // the file has a second name, "kept"
  };
  const NameCase cases[] = {
      {"replaced by a rename", "rename other data.frm", "Path/File access error", replacement},
      {"deleted", "unlink data.frm", "File not found", "-"},
      {"replaced by a rename, no second name", "rename other data.frm", "Path/File access error",
       replacement, false},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.file("data.frm"), original);
    writeFile(dir.file("other"), replacement);
    if (c.secondLink) {
      ASSERT_EQ(::link(dir.file("data.frm").c_str(), dir.file("kept").c_str()), 0);
    }
    std::string action = c.action;
    for (const char* name : {"other", "data.frm"}) {
      const std::size_t at = action.find(name);
      if (at != std::string::npos) action.replace(at, std::string(name).size(), dir.file(name));
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    RunOptions options;
    options.environment = {
        std::string("LD_PRELOAD=") + CUEPATCH_FAULT_SHIM,
        "CUEPATCH_FAULT_FILE=" + dir.file("data.frm"),
        "CUEPATCH_AFTER_SYNC=1 " + action,
        "CUEPATCH_FAULT_LOG=" + dir.file("calls.log"),
        std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
            "verify_asan_link_order=0",
    };
    const ProcessResult run = runBinary({"data.frm"}, "1\rv77\rv88\rq", dir.path(), options);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    const std::string log = readFile(dir.file("calls.log"));
    EXPECT_NE(log.find("name changed\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("pwrite file"), log.rfind("pwrite file")) << "one write: " << log;
    EXPECT_EQ(maskAddresses(run.output),
              summaryTranscript("DATA.FRM", 2) + "1\r\n" + frameViewTranscript(" 1 ", kFrames[0]) +
                  "\r\nEnter Volume? 77\r\n" +
                  frameViewTranscript(" 1 ", cueFieldsAt(volume77, 41, 46, 45, 47, 48)) +
                  "\r\nEnter Volume? 88\r\n" + reportTranscript(c.message));
    if (c.secondLink) {
      EXPECT_EQ(readFile(dir.file("kept")), volume77) << "the old file kept the first edit only";
    }
    if (c.atTheName == "-") {
      EXPECT_EQ(::access(dir.file("data.frm").c_str(), F_OK), -1);
    } else {
      EXPECT_EQ(readFile(dir.file("data.frm")), c.atTheName);
    }
  }
}

}  // namespace

namespace {

std::vector<std::string> entriesOf(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A listing that fails, at its start or part way, is the error its errno maps to: never
// "Path not found", and never a new file beside the one that may be in the part not read.
TEST(FaultInjection, ListingsThatFailEndTheLookup) {
  const std::string original = frameFileBytes(2, kFrames);
  struct ListingCase {
    const char* what;
    std::string fault;
    long entriesBefore;  // entries listed before the failure
    bool absolute;       // the name typed from the root, not from the current directory
    const char* message;
  };
  const ListingCase cases[] = {
      {"EIO at the first entry", "readdir EIO 0 1", 0, false, "Device I/O error"},
      {"EIO after two entries", "readdir EIO 2 1", 2, false, "Device I/O error"},
      {"EOVERFLOW", "readdir EOVERFLOW 0 1", 0, false, "Path/File access error"},
      {"EIO under an absolute name", "readdir EIO 0 1", 0, true, "Device I/O error"},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.file("sample.frm"), original);
    const std::string typed = c.absolute ? dir.file("SAMPLE.FRM") : "SAMPLE.FRM";
    const FaultRun run = runWithFault(dir, typed, dir.path(), c.fault, "1\rq");
    ASSERT_TRUE(run.process.exited);
    EXPECT_EQ(run.process.status, 0);
    EXPECT_EQ(maskAddresses(run.process.output), reportTranscript(c.message));
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"calls.log", "sample.frm"}));
    EXPECT_EQ(readFile(dir.file("sample.frm")), original);
    // The listing failed once, where injected, and was not read on after it.
    const auto failed = std::find_if(run.fileCalls.begin(), run.fileCalls.end(), [](const std::string& line) {
      return line.starts_with("readdir file 0 E");
    });
    ASSERT_NE(failed, run.fileCalls.end()) << "no listing failed";
    EXPECT_EQ(std::count(run.fileCalls.begin(), failed, "readdir file 0 1"), c.entriesBefore);
    EXPECT_EQ(std::find_if(failed + 1, run.fileCalls.end(),
                           [](const std::string& line) { return line.starts_with("readdir"); }),
              run.fileCalls.end());
  }
}

}  // namespace
