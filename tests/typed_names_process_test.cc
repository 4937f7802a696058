// File names typed in UTF-8, as the built program takes them from its arguments: the
// name's codes are shown (redirected output carries the codes as bytes) and the host
// file is found and created by the typed bytes. Other bytes are one code each.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/run_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transcript.h"

namespace {

using namespace testing_support;

const std::string kEndOfInput = reportTranscript("Input past end of file");

TEST(TypedNames, NamesAreShownAsTheirCodesAndOpenedAsTyped) {
  struct Case {
    const char* what;
    std::string typed;
    std::string existing;  // a host file there before the run, empty for none
    std::string shown;     // codes
    std::string opened;    // the host name opened or created
    int count;             // the frame count read
  };
  const Case cases[] = {
      {"created by its UTF-8 bytes", "\xc3\xa4.frm", "", "\x84.FRM", "\xc3\xa4.frm", 0},
      {"found by its UTF-8 bytes", "\xc3\xa4.frm", "\xc3\xa4.frm", "\x84.FRM", "\xc3\xa4.frm", 3},
      // Five characters before the dot of eight allowed, ten bytes.
      {"counted in characters", "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa9\xc3\xa0.frm", "",
       "\x84\x94\x81\x82\x85.FRM", "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa9\xc3\xa0.frm", 0},
      {"short form in typed bytes", "\xc3\xa4" "bcdefghij", "", "\x84" "BCDEFGHIJ",
       "\xc3\xa4" "bcdefgh.ij", 0},
      {"a Latin-1 byte is its own code", "\xe4.frm", "", "\xe4.FRM", "\xe4.frm", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (!c.existing.empty()) writeFile(dir.file(c.existing), frameFileBytes(3, {}));
    const ProcessResult run = runBinary({c.typed}, "", dir.path());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(maskAddresses(run.output), summaryTranscript(c.shown, c.count) + kEndOfInput);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file(c.opened)));
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      entries += entry.path().filename().string().front() == '.' ? 0 : 1;  // not the streams
    }
    EXPECT_EQ(entries, 1u) << "one file, the one typed";
  }
}

}  // namespace
