// The names of a reported attack, as a user types them: a name that does not exist
// never opens another file that only shortens to it. It is created (a last component)
// or is "Path not found" (a directory), and the look-alike keeps its bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/support/run_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transcript.h"

namespace {

using namespace testing_support;

// The names in `directory`, the program's stream files left out; a trailing '/' marks
// a directory, and its entries follow it.
std::set<std::string> namesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    std::string name = std::filesystem::relative(entry.path(), directory).string();
    if (name.front() == '.') continue;
    names.insert(entry.is_directory() ? name + "/" : name);
  }
  return names;
}

TEST(HostLookupProcess, ANameNeverOpensAFileThatOnlyShortensToIt) {
  struct Case {
    const char* typed;
    std::string lookAlike;  // a trailing '/': a directory
    std::string output;  // after the summary's first rows; the report for an error
    std::set<std::string> names;  // afterwards
  };
  const std::string endOfInput = reportTranscript("Input past end of file");
  const Case cases[] = {
      {"data.frm", "data.frmold", summaryTranscript("DATA.FRM", 0) + endOfInput,
       {"data.frm", "data.frmold"}},
      {"importantfile", "importantfile2", summaryTranscript("IMPORTANTFILE", 0) + endOfInput, {"importan.tfi", "importantfile2"}},
      {"projects2024/new.frm", "projects2024-old/", reportTranscript("Path not found"),
       {"projects2024-old/"}},
  };
  const std::string lookAlikeBytes = frameFileBytes(3, {{100, 200, 10, 1, 2}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TempDir dir;
    if (c.lookAlike.back() == '/') {
      std::filesystem::create_directory(dir.file(c.lookAlike));
    } else {
      writeFile(dir.file(c.lookAlike), lookAlikeBytes);
    }
    const ProcessResult run = runBinary({c.typed}, "", dir.path());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(maskAddresses(run.output), c.output);
    EXPECT_EQ(namesIn(dir.path()), c.names);
    if (c.lookAlike.back() != '/') {
      EXPECT_EQ(readFile(dir.file(c.lookAlike)), lookAlikeBytes);
    }
  }
}

}  // namespace
