// The editor inside GNU screen (in a tmux pane), a terminal that erases in its own
// default background rather than the current one: the blank cells of every screen must
// still be light grey on black, since they are sent instead of erased.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/expected_screens.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/terminal_run.h"

namespace testing_support {
namespace {

const std::vector<CueFields> kFrames = {{100, 200, 10, 1, 2}};

// GNU screen is there when it runs a command in a window of its own: on a terminal, with
// TERM set to the type it was told to give. (Its version line is no guide: screen 5
// dropped the "GNU" from it.)
bool gnuScreenRunsACommand() {
  const TempDir dir;
  if (::mkdir(dir.file("screens").c_str(), 0700) != 0) return false;
  const std::string report = "[ -t 0 ] && echo \"$TERM\" > " + shellQuote(dir.file("window"));
  runCommand({"env", "SCREENDIR=" + dir.file("screens"), "screen", "-D", "-m", "-c", "/dev/null",
              "-T", "screen", "/bin/sh", "-c", report});
  return readFile(dir.file("window")) == "screen\n";
}

class TerminalGnuScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxAvailable()) CUEPATCH_SKIP(SkipCause::missingTool, kNoTmux);
    if (!gnuScreenRunsACommand()) {
      CUEPATCH_SKIP(SkipCause::missingTool,
                    "GNU screen is not installed or runs no command here: this test needs it "
                    "(make test installs it)");
    }
  }
};

// Every row's colour letters; a cell in the terminal's default background (an erase that
// did not keep the colour) shows as '?'.
::testing::AssertionResult noCellInDefaultColours(const TmuxSession& tmux) {
  for (int row = 1; row <= 25; ++row) {
    const std::string letters = rowColourLetters(tmux, row);
    if (letters.find('?') != std::string::npos) {
      return ::testing::AssertionFailure() << "row " << row << ": " << letters;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(TerminalGnuScreen, BlankCellsAreLightGreyOnBlack) {
  TerminalRunOptions options;
  options.insideGnuScreen = true;
  const std::string original = frameFileBytes(1, kFrames);
  TerminalRun run(original, options);
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();

  std::vector<std::string> screen = summaryScreen("DATA.FRM", 1);
  ASSERT_TRUE(screenBecomes(tmux, screen));
  // The twelve cells before "File:" and the rest of the label row.
  EXPECT_EQ(rowColourLetters(tmux, 3), std::string(18, '.') + std::string(8, 'Y') + std::string(54, '.'));
  EXPECT_TRUE(noCellInDefaultColours(tmux));

  tmux.sendText("1");
  tmux.sendKeys({"Enter"});
  screen = summaryScreen("DATA.FRM", 1, "1");
  putFrameView(screen, " 1", kFrames[0]);
  ASSERT_TRUE(screenBecomes(tmux, screen));
  // The first column of the rule and of "FRAME #", the gaps of the menu.
  EXPECT_EQ(rowColourLetters(tmux, 11), std::string(80, '.'));
  EXPECT_EQ(rowColourLetters(tmux, 12), std::string(80, '.'));
  EXPECT_EQ(rowColourLetters(tmux, 20), std::string(10, 'B') + std::string(70, '.'));
  EXPECT_EQ(rowColourLetters(tmux, 21), std::string(80, '.'));
  EXPECT_TRUE(noCellInDefaultColours(tmux));

  // An edit blanks the prompt's row end, which a terminal that erases in colour gets
  // as one erase.
  tmux.sendText("v");
  tmux.sendText("201");
  ASSERT_TRUE(tmux.waitForRow(23, "Enter Volume? 201"));
  tmux.sendKeys({"Enter"});
  CueFields edited = kFrames[0];
  edited.volume = 201;
  putFrameView(screen, " 1", edited);
  ASSERT_TRUE(screenBecomes(tmux, screen));
  EXPECT_EQ(rowColourLetters(tmux, 23), std::string(80, '.'));
  EXPECT_TRUE(noCellInDefaultColours(tmux));
  EXPECT_EQ(static_cast<unsigned char>(run.fileBytes()[36 + 9]), 201);

  tmux.sendText("q");
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.settingsAfter(), run.settingsBefore());
}

}  // namespace
}  // namespace testing_support
