#include "framefile/host_lookup.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  std::string what;  // the test's name: what the case shows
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
    {"ExactSpellingFirst", {"DATA.FRM", "Data.Frm", "data.frm"}, "data.frm", "data.frm"},
    {"ExactBeforeShortForm", {"abcdefgh.ij", "abcdefghij"}, "abcdefghij",
     "abcdefghij"},
    // Then equal ignoring case, the first in byte order.
    {"IgnoringCaseFirstInByteOrder", {"data.frm", "Data.frm", "DATA.FRM"}, "DaTa.FrM",
     "DATA.FRM"},
    {"CaseBeforeShortForm", {"abcdefgh.ij", "ABCDEFGHIJ"}, "abcdefghij",
     "ABCDEFGHIJ"},
    // Then the typed component's short form, exactly, then ignoring case.
    {"ShortFormOfTheTypedName", {"abcdefgh.ij"}, "abcdefghij", "abcdefgh.ij"},
    {"ShortFormExactFirst", {"ABCDEFGH.IJ", "abcdefgh.ij"}, "abcdefghij",
     "abcdefgh.ij"},
    {"ShortFormIgnoringCase", {"zzz", "NAME.TEX"}, "name.text", "NAME.TEX"},
    {"ShortFormCaseInByteOrder", {"name.TEX", "Name.tex"}, "name.texas",
     "Name.tex"},
    {"ExtensionBlankDropped", {"data.frm"}, "data.frm ", "data.frm"},
    // An entry is never found by its own short form: names that differ are other files.
    {"LongerExtensionIsAnotherFile", {"data.frmold"}, "data.frm", ""},
    {"LongerNameIsAnotherFile", {"importantfile2"}, "importantfile", ""},
    {"LongerDirectoryIsAnotherOne", {"projects2024-old"}, "projects2024", ""},
    {"LongNameIsNotItsShortForm", {"abcdefghij"}, "abcdefgh.ij", ""},
    {"LongerExtensionAnyCase", {"name.texas", "Name.Text"}, "name.tex", ""},
    // Nothing that fits: other names, and entries that break the rules.
    {"OtherNames", {"data.fr", "data.frmx.bak", ".data.frm", "a.b.c"}, "data.frm", ""},
    {"EmptyDirectory", {}, "data.frm", ""},
};

// Where gtest prints the parameter (the list of tests): its name only.
void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.what; }

class MatchingEntry : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchingEntry, Finds) {
  const MatchCase& c = GetParam();
  SCOPED_TRACE(::testing::Message() << c);
  const std::optional<std::string> shortName = shortForm(c.typed);
  ASSERT_TRUE(shortName.has_value());
  EXPECT_EQ(matchingEntry(c.entries, c.typed, shortName.value_or("")), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, MatchingEntry, ::testing::ValuesIn(kMatchCases));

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

// The names of the reported attack: each typed name that means no entry is created, or
// is a missing directory, and the entry that only looks alike is left alone.
TEST(HostLookup, ANameNeverMeansAnEntryThatOnlyShortensToIt) {
  struct Case {
    std::string host;  // an entry of the directory (a trailing '/': a directory)
    std::string typed;
    int errorNumber;
    std::string path;  // relative to the directory; empty for an error
  };
  const Case cases[] = {
      {"data.frmold", "data.frm", 0, "data.frm"},
      {"importantfile2", "importantfile", 0, "importan.tfi"},
      {"projects2024-old/", "projects2024/new.frm", ends::kPathNotFound, ""},
      {"abcdefghij", "abcdefgh.ij", 0, "abcdefgh.ij"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TempDir dir;
    if (c.host.back() == '/') {
      std::filesystem::create_directory(dir / c.host);
    } else {
      writeFile(dir / c.host, {1});
    }
    const HostPath host = lookUp(c.typed, dir.path());
    EXPECT_EQ(host.errorNumber, c.errorNumber);
    EXPECT_EQ(host.path, c.path.empty() ? "" : dir / c.path);
  }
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
    EXPECT_EQ(host.errorNumber, ends::kPathNotFound) << typed;
  }
  EXPECT_EQ(directoryEntries(dir.path()), std::vector<std::string>{"plain"});
}

TEST(HostLookup, AMissingBaseDirectoryIsPathNotFound) {
  TempDir dir;
  const HostPath host = lookUp("data.frm", dir / "gone");
  EXPECT_EQ(host.errorNumber, ends::kPathNotFound);
}

TEST(HostLookup, NoComponentLeftIsTheBaseDirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  const HostPath host = lookUp("sub\\..", dir.path());
  EXPECT_EQ(host.errorNumber, 0);
  EXPECT_EQ(host.path, dir.path());
}

// A name typed in UTF-8 is looked up and created by its typed bytes: as typed, then by
// its short form in those bytes.
TEST(HostLookup, AUtf8NameIsLookedUpAndCreatedByItsTypedBytes) {
  TypedName name;  // "äbcdefghij": ten characters, eleven bytes
  name.codes = "\x84" "bcdefghij";
  name.spelling = "\xc3\xa4" "bcdefghij";
  name.starts = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  struct Case {
    std::vector<std::string> entries;
    std::string path;  // relative to the directory
  };
  const Case cases[] = {
      {{"\xc3\xa4" "bcdefghij", "\xc3\xa4" "bcdefgh.ij"}, "\xc3\xa4" "bcdefghij"},
      {{"\xc3\xa4" "BCDEFGH.IJ"}, "\xc3\xa4" "BCDEFGH.IJ"},
      {{"\x84" "bcdefgh.ij"}, "\xc3\xa4" "bcdefgh.ij"},  // the codes' bytes are another name
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const std::string& entry : c.entries) writeFile(dir / entry, {1});
    const ResolvedName resolved = resolveFileName(name, dir.path());
    ASSERT_EQ(resolved.errorNumber, 0);
    EXPECT_EQ(lookUpHostPath(resolved).path, dir / c.path);
  }
}

// The current directory of the test process for one scope.
class InDirectory {
 public:
  explicit InDirectory(const std::string& path) : previous_(open(".", O_PATH | O_DIRECTORY)) {
    EXPECT_EQ(chdir(path.c_str()), 0) << path;
  }
  ~InDirectory() {
    EXPECT_EQ(fchdir(previous_), 0);
    close(previous_);
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  int previous_;
};

// The real lookup starts in the current directory itself, not at its path: ".." climbs
// from there, and the open directory and entry name the file.
TEST(HostLookup, StartsInTheCurrentDirectoryAndClimbsFromIt) {
  TempDir dir;
  std::filesystem::create_directories(dir / "Top/Sub");
  writeFile(dir / "Top/Data.Frm", {1});
  struct Case {
    std::string typed;
    std::string path;  // relative to the directory
    std::string entry;
  };
  const Case cases[] = {{"..\\data.frm", "Top/Data.Frm", "Data.Frm"},
                        {"new.frm", "Top/Sub/new.frm", "new.frm"},
                        {"..\\..\\top\\sub\\..", "Top", "Top"},
                        {"..", "Top", "."},
                        {"..\\SUB\\.\\x.y", "Top/Sub/x.y", "x.y"}};
  const std::string top = std::filesystem::canonical(dir / "Top").string();
  const InDirectory inSub(top + "/Sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const ResolvedName resolved = resolveFileName(c.typed, top + "/Sub");
    ASSERT_EQ(resolved.errorNumber, 0);
    const HostPath host = lookUpFromCurrentDirectory(resolved);
    EXPECT_EQ(host.errorNumber, 0);
    EXPECT_EQ(host.path, std::filesystem::canonical(dir.path()).string() + "/" + c.path);
    EXPECT_EQ(host.entry, c.entry);
    EXPECT_TRUE(isOpen(host.directory));
  }
}

}  // namespace
}  // namespace framefile
