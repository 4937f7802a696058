#include "framefile/host_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/frame_file_support.h"

namespace framefile {
namespace {

using testing::directoryEntries;
using testing::TempDir;
using testing::writeFile;

struct MatchCase {
  std::vector<std::string> entries;
  std::string typed;
  std::string expected;  // empty: no entry matches
};

std::ostream& operator<<(std::ostream& out, const MatchCase& c) {
  out << ::testing::PrintToString(c.typed) << " among";
  for (const std::string& entry : c.entries) out << ' ' << ::testing::PrintToString(entry);
  return out;
}

const std::vector<MatchCase> kMatchCases = {
    // The exact spelling wins over every other.
    {{"DATA.FRM", "Data.Frm", "data.frm"}, "data.frm", "data.frm"},
    {{"abcdefgh.ij", "abcdefghij"}, "abcdefghij", "abcdefghij"},
    // Then equal ignoring case, the first in byte order.
    {{"data.frm", "Data.frm", "DATA.FRM"}, "DaTa.FrM", "DATA.FRM"},
    {{"abcdefgh.ij", "ABCDEFGHIJ"}, "abcdefghij", "ABCDEFGHIJ"},
    // Then an entry whose own short form equals the typed one's, ignoring case.
    {{"abcdefghij"}, "abcdefgh.ij", "abcdefghij"},
    {{"zzz", "abcdefghij", "ABCDEFGHIJ"}, "abcdefgh.ij", "ABCDEFGHIJ"},
    {{"abcdefgh.ij"}, "abcdefghij", "abcdefgh.ij"},
    {{"NAME.TEX"}, "name.text", "NAME.TEX"},
    {{"name.texas", "Name.Text"}, "name.tex", "Name.Text"},
    {{"data.frm"}, "data.frm ", "data.frm"},
    // Nothing that fits: other names, and entries without a short form.
    {{"data.fr", "data.frmx.bak", ".data.frm", "a.b.c"}, "data.frm", ""},
    {{"abcdefghijk"}, "abcdefghij", ""},
    {{}, "data.frm", ""},
};

// Each case is named by its index in the table; a failure message gives its text.
class MatchingEntry : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MatchingEntry, FindsTheEntryThatTheTypedNameMeans) {
  const MatchCase& c = kMatchCases[GetParam()];
  SCOPED_TRACE(::testing::Message() << c);
  const std::optional<std::string> shortName = shortForm(c.typed);
  ASSERT_TRUE(shortName.has_value());
  EXPECT_EQ(matchingEntry(c.entries, c.typed, shortName.value_or("")), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, MatchingEntry,
                         ::testing::Range<std::size_t>(0, kMatchCases.size()));

HostPath lookUp(const std::string& typed, const std::string& currentDirectory) {
  const ResolvedName resolved = resolveFileName(typed, currentDirectory);
  EXPECT_EQ(resolved.errorNumber, 0) << typed;
  return lookUpHostPath(resolved);
}

TEST(HostLookup, FindsFilesAndDirectoriesIgnoringCase) {
  TempDir dir;
  std::filesystem::create_directory(dir / "Sub");
  writeFile(dir / "Sub/Data.Frm", {1, 2, 3});
  for (const std::string typed : {"sub\\data.frm", "SUB\\DATA.FRM", "Sub/Data.Frm"}) {
    const HostPath host = lookUp(typed, dir.path());
    EXPECT_EQ(host.errorNumber, 0);
    EXPECT_EQ(host.path, dir / "Sub/Data.Frm") << typed;
  }
  EXPECT_EQ(directoryEntries(dir / "Sub"), std::vector<std::string>{"Data.Frm"});
}

TEST(HostLookup, FindsALongHostNameByItsShortForm) {
  TempDir dir;
  writeFile(dir / "abcdefghij", {7});
  const HostPath host = lookUp("abcdefghij", dir.path());
  EXPECT_EQ(host.path, dir / "abcdefghij");
}

TEST(HostLookup, AMissingFileIsToBeCreatedInItsShortFormAndTypedCase) {
  struct Case {
    std::string typed;
    std::string created;
  };
  for (const Case& c : {Case{"data.frm", "data.frm"}, Case{"DATA.FRM", "DATA.FRM"},
                        Case{"abcdefghij", "abcdefgh.ij"}, Case{"Name.Text", "Name.Tex"}}) {
    TempDir dir;
    writeFile(dir / "other", {});
    const HostPath host = lookUp(c.typed, dir.path());
    EXPECT_EQ(host.errorNumber, 0);
    EXPECT_EQ(host.path, dir / c.created) << c.typed;
    EXPECT_FALSE(std::filesystem::exists(host.path)) << "the lookup creates nothing";
  }
}

TEST(HostLookup, AMissingDirectoryIsPathNotFoundAndCreatesNothing) {
  TempDir dir;
  writeFile(dir / "plain", {1});
  for (const std::string typed : {"nodir\\data.frm", "nodir\\deeper\\data.frm", "plain\\data.frm"}) {
    const HostPath host = lookUp(typed, dir.path());
    EXPECT_EQ(host.errorNumber, 76) << typed;
  }
  EXPECT_EQ(directoryEntries(dir.path()), std::vector<std::string>{"plain"});
}

TEST(HostLookup, AMissingBaseDirectoryIsPathNotFound) {
  TempDir dir;
  const HostPath host = lookUp("data.frm", dir / "gone");
  EXPECT_EQ(host.errorNumber, 76);
}

TEST(HostLookup, NoComponentLeftIsTheBaseDirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  const HostPath host = lookUp("sub\\..", dir.path());
  EXPECT_EQ(host.errorNumber, 0);
  EXPECT_EQ(host.path, dir.path());
}

}  // namespace
}  // namespace framefile
