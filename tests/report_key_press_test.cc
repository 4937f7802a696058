// The key that ends the fatal report's wait on a real terminal (tmux): every key press
// counts, also one that the editor knows no key for. The press is sent until the
// program ends, since keys typed during the wait's pause are dropped.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/frame_bytes.h"
#include "tests/support/terminal_run.h"

namespace testing_support {
namespace {

struct Press {
  const char* name;
  std::string bytes;
  friend void PrintTo(const Press& press, std::ostream* out) { *out << press.name; }
};

class ReportKeyPress : public ::testing::TestWithParam<Press> {
 protected:
  void SetUp() override {
    if (!tmuxAvailable()) CUEPATCH_SKIP(SkipCause::missingTool, kNoTmux);
  }
};

TEST_P(ReportKeyPress, EndsTheWait) {
  const std::string original = frameFileBytes(1, {{100, 200, 10, 1, 2}});
  TerminalRun run(original);
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(tmux.waitForRow(7, " Edit which frame ?")) << tmux.dump();
  tmux.sendText("-1");
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitForText("Hit any key to return to system")) << tmux.dump();
  const bool ended = pollUntil([&] {
    if (run.ended()) return true;
    tmux.sendBytes(GetParam().bytes);
    return pollUntil([&] { return run.ended(); }, std::chrono::milliseconds(300));
  });
  ASSERT_TRUE(ended) << GetParam().name << " left the program waiting\n" << tmux.dump();
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.settingsAfter(), run.settingsBefore());
  EXPECT_EQ(run.fileBytes(), original);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ReportKeyPress,
    ::testing::Values(Press{"ShiftLeft", "\x1b[1;2D"}, Press{"ShiftHome", "\x1b[1;2H"},
                      Press{"CtrlDelete", "\x1b[3;5~"}, Press{"StInsert", "\x1b[4h"},
                      Press{"StDelete", "\x1b[P"}, Press{"GlyphWithoutCode", "\xc3\xb8"},
                      Press{"Letter", "x"}));

}  // namespace
}  // namespace testing_support
