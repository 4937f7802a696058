// A stop from outside (kill -TSTP, -TTIN or -TTOU) on a real terminal (tmux). While the
// program is stopped, the terminal is as it was before the program: the same settings,
// the cursor shown in the terminal's own shape, the colours reset. Once continued, by a job-control
// shell's fg or by kill -CONT, the program is in raw mode again, draws its screen whole
// over whatever the terminal shows meanwhile, and takes keys as before.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/expected_screens.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/terminal_run.h"

namespace testing_support {
namespace {

const std::vector<CueFields> kFrames = {{100, 200, 10, 1, 2}};
constexpr std::size_t kVolumeOffset = 36 + 9;  // frame 1's Volume in the file
const std::string kShellText = "[stopped]";

class TerminalStop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxAvailable()) CUEPATCH_SKIP(SkipCause::missingTool, kNoTmux);
  }
};

// The state letter of /proc/<pid>/stat: 'T' once the process is stopped.
char processState(pid_t pid) {
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t nameEnd = stat.rfind(')');
  return nameEnd != std::string::npos && nameEnd + 2 < stat.size() ? stat[nameEnd + 2] : '?';
}

// The pane's terminal settings as `stty -g` prints them, read from outside.
std::string paneSettings(const TmuxSession& tmux) {
  const CommandOutput stty = runCommand({"stty", "-g", "-F", tmux.display("#{pane_tty}")});
  return stty.status == 0 ? stty.output : "stty failed: " + stty.output;
}

// Writes to the pane's terminal as a shell does while the program is stopped.
bool writeToPane(const TmuxSession& tmux, const std::string& text) {
  const int fd = ::open(tmux.display("#{pane_tty}").c_str(), O_WRONLY | O_NOCTTY);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// The cells of row `row` from `column` (1-based) hold `text` in the terminal's default
// colours.
::testing::AssertionResult inDefaultColours(const TmuxSession& tmux, int row, int column,
                                            const std::string& text) {
  const std::vector<StyledRow> rows = parseStyledScreen(tmux.styledScreen());
  if (rows.size() < static_cast<std::size_t>(row)) return ::testing::AssertionFailure() << "no row";
  const StyledRow& cells = rows[static_cast<std::size_t>(row - 1)];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t at = static_cast<std::size_t>(column - 1) + i;
    if (at >= cells.size() || cells[at].glyph != std::string(1, text[i])) {
      return ::testing::AssertionFailure() << "the text is not at " << row << "," << column;
    }
    if (cells[at].foreground != -1 || cells[at].background != -1) {
      return ::testing::AssertionFailure() << "colours not reset at column " << at + 1;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(TerminalStop, StopRestoresTheTerminalAndContinueDrawsAgain) {
  struct Case {
    const char* name;
    bool atEditPrompt;  // in insert mode, with the block cursor; else at the command keys
    bool jobControl;    // else the shell has no job control (an orphaned process group)
    int stop = SIGTSTP;  // SIGTTIN and SIGTTOU sent from outside stop as SIGTSTP does
  };
  const Case cases[] = {
      {"at the command keys, fg from a job-control shell", false, true},
      {"at an edit prompt, fg from a job-control shell", true, true},
      {"at the command keys, kill -CONT", false, false},
      {"at an edit prompt, kill -CONT", true, false},
      {"SIGTTIN at an edit prompt, fg from a job-control shell", true, true, SIGTTIN},
      {"SIGTTOU at the command keys, fg from a job-control shell", false, true, SIGTTOU},
      {"SIGTTIN at the command keys, kill -CONT", false, false, SIGTTIN},
      {"SIGTTOU at an edit prompt, kill -CONT", true, false, SIGTTOU},
  };
  const std::string original = frameFileBytes(1, kFrames);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRunOptions options;
    options.jobControl = c.jobControl;
    TerminalRun run(original, options);
    ASSERT_EQ(run.startError(), "");
    const TmuxSession& tmux = run.tmux();
    ASSERT_TRUE(tmux.waitForRow(7, " Edit which frame ?"));
    ASSERT_TRUE(chooseFrameInPane(tmux, "1")) << tmux.dump();
    const int row = c.atEditPrompt ? 23 : 22;
    const int column = c.atEditPrompt ? 16 : 1;
    const std::string position = std::to_string(row) + "," + std::to_string(column);
    const std::string shape = c.atEditPrompt ? "\x1b[1 q" : "\x1b[0 q";
    if (c.atEditPrompt) {
      tmux.sendText("v");
      tmux.sendText("5");
      tmux.sendKeys({"IC"});
      ASSERT_TRUE(pollUntil([&] { return lastCursorShape(run.output()) == shape; }));
    }
    ASSERT_TRUE(cursorBecomes(tmux, (c.atEditPrompt ? "visible " : "hidden ") + position));
    EXPECT_EQ(keypadModes(tmux), "11") << "keypad transmit while the program runs";
    const std::vector<std::string> shown = tmux.screen();
    const pid_t pid = run.pid();
    ASSERT_GT(pid, 0);

    ASSERT_TRUE(run.signal(c.stop));
    ASSERT_TRUE(pollUntil([&] { return processState(pid) == 'T'; })) << "not stopped";
    if (c.jobControl) {
      ASSERT_TRUE(pollUntil([&] { return run.jobStopped(); }));
    }
    EXPECT_EQ(paneSettings(tmux), run.settingsBefore()) << "the settings while stopped";
    EXPECT_TRUE(cursorBecomes(tmux, "visible " + position));
    EXPECT_TRUE(pollUntil([&] { return lastCursorShape(run.output()) == "\x1b[0 q"; }))
        << "the terminal's own cursor shape while stopped";
    EXPECT_EQ(keypadModes(tmux), "00") << "keypad transmit given back while stopped";
    ASSERT_TRUE(writeToPane(tmux, kShellText));
    ASSERT_TRUE(tmux.waitForText(kShellText)) << tmux.dump();
    EXPECT_TRUE(inDefaultColours(tmux, row, column, kShellText));

    if (c.jobControl) {
      ASSERT_TRUE(run.resumeJob());
    } else {
      ASSERT_EQ(::kill(pid, SIGCONT), 0);
    }
    EXPECT_TRUE(screenBecomes(tmux, shown)) << "drawn again whole";
    EXPECT_TRUE(cursorBecomes(tmux, (c.atEditPrompt ? "visible " : "hidden ") + position));
    EXPECT_TRUE(pollUntil([&] { return lastCursorShape(run.output()) == shape; }));
    EXPECT_NE(paneSettings(tmux), run.settingsBefore()) << "raw mode again";
    EXPECT_EQ(keypadModes(tmux), "11") << "keypad transmit again";

    // Raw mode takes "v" without a line end; insert mode puts the 7 before the 5's end.
    if (!c.atEditPrompt) {
      tmux.sendText("v");
      ASSERT_TRUE(tmux.waitForRow(23, "Enter Volume?")) << tmux.dump();
    }
    tmux.sendText("7");
    tmux.sendKeys({"Enter"});
    const int volume = c.atEditPrompt ? 57 : 7;
    EXPECT_TRUE(tmux.waitForRow(15, labelled("       Volume : ", volume))) << tmux.dump();
    std::string expected = original;
    expected[kVolumeOffset] = static_cast<char>(volume);
    EXPECT_TRUE(pollUntil([&] { return run.fileBytes() == expected; }));
    tmux.sendText("q");
    ASSERT_TRUE(run.waitForEnd()) << tmux.dump();
    EXPECT_EQ(run.status(), 0);
    EXPECT_EQ(run.settingsAfter(), run.settingsBefore());
  }
}

}  // namespace
}  // namespace testing_support
