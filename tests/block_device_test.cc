// A block device as the frame file (a loop device over a file, in tmux): each edit is
// on the device when the screen shows it. The loop device keeps written blocks in its
// own cache until they are synced, and only then writes them into its backing file, so
// the backing file read at once shows whether the write was synced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/expected_screens.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/terminal_run.h"

namespace testing_support {
namespace {

const std::vector<CueFields> kFrames = {{100, 200, 10, 1, 2}, {-5, 0, 255, 7, 9}};

// A loop device over `backing`, detached at the end of the test; `reason` says why
// there is none.
class LoopDevice {
 public:
  explicit LoopDevice(const std::string& backing) {
    if (::geteuid() != 0) {
      reason_ = "a loop device needs root";
      return;
    }
    const CommandOutput attached = runCommand({"losetup", "--find", "--show", backing});
    if (attached.status != 0 || attached.output.rfind("/dev/", 0) != 0) {
      reason_ = "losetup failed: " + attached.output;
      return;
    }
    device_ = attached.output.substr(0, attached.output.find('\n'));
  }
  ~LoopDevice() {
    if (!device_.empty()) runCommand({"losetup", "-d", device_});
  }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  const std::string& device() const { return device_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string device_;
  std::string reason_;
};

std::size_t recordOffset(int frame) { return 36 + 204 * static_cast<std::size_t>(frame - 1); }

TEST(BlockDevice, EachEditIsOnTheDeviceWhenTheScreenShowsIt) {
  if (!tmuxAvailable()) CUEPATCH_SKIP(SkipCause::missingTool, kNoTmux);
  TempDir dir;
  const std::string backing = dir / "backing.img";
  std::string bytes = frameFileBytes(2, kFrames);
  bytes.resize(4096, '\0');  // whole blocks
  writeFile(backing, bytes);
  const LoopDevice loop(backing);
  if (loop.device().empty()) CUEPATCH_SKIP(SkipCause::other, loop.reason());

  TerminalRunOptions options;
  options.before = "rm data.frm && ln -s " + shellQuote(loop.device()) + " data.frm";
  TerminalRun run("", options);
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  std::vector<std::string> screen = summaryScreen("DATA.FRM", 2);
  ASSERT_TRUE(screenBecomes(tmux, screen));
  ASSERT_TRUE(chooseFrameInPane(tmux, "2"));
  screen = summaryScreen("DATA.FRM", 2, "2");

  struct Edit {
    const char* key;
    const char* typed;
    std::size_t offset;  // in the record
    std::string stored;  // the field's bytes afterwards
    CueFields after;
  };
  const Edit edits[] = {
      {"s", "-1", 4, "\xff\xff", {-1, 0, 255, 7, 9}},
      {"v", "77", 9, "\x4d", {-1, 77, 255, 7, 9}},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.key);
    tmux.sendText(edit.key);
    tmux.sendText(edit.typed);
    tmux.sendKeys({"Enter"});
    putFrameView(screen, " 2", edit.after);
    ASSERT_TRUE(screenBecomes(tmux, screen));
    const std::size_t at = recordOffset(2) + edit.offset;
    bytes.replace(at, edit.stored.size(), edit.stored);
    const std::string onDevice = readFile(backing);
    EXPECT_EQ(onDevice.substr(at, edit.stored.size()), edit.stored)
        << "the edit is shown but not on the device";
    EXPECT_TRUE(onDevice == bytes) << "only the field's bytes change";
  }
  tmux.sendText("q");
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_EQ(run.status(), 0);
}

}  // namespace
}  // namespace testing_support
