// The ends of the program on a real terminal (tmux) that the sessions do not reach by
// keys: signals from outside at each place where the program waits (a crash among them),
// and the terminal closing; also with no controlling terminal, the pane's terminal on
// the standard streams only. Where the terminal survives, it must be left as it was: the same settings,
// the cursor shown where the program left it, the colours reset and the last screen
// kept. (Q, a fatal report and Ctrl-C are judged the same way in the session tests.)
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
const std::string kHitAnyKey = "Hit any key to return to system";

class TerminalEnds : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxAvailable()) CUEPATCH_SKIP(SkipCause::missingTool, kNoTmux);
  }
};

// Where the program waits when the end comes, and where it leaves the cursor then.
enum class Place { framePrompt, commandKeys, editPrompt, reportKeyWait, breakKeyWait };

struct Reached {
  int row;
  int column;
};

// Brings the program to `place`; returns the cursor position it has there (for the two
// key waits after a report: where the report's text ends).
Reached reach(const TmuxSession& tmux, Place place) {
  EXPECT_TRUE(tmux.waitForRow(7, " Edit which frame ?"));
  switch (place) {
    case Place::framePrompt:
      tmux.sendText("12");
      EXPECT_TRUE(tmux.waitForRow(7, kFramePrompt + "12"));
      return {7, 23};
    case Place::commandKeys:
    case Place::editPrompt:
      EXPECT_TRUE(chooseFrameInPane(tmux, "1"));
      if (place == Place::commandKeys) return {22, 1};
      tmux.sendText("v");
      tmux.sendText("5");
      tmux.sendKeys({"IC"});  // insert mode: the block cursor
      EXPECT_TRUE(tmux.waitForRow(23, "Enter Volume? 5"));
      return {23, 16};
    case Place::reportKeyWait:
      tmux.sendText("-1");
      tmux.sendKeys({"Enter"});
      EXPECT_TRUE(tmux.waitForRow(17, kHitAnyKey)) << tmux.dump();
      return {17, 32};
    case Place::breakKeyWait:
      tmux.sendText("12");
      tmux.sendKeys({"C-c"});
      EXPECT_TRUE(tmux.waitForRow(8, kHitAnyKey)) << tmux.dump();
      return {8, 32};
  }
  return {0, 0};
}

// `screen` with the shell's marker written at (row, column).
std::vector<std::string> withMarker(std::vector<std::string> screen, Reached at) {
  std::string& row = screen[static_cast<std::size_t>(at.row - 1)];
  row.resize(static_cast<std::size_t>(at.column - 1), ' ');
  row += kEndMarker;
  return screen;
}

// Sends `signalNumber` to the program waiting at `place` and judges the end: by that
// signal itself, the same settings, the cursor shown in the terminal's own shape where
// the program left it, the colours reset, the file as it was. Runs while the test has
// no failure yet.
void expectEndBySignal(Place place, int signalNumber, bool detached = false) {
  const std::string original = frameFileBytes(1, kFrames);
  TerminalRunOptions options;
  options.withoutControllingTerminal = detached;
  TerminalRun run(original, options);
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  const Reached at = reach(tmux, place);
  if (::testing::Test::HasFailure()) return;
  EXPECT_EQ(run.hasControllingTerminal(), !detached);
  const std::vector<std::string> last = tmux.screen();
  const pid_t pid = run.pid();
  ASSERT_TRUE(run.signal(signalNumber));
  ASSERT_TRUE(run.waitForEnd()) << tmux.dump();
  EXPECT_EQ(run.status(), 128 + signalNumber) << "ends by the signal itself";
  EXPECT_NE(::kill(pid, 0), 0) << "the program is still there";
  EXPECT_EQ(run.settingsAfter(), run.settingsBefore());
  EXPECT_EQ(lastCursorShape(run.output()), "\x1b[0 q") << "the terminal's own cursor shape";
  EXPECT_EQ(keypadModes(tmux), "00") << "keypad transmit given back";
  EXPECT_TRUE(screenBecomes(tmux, withMarker(last, at)));
  EXPECT_TRUE(cursorBecomes(tmux, "visible " + std::to_string(at.row) + "," +
                                      std::to_string(at.column + static_cast<int>(kEndMarker.size()))));
  const std::vector<StyledRow> rows = parseStyledScreen(tmux.styledScreen());
  ASSERT_GE(rows.size(), static_cast<std::size_t>(at.row));
  const StyledRow& row = rows[static_cast<std::size_t>(at.row - 1)];
  ASSERT_GE(row.size(), static_cast<std::size_t>(at.column - 1) + kEndMarker.size());
  const StyledCell& marker = row[static_cast<std::size_t>(at.column - 1)];
  EXPECT_EQ(marker.foreground, -1) << "colours not reset";
  EXPECT_EQ(marker.background, -1) << "colours not reset";
  EXPECT_EQ(run.fileBytes(), original);
}

struct SignalCase {
  const char* name;
  Place place;
  int signalNumber;
  bool detached = false;  // no controlling terminal: the pane's terminal on the streams
};

TEST_F(TerminalEnds, OutsideSignalsRestoreTheTerminal) {
  const SignalCase cases[] = {
      {"SIGTERM at the frame prompt", Place::framePrompt, SIGTERM},
      {"SIGTERM at the command keys", Place::commandKeys, SIGTERM},
      {"SIGTERM at an edit prompt", Place::editPrompt, SIGTERM},
      {"SIGHUP at the command keys", Place::commandKeys, SIGHUP},
      {"SIGINT at the frame prompt", Place::framePrompt, SIGINT},
      {"SIGQUIT at an edit prompt", Place::editPrompt, SIGQUIT},
      {"SIGTERM while a fatal report waits for its key", Place::reportKeyWait, SIGTERM},
      {"SIGTERM while the break waits for its key", Place::breakKeyWait, SIGTERM},
      {"SIGSEGV, a crash, at the command keys", Place::commandKeys, SIGSEGV},
      {"detached: SIGTERM at the frame prompt", Place::framePrompt, SIGTERM, true},
      {"detached: SIGHUP at the command keys", Place::commandKeys, SIGHUP, true},
      {"detached: SIGINT at an edit prompt", Place::editPrompt, SIGINT, true},
      {"detached: SIGQUIT while the break waits", Place::breakKeyWait, SIGQUIT, true},
      {"detached: SIGTERM while a fatal report waits", Place::reportKeyWait, SIGTERM, true},
      {"detached: SIGSEGV, a crash, at an edit prompt", Place::editPrompt, SIGSEGV, true},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    expectEndBySignal(c.place, c.signalNumber, c.detached);
    if (::testing::Test::HasFailure()) return;  // the next rows would stop after reach
  }
}

// Every other signal whose default action ends the process ends it the same way. SIGTRAP,
// SIGSYS and SIGXCPU would dump core by default; from outside they end as SIGQUIT does.
TEST_F(TerminalEnds, EveryOtherEndingSignalRestoresTheTerminal) {
  const SignalCase cases[] = {
      {"SIGUSR1 at the command keys", Place::commandKeys, SIGUSR1},
      {"SIGUSR2 at the frame prompt", Place::framePrompt, SIGUSR2},
      {"SIGALRM at an edit prompt", Place::editPrompt, SIGALRM},
      {"SIGVTALRM at the command keys", Place::commandKeys, SIGVTALRM},
      {"SIGPROF at the frame prompt", Place::framePrompt, SIGPROF},
      {"SIGIO (SIGPOLL) at an edit prompt", Place::editPrompt, SIGIO},
      {"SIGPWR at the command keys", Place::commandKeys, SIGPWR},
      {"SIGSTKFLT at the frame prompt", Place::framePrompt, SIGSTKFLT},
      {"SIGSYS at an edit prompt", Place::editPrompt, SIGSYS},
      {"SIGTRAP at the command keys", Place::commandKeys, SIGTRAP},
      {"SIGXCPU at the frame prompt", Place::framePrompt, SIGXCPU},
      {"SIGRTMIN at an edit prompt", Place::editPrompt, SIGRTMIN},
      {"SIGRTMAX at the command keys", Place::commandKeys, SIGRTMAX},
      {"SIGUSR1 while a fatal report waits for its key", Place::reportKeyWait, SIGUSR1},
      {"SIGTRAP while the break waits for its key", Place::breakKeyWait, SIGTRAP},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    expectEndBySignal(c.place, c.signalNumber);
    if (::testing::Test::HasFailure()) return;  // the next rows would stop after reach
  }
}

// The terminal goes away (tmux closes the pane or the whole session): the program ends
// by the hangup wherever it waits, and writes nothing into the file.
TEST_F(TerminalEnds, ClosedTerminalEndsTheProgram) {
  struct Case {
    const char* name;
    Place place;
    const char* command;
    bool detached = false;  // no controlling terminal, so no SIGHUP: the read sees the end
  };
  const Case cases[] = {
      {"pane closed at the command keys", Place::commandKeys, "kill-pane"},
      {"pane closed at an edit prompt", Place::editPrompt, "kill-pane"},
      {"session closed at the frame prompt", Place::framePrompt, "kill-session"},
      {"pane closed while a fatal report waits", Place::reportKeyWait, "kill-pane"},
      {"detached: pane closed at the command keys", Place::commandKeys, "kill-pane", true},
      {"detached: pane closed at an edit prompt", Place::editPrompt, "kill-pane", true},
  };
  const std::string original = frameFileBytes(1, kFrames);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRunOptions options;
    options.survivesHangup = true;
    options.withoutControllingTerminal = c.detached;
    TerminalRun run(original, options);
    ASSERT_EQ(run.startError(), "");
    const TmuxSession& tmux = run.tmux();
    reach(tmux, c.place);
    if (::testing::Test::HasFailure()) return;
    EXPECT_EQ(run.hasControllingTerminal(), !c.detached);
    const pid_t pid = run.pid();
    ASSERT_GT(pid, 0);
    tmux.tmux({c.command, "-t", kTarget});
    ASSERT_TRUE(run.waitForEnd()) << "the program outlived its terminal";
    EXPECT_EQ(run.status(), 128 + SIGHUP);
    EXPECT_NE(::kill(pid, 0), 0) << "the program is still there";
    EXPECT_EQ(run.fileBytes(), original);
  }
}

}  // namespace
}  // namespace testing_support
