// A current directory deeper than PATH_MAX: its full path is longer than the host takes
// in one call, yet every file that cat can read there opens, as it does anywhere. The
// tree is made and removed one level at a time (mkdirat, openat, unlinkat), since no
// path call reaches its bottom.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/run_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transcript.h"

namespace {

using namespace testing_support;

constexpr int kLevels = 24;
const std::string kLevelName(200, 'd');  // 24 levels of 201 characters: beyond PATH_MAX

// Removes `name` in `directory` with everything below it, one level at a time.
void removeAt(int directory, const std::string& name) {
  const int fd = openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    unlinkat(directory, name.c_str(), 0);
    return;
  }
  DIR* listing = fdopendir(fd);
  std::vector<std::string> entries;
  while (const dirent* entry = listing == nullptr ? nullptr : readdir(listing)) {
    const std::string entryName = entry->d_name;
    if (entryName != "." && entryName != "..") entries.push_back(entryName);
  }
  for (const std::string& entry : entries) removeAt(fd, entry);
  if (listing != nullptr) closedir(listing);
  unlinkat(directory, name.c_str(), AT_REMOVEDIR);
}

void writeAt(int directory, const std::string& name, const std::string& bytes) {
  const int fd = openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << name;
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

std::string readAt(int directory, const std::string& name) {
  const int fd = openat(directory, name.c_str(), O_RDONLY | O_CLOEXEC);
  std::string bytes;
  char buffer[4096];
  ssize_t got = 0;
  while (fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  if (fd >= 0) close(fd);
  return bytes;
}

// A tree kLevels deep in a temporary directory, the test's current directory at its
// bottom while it lives; removed with everything in it.
class DeepDirectory {
 public:
  DeepDirectory() : previous_(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    int fd = open(top_.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < kLevels && fd >= 0; ++level) {
      mkdirat(fd, kLevelName.c_str(), 0755);
      const int next = openat(fd, kLevelName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (level == kLevels - 2) parent_ = dup(next);
      close(fd);
      fd = next;
    }
    bottom_ = fd;
    entered_ = bottom_ >= 0 && fchdir(bottom_) == 0;
  }
  ~DeepDirectory() {
    if (previous_ >= 0 && fchdir(previous_) == 0) close(previous_);
    for (const int fd : {bottom_, parent_}) {
      if (fd >= 0) close(fd);
    }
    const int top = open(top_.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    removeAt(top, kLevelName);
    close(top);
  }
  DeepDirectory(const DeepDirectory&) = delete;
  DeepDirectory& operator=(const DeepDirectory&) = delete;

  bool entered() const { return entered_; }
  int bottom() const { return bottom_; }
  int parent() const { return parent_; }

 private:
  TempDir top_;
  int previous_;
  int parent_ = -1;
  int bottom_ = -1;
  bool entered_ = false;
};

const std::vector<CueFields> kFrames = {{100, 200, 10, 1, 2}};

TEST(DeepDirectory, EveryFileThatCatReadsThereOpens) {
  const DeepDirectory deep;
  ASSERT_TRUE(deep.entered());
  char path[PATH_MAX];
  ASSERT_EQ(getcwd(path, sizeof path), nullptr) << "the tree is not deeper than PATH_MAX";

  const std::string original = frameFileBytes(1, kFrames);
  std::string edited = original;
  edited.replace(36 + 4, 2, std::string("\x0c\x00", 2));  // Sound 12
  ASSERT_EQ(mkdirat(deep.bottom(), "Sub", 0755), 0);
  const int sub = openat(deep.bottom(), "Sub", O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct Case {
    const char* typed;
    int directory;        // where the file lies
    const char* host;     // its host name there
    bool exists;          // written before the run (else created by it)
    const char* shown;    // the name on the summary screen
  };
  const Case cases[] = {
      {"data.frm", deep.bottom(), "data.frm", true, "DATA.FRM"},
      {"sub\\Data.Frm", sub, "Data.Frm", true, "SUB\\DATA.FRM"},
      {"..\\up.frm", deep.parent(), "up.frm", true, "..\\UP.FRM"},
      {"new.frm", deep.bottom(), "new.frm", false, "NEW.FRM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    if (c.exists) writeAt(c.directory, c.host, original);
    const int count = c.exists ? 1 : 0;
    const ProcessResult run = runBinary({c.typed}, c.exists ? "1\rs12\rq" : "0\r", ".");
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.substr(0, summaryTranscript(c.shown, count).size()),
              summaryTranscript(c.shown, count));
    EXPECT_TRUE(run.output.ends_with(quitTranscript())) << maskAddresses(run.output);
    EXPECT_EQ(readAt(c.directory, c.host), c.exists ? edited : "");
  }
  close(sub);
}

}  // namespace
