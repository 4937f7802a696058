// The editor inside GNU screen (in a tmux pane), a terminal that erases in its own
// default background rather than the current one: the blank cells of every screen must
// still be light grey on black, since they are sent instead of erased.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/expected_screens.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/terminal_run.h"

namespace testing_support {
namespace {

const std::vector<CueFields> kFrames = {{100, 200, 10, 1, 2}};

// GNU screen is there when a program of its name is on PATH. (Its version line is no
// guide: screen 5 dropped the "GNU" from it, and `screen -v` exits with 1.)
bool gnuScreenInstalled() {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string folder(rest.substr(0, colon));
    if (::access(((folder.empty() ? "." : folder) + "/screen").c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

// GNU screen runs a command in a window of its own: on a terminal, with a TERM that
// names GNU screen (screen 5 names itself "screen5" whatever -T says). Empty when it
// does; else what went wrong, with screen's own words.
std::string gnuScreenRunsACommand() {
  const TempDir dir;
  if (::mkdir(dir.file("screens").c_str(), 0700) != 0) return "cannot make a folder for its sockets";
  const std::string report = "[ -t 0 ] && echo \"$TERM\" > " + shellQuote(dir.file("window"));
  const CommandOutput run = runCommand({"env", "SCREENDIR=" + dir.file("screens"), "screen", "-D", "-m", "-c",
                                        "/dev/null", "-T", "screen", "/bin/sh", "-c", report});
  const std::string window = readFile(dir.file("window"));
  if (window == "screen\n" || window == "screen5\n") return "";
  return "GNU screen ran no command on a terminal of its own (exit status " + std::to_string(run.status) +
         ", TERM in the window \"" + window + "\"): " + run.output;
}

class TerminalGnuScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxAvailable()) CUEPATCH_SKIP(SkipCause::missingTool, kNoTmux);
    if (!gnuScreenInstalled()) {
      CUEPATCH_SKIP(SkipCause::missingTool, "GNU screen is not installed: this test needs it (make test installs it)");
    }
    const std::string failure = gnuScreenRunsACommand();
    ASSERT_EQ(failure, "");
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
