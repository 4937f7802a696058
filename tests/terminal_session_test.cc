// Whole sessions of the built binary on a real terminal (tmux at 80 x 25): the screens
// as text and colours after each step, the file's bytes after each edit, and the ends.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/expected_screens.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/plain_text_pane.h"
#include "tests/support/terminal_run.h"

namespace testing_support {
namespace {

// Drives the cue file editor through a tmux pane and compares what it shows and stores with values
// built here. A test makes file bytes from kFrames, starts its own TerminalRun on them, sends keys
// through the run's TmuxSession, and waits for an expected screen before it reads colours, cursor
// or file bytes. That order matters, because the program runs as a separate process and an early
// read could see the state before the key. The shared expect helpers check the summary, the frame
// view and the terminal after the end. kFrames is const, so edits in one session never reach
// another.
const std::vector<CueFields> kFrames = {{100, 200, 10, 1, 2}, {-5, 0, 255, 7, 9}, {0, 0, 0, 0, 0}};

// The tmux check sits in SetUp, so the parameterized fixtures derived from this class get it too
// without repeating it.
class TerminalSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxAvailable()) CUEPATCH_SKIP(SkipCause::missingTool, kNoTmux);
  }
};

// The summary screen's rows with their colours, whatever follows on row 7.
void expectSummaryColours(const TmuxSession& tmux, std::size_t typedLength) {
  // Each expected row must come to 80 letters, the pane's width: row 3 is 18 + 8 + 54, row 5 is 38
  // + 42.
  EXPECT_EQ(rowColourLetters(tmux, 1), std::string(80, 'R'));
  EXPECT_EQ(rowColourLetters(tmux, 3), std::string(18, '.') + std::string(8, 'Y') + std::string(54, '.'));
  EXPECT_EQ(rowColourLetters(tmux, 5), std::string(38, 'Y') + std::string(42, '.'));
  // The prompt fills 20 columns and the typed text takes the same colour after it, so typing "1"
  // gives 21 B and 59 dots. typedLength must not exceed 60, or the unsigned subtraction wraps to a
  // huge count.
  EXPECT_EQ(rowColourLetters(tmux, 7),
            std::string(20 + typedLength, 'B') + std::string(60 - typedLength, '.'));
}

// The fields argument must have been drawn with the same values, in the same order, as the program
// has shown so far; its letters are the expectation for the five field rows 14 to 18.
void expectFrameViewColours(const TmuxSession& tmux, const FieldRowColours& fields) {
  EXPECT_EQ(rowColourLetters(tmux, 11), std::string(80, '.'));
  EXPECT_EQ(rowColourLetters(tmux, 12), std::string(80, '.'));
  for (int row = 14; row <= 18; ++row) {
    EXPECT_EQ(rowColourLetters(tmux, row), fields.letters(row)) << "row " << row;
  }
  EXPECT_EQ(rowColourLetters(tmux, 20), std::string(10, 'B') + std::string(70, '.'));
  EXPECT_EQ(rowColourLetters(tmux, 21), std::string(80, '.'));
  EXPECT_EQ(rowColourLetters(tmux, 23), std::string(80, '.'));
}

// After the end: the shell's marker at the cursor the program left, in the terminal's
// default colours, with the cursor shown and the settings as they were.
void expectTerminalRestored(const TerminalRun& run, int markerRow, int markerColumn) {
  // An ASSERT in this helper leaves only the helper, so the calling test runs on with the failure
  // recorded. The marker must be on the screen before the checks below mean anything.
  ASSERT_TRUE(run.tmux().waitForText(kEndMarker)) << run.tmux().dump();
  EXPECT_EQ(run.settingsAfter(), run.settingsBefore());
  EXPECT_EQ(lastCursorShape(run.output()), "\x1b[0 q") << "the terminal's own cursor shape";
  EXPECT_EQ(keypadModes(run.tmux()), "00") << "keypad transmit given back";
  // Rows and columns count from 1 and the cursor rests just past the marker, so a marker at column
  // 1 leaves it at column 1 plus the marker's length.
  EXPECT_TRUE(cursorBecomes(run.tmux(), "visible " + std::to_string(markerRow) + "," +
                                            std::to_string(markerColumn + static_cast<int>(kEndMarker.size()))));
  const std::vector<StyledRow> rows = parseStyledScreen(run.tmux().styledScreen());
  // The size checks here and on the row come before the indexing below, so a short capture fails
  // the test instead of reading past the end.
  ASSERT_GE(rows.size(), static_cast<std::size_t>(markerRow));
  const StyledRow& row = rows[static_cast<std::size_t>(markerRow - 1)];
  ASSERT_GE(row.size(), static_cast<std::size_t>(markerColumn - 1) + kEndMarker.size());
  for (std::size_t i = 0; i < kEndMarker.size(); ++i) {
    const StyledCell& cell = row[static_cast<std::size_t>(markerColumn - 1) + i];
    EXPECT_EQ(cell.glyph, std::string(1, kEndMarker[i]));
    EXPECT_EQ(cell.foreground, -1) << "colours not reset at the end";
    EXPECT_EQ(cell.background, -1) << "colours not reset at the end";
  }
}

// Byte offset of a record in the file, with frames counted from 1: frame 1 starts at 36 and frame
// 2 at 240. Frame 0 or a negative number would wrap around in the unsigned arithmetic.
std::size_t recordOffset(int frame) { return 36 + 204 * static_cast<std::size_t>(frame - 1); }

TEST_F(TerminalSession, EditsEveryFieldAndQuits) {
  const std::string original = frameFileBytes(3, kFrames);
  TerminalRun run(original);
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();

  std::vector<std::string> screen = summaryScreen("DATA.FRM", 3);
  ASSERT_TRUE(screenBecomes(tmux, screen));
  expectSummaryColours(tmux, 0);
  EXPECT_TRUE(cursorBecomes(tmux, "visible 7,21"));

  tmux.sendText("1");
  tmux.sendKeys({"Enter"});
  screen = summaryScreen("DATA.FRM", 3, "1");
  // Changes the expected screen in place, so later steps alter only the rows they touch.
  putFrameView(screen, " 1", kFrames[0]);
  FieldRowColours fieldColours;
  fieldColours.draw(kFrames[0]);
  ASSERT_TRUE(screenBecomes(tmux, screen));
  expectSummaryColours(tmux, 1);
  expectFrameViewColours(tmux, fieldColours);
  EXPECT_TRUE(cursorBecomes(tmux, "hidden 22,1"));

  // One row per field. The after value includes the edits of the rows before it, so the order of
  // the table matters.
  struct Edit {
    const char* key;
    std::string prompt;
    const char* typed;
    std::size_t offset;  // in the record
    // Its length decides how many bytes are replaced: two for Sound, one for the others. A value
    // with a zero byte could not be written as a plain literal here, since the string would end at
    // that byte.
    std::string stored;  // the field's bytes afterwards
    CueFields after;
  };
  // Besides plain numbers, the table covers a negative Sound kept as two bytes FF FF, a fraction
  // that loses its .5 (254.5 becomes 254), and a value one above the byte range that ends as 255
  // rather than wrapping to 0. Upper and lower case command keys are mixed.
  const Edit edits[] = {
      {"s", "Enter Sound", "-1", 4, "\xff\xff", {-1, 200, 10, 1, 2}},
      {"v", "Enter Volume", "77", 9, "\x4d", {-1, 77, 10, 1, 2}},
      {"P", "Enter Priority", "254.5", 8, "\xfe", {-1, 77, 254, 1, 2}},
      {"i", "Enter ID", "256", 10, "\xff", {-1, 77, 254, 255, 2}},
      {"T", "Enter Type", "3", 11, "\x03", {-1, 77, 254, 255, 3}},
  };
  std::string bytes = original;
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.prompt);
    tmux.sendText(edit.key);
    // The vector counts from 0 and the screen from 1, so index 22 is row 23. The blank after the
    // question mark is left out, as the row's text has no trailing blanks.
    screen[22] = edit.prompt + "?";
    ASSERT_TRUE(screenBecomes(tmux, screen));
    EXPECT_EQ(rowColourLetters(tmux, 23), std::string(80, '.'));
    // The question mark and the blank take two columns and the cursor stands on the next: "Enter
    // Sound" has 11 characters, so it is at column 14.
    EXPECT_TRUE(cursorBecomes(tmux, "visible 23," + std::to_string(edit.prompt.size() + 3)));
    tmux.sendText(edit.typed);
    screen[22] = edit.prompt + "? " + edit.typed;
    ASSERT_TRUE(screenBecomes(tmux, screen));
    tmux.sendKeys({"Enter"});
    putFrameView(screen, " 1", edit.after);
    ASSERT_TRUE(screenBecomes(tmux, screen));
    // One draw per redraw by the program, on the same object, so the colours expected for this
    // view follow from the whole series of values shown.
    fieldColours.draw(edit.after);
    expectFrameViewColours(tmux, fieldColours);
    // The expected bytes gather the edits over the loop. For Volume in frame 1 the byte at 36 + 9
    // = 45 becomes 4D; the length of the file stays the same.
    bytes.replace(recordOffset(1) + edit.offset, edit.stored.size(), edit.stored);
    // The file is read while the program still runs, so this also shows that an edit is stored at
    // once and not held back until the end.
    EXPECT_EQ(run.fileBytes(), bytes) << "only the field's bytes change";
  }

  tmux.sendText("n");
  // The expected screen is a new summary without a frame view or typed number, so remains of frame
  // 1 would fail here.
  ASSERT_TRUE(screenBecomes(tmux, summaryScreen("DATA.FRM", 3)));
  expectSummaryColours(tmux, 0);
  tmux.sendText("2");
  tmux.sendKeys({"Enter"});
  screen = summaryScreen("DATA.FRM", 3, "2");
  putFrameView(screen, " 2", kFrames[1]);
  ASSERT_TRUE(screenBecomes(tmux, screen));
  // A new object, so that the draws for frame 1 play no part in the colours expected for frame 2.
  FieldRowColours afterClear;
  afterClear.draw(kFrames[1]);
  expectFrameViewColours(tmux, afterClear);

  tmux.sendText("Q");
  ASSERT_TRUE(run.waitForEnd()) << tmux.dump();
  EXPECT_EQ(run.status(), 0);
  // The 24 other rows stay empty strings except for the marker's, so the comparison also proves
  // that the summary and frame view are gone.
  std::vector<std::string> quit(25);
  quit[1] = kBanner;
  quit[3] = kEndMarker;
  EXPECT_TRUE(screenBecomes(tmux, quit));
  EXPECT_EQ(rowColourLetters(tmux, 2), std::string(80, '.'));
  expectTerminalRestored(run, 4, 1);
  EXPECT_EQ(run.fileBytes(), bytes);
}

// Started with no controlling terminal on the pane's terminal (setsid -w): that terminal
// is the console, in raw mode, with the screens, keys and cursor shapes as on /dev/tty.
TEST_F(TerminalSession, NoControllingTerminalTheStreamsTerminalIsTheConsole) {
  const std::string original = frameFileBytes(3, kFrames);
  TerminalRunOptions options;
  options.withoutControllingTerminal = true;
  TerminalRun run(original, options);
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  std::vector<std::string> screen = summaryScreen("DATA.FRM", 3);
  ASSERT_TRUE(screenBecomes(tmux, screen));
  // Confirms that the option took effect; otherwise the test would pass on the ordinary path
  // without covering this one.
  EXPECT_FALSE(run.hasControllingTerminal());
  expectSummaryColours(tmux, 0);
  EXPECT_TRUE(cursorBecomes(tmux, "visible 7,21"));
  EXPECT_TRUE(run.waitForOutput("\x1b[3 q").has_value()) << "overwrite mode: underline";

  EXPECT_TRUE(chooseFrameInPane(tmux, "2")) << "Enter arrives as 13\n" << tmux.dump();
  screen = summaryScreen("DATA.FRM", 3, "2");
  putFrameView(screen, " 2", kFrames[1]);
  ASSERT_TRUE(screenBecomes(tmux, screen));
  EXPECT_TRUE(cursorBecomes(tmux, "hidden 22,1"));

  tmux.sendText("v");
  tmux.sendText("7");
  tmux.sendKeys({"IC"});  // a key sent as an escape sequence, decoded
  // Typing at the end of the text gives 77 in either mode, so the screen cannot tell whether
  // Insert was understood. The cursor shape does, and waiting for it before the second 7 keeps the
  // two steps apart.
  ASSERT_TRUE(run.waitForOutput("\x1b[1 q").has_value()) << "insert mode: block";
  tmux.sendText("7");
  screen[22] = "Enter Volume? 77";
  ASSERT_TRUE(screenBecomes(tmux, screen));
  // The prompt with its blank is 14 characters and two digits follow, so the cursor is at column
  // 17.
  EXPECT_TRUE(cursorBecomes(tmux, "visible 23,17"));
  tmux.sendKeys({"Enter"});
  CueFields after = kFrames[1];
  after.volume = 77;
  putFrameView(screen, " 2", after);
  ASSERT_TRUE(screenBecomes(tmux, screen));
  std::string bytes = original;
  // Volume of frame 2 is at 240 + 9 = 249.
  bytes[recordOffset(2) + 9] = 77;
  EXPECT_EQ(run.fileBytes(), bytes);

  tmux.sendText("Q");
  ASSERT_TRUE(run.waitForEnd()) << tmux.dump();
  EXPECT_EQ(run.status(), 0);
  std::vector<std::string> quit(25);
  quit[1] = kBanner;
  quit[3] = kEndMarker;
  EXPECT_TRUE(screenBecomes(tmux, quit));
  expectTerminalRestored(run, 4, 1);
  EXPECT_EQ(run.fileBytes(), bytes);
}

// Keys typed ahead of the screens, all in one write, act in order.
TEST_F(TerminalSession, KeysTypedAheadActInOrder) {
  const std::string original = frameFileBytes(3, kFrames);
  TerminalRun run(original);
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(tmux.waitForRow(7, " Edit which frame ?"));
  // There is no wait between these keys: choose frame 2, set Volume to 77 and Sound to -2, go back
  // with n, then enter frame 0, which ends the program.
  tmux.sendKeys({"2", "Enter", "v", "7", "7", "Enter", "s", "-", "2", "Enter", "n", "0", "Enter"});
  ASSERT_TRUE(run.waitForEnd()) << tmux.dump();
  EXPECT_EQ(run.status(), 0);
  std::string bytes = original;
  bytes[recordOffset(2) + 9] = 77;
  // Sound is stored low byte first in two's complement, so -2 is FE FF.
  bytes.replace(recordOffset(2) + 4, 2, "\xfe\xff");
  EXPECT_EQ(run.fileBytes(), bytes);
  EXPECT_EQ(tmux.row(2), kBanner);
}

// At the frame view only the command keys act: Enter, Esc, digits, arrows, F1 and
// Ctrl-C change nothing and make no sound.
TEST_F(TerminalSession, OtherKeysAtTheFrameViewDoNothing) {
  TerminalRun run(frameFileBytes(3, kFrames));
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(tmux.waitForRow(7, " Edit which frame ?"));
  ASSERT_TRUE(chooseFrameInPane(tmux, "1"));
  // Taken from the pane itself, so the later comparison is with what stood there before the keys.
  const std::vector<std::string> view = tmux.screen();
  // Marks the place in the raw output from which to look for a beep, which leaves no trace in the
  // screen's text.
  const std::size_t outputBefore = run.output().size();
  tmux.sendKeys({"Enter"});
  // Sent in a call of its own, since an escape byte with others right behind it can be read as the
  // start of a key sequence.
  tmux.sendKeys({"Escape"});
  tmux.sendKeys({"5", "Up", "Left", "F1", "C-c", "x", "Space", "BSpace", "C-t"});
  // The key that follows them shows when they have all been taken.
  tmux.sendText("v");
  ASSERT_TRUE(tmux.waitForRow(23, "Enter Volume?")) << tmux.dump();
  std::vector<std::string> expected = view;
  expected[22] = "Enter Volume?";
  EXPECT_TRUE(screenBecomes(tmux, expected));
  const std::string output = run.output().substr(outputBefore);
  EXPECT_EQ(output.find('\a'), std::string::npos) << "a beep";
  EXPECT_FALSE(run.ended());
}

// The report's rows: the message with its address, and the key prompt.
bool isReportLine(const std::string& line, const std::string& message) {
  const std::string lead = message + " in module CUEPAT2B at address ";
  // The address takes exactly 9 characters, four hex digits, a colon and four more. With the
  // length checked first, the loop's last index is the line's last character.
  if (line.size() != lead.size() + 9 || line.compare(0, lead.size(), lead) != 0) return false;
  for (std::size_t i = 0; i < 9; ++i) {
    const char c = line[lead.size() + i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    // Position 4 must be the colon and the others upper-case hex digits: 1A2B:0C3D passes,
    // 1a2b:0c3d does not. The digits themselves are not compared.
    if (i == 4 ? c != ':' : !hex) return false;
  }
  return true;
}

// Both rows must match in the same poll, so a report that is only half drawn is not accepted.
bool showsReport(const TmuxSession& tmux, int row, const std::string& message) {
  return pollUntil([&] {
    return isReportLine(tmux.row(row), message) &&
           tmux.row(row + 2) == "Hit any key to return to system";
  });
}

// On the controlling terminal, and with none (detached): the pane's terminal on the
// streams only.
struct ConsoleCase {
  const char* name;
  bool detached;
};
// GoogleTest finds this by the argument's type, so it must stay in the type's namespace. Failures
// then show the case's name instead of its raw bytes.
void PrintTo(const ConsoleCase& c, std::ostream* out) { *out << c.name; }

class FatalError : public TerminalSession, public ::testing::WithParamInterface<ConsoleCase> {};

TEST_P(FatalError, WaitsForAKey) {
  const ConsoleCase& c = GetParam();
  const bool detached = c.detached;
  const std::string original = frameFileBytes(3, kFrames);
  TerminalRunOptions options;
  options.withoutControllingTerminal = detached;
  TerminalRun run(original, options);
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(tmux.waitForRow(7, " Edit which frame ?"));
  tmux.sendText("-1");
  tmux.sendKeys({"Enter"});
  // Rows 11 and 12 are drawn before the Sound read fails; the report follows at the
  // cursor, row 14.
  ASSERT_TRUE(showsReport(tmux, 15, "Bad record number")) << tmux.dump();
  EXPECT_EQ(tmux.row(11), kRule);
  EXPECT_EQ(tmux.row(12), " FRAME #-1");
  EXPECT_EQ(tmux.row(14), "");
  // Must come before answerUntilEnd, as the program is expected to end after that call.
  EXPECT_FALSE(run.ended()) << "the report waits for a key";
  EXPECT_EQ(run.hasControllingTerminal(), !detached);
  ASSERT_TRUE(run.answerUntilEnd());
  ASSERT_TRUE(run.waitForEnd());
  // Even after the fatal report the exit status is 0.
  EXPECT_EQ(run.status(), 0);
  EXPECT_TRUE(showsReport(tmux, 15, "Bad record number")) << "the report stays on the screen";
  // The message is on row 15 and the key prompt on row 17, so the shell goes on at row 18.
  expectTerminalRestored(run, 18, 1);
  EXPECT_EQ(run.fileBytes(), original);
}

INSTANTIATE_TEST_SUITE_P(Consoles, FatalError,
                         ::testing::Values(ConsoleCase{"OnTheControllingTerminal", false},
                                           ConsoleCase{"Detached", true}));

struct BreakCase {
  const char* name;
  std::vector<std::string> before;  // keys up to the prompt, as literal texts
  int row;
  // Keeps its trailing blank, because the typed text is matched straight after it.
  std::string prompt;
  bool detached = false;  // no controlling terminal, the pane's terminal on the streams
};
void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

class CtrlCAtAPrompt : public TerminalSession, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(CtrlCAtAPrompt, BreaksAfterTheTypedText) {
  const BreakCase& c = GetParam();
  const std::string original = frameFileBytes(3, kFrames);
  TerminalRunOptions options;
  options.withoutControllingTerminal = c.detached;
  TerminalRun run(original, options);
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(tmux.waitForRow(7, " Edit which frame ?"));
  for (const std::string& text : c.before) {
    // Enter brings up the frame view, and the next text is a command there, so the menu on row 21
    // is awaited first.
    if (text == "\r") {
      tmux.sendKeys({"Enter"});
      ASSERT_TRUE(tmux.waitForRow(21, kMenu2));
    } else {
      tmux.sendText(text);
    }
  }
  // Nothing follows the prompt yet, so its trailing blank is trimmed for this match; once 12 is
  // typed the full prompt is used.
  ASSERT_TRUE(tmux.waitForRow(c.row, trimRight(c.prompt)));
  tmux.sendText("12");
  ASSERT_TRUE(tmux.waitForRow(c.row, c.prompt + "12"));
  // The two Left keys put the cursor back on the 1. The break mark must still come after the 12,
  // which shows that it goes to the end of the text and not to the cursor.
  tmux.sendKeys({"Left", "Left", "C-c"});
  ASSERT_TRUE(tmux.waitForRow(c.row, c.prompt + "12*Break*")) << tmux.dump();
  ASSERT_TRUE(tmux.waitForRow(c.row + 1, "Hit any key to return to system")) << tmux.dump();
  EXPECT_FALSE(run.ended());
  EXPECT_EQ(run.hasControllingTerminal(), !c.detached);
  ASSERT_TRUE(run.answerUntilEnd());
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_EQ(run.status(), 0);
  // The key prompt is one row below the input and the shell one below that. For the edit prompt on
  // row 23 this is row 25, the last of the screen.
  expectTerminalRestored(run, c.row + 2, 1);
  EXPECT_EQ(run.fileBytes(), original) << "nothing is written";
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, CtrlCAtAPrompt,
    ::testing::Values(BreakCase{"FramePrompt", {}, 7, kFramePrompt},
                      BreakCase{"EditPrompt", {"1", "\r", "v"}, 23, "Enter Volume? "},
                      BreakCase{"EditPromptDetached", {"1", "\r", "v"}, 23, "Enter Volume? ", true}));

// Stopped and continued (as a shell's job control does, which may reset the terminal
// meanwhile): the program puts the terminal back in raw mode and redraws whole.
TEST_F(TerminalSession, ContinueAfterAStopRestoresRawModeAndTheScreen) {
  TerminalRun run(frameFileBytes(3, kFrames));
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(tmux.waitForRow(7, " Edit which frame ?"));
  tmux.sendText("12");
  const std::vector<std::string> screen = summaryScreen("DATA.FRM", 3, "12");
  ASSERT_TRUE(screenBecomes(tmux, screen));
  // SIGSTOP cannot be caught, so the program has no chance to prepare and must recover after
  // SIGCONT alone.
  ASSERT_TRUE(run.signal(SIGSTOP));
  const std::string tty = tmux.display("#{pane_tty}");
  // Undoes raw mode from outside: line editing, echo and the interrupt key are on again until the
  // program sets its own mode.
  ASSERT_EQ(runCommand({"stty", "-F", tty, "sane"}).status, 0);
  ASSERT_EQ(runCommand({"sh", "-c", "printf 'written while stopped' > " + shellQuote(tty)}).status, 0);
  // The stray text must be on the screen before the program continues; if it came after the
  // redraw, it would spoil the comparison below.
  ASSERT_TRUE(tmux.waitForText("written while stopped"));
  ASSERT_TRUE(run.signal(SIGCONT));
  EXPECT_TRUE(screenBecomes(tmux, screen));
  // Column 21 is where input starts, and the two typed digits move the cursor to 23, so the typed
  // text has survived the stop.
  EXPECT_TRUE(cursorBecomes(tmux, "visible 7,23"));
  // Ctrl-C is a key again, not the terminal's interrupt.
  tmux.sendKeys({"C-c"});
  ASSERT_TRUE(tmux.waitForRow(7, kFramePrompt + "12*Break*")) << tmux.dump();
  ASSERT_TRUE(run.answerUntilEnd());
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_EQ(run.status(), 0);
  // The settings changed by stty in the middle must not be what is left behind; those from before
  // the start are.
  EXPECT_EQ(run.settingsAfter(), run.settingsBefore());
}

// Keys from a script that keeps its pipe open: the screens are drawn while the program
// waits for the next byte, with the cursor at the prompt.
TEST_F(TerminalSession, InputFromAnOpenPipeStillShowsEveryScreen) {
  const std::string original = frameFileBytes(3, kFrames);
  TerminalRunOptions options;
  options.inputFromPipe = true;
  TerminalRun run(original, options);
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();

  std::vector<std::string> screen = summaryScreen("DATA.FRM", 3);
  ASSERT_TRUE(screenBecomes(tmux, screen));
  EXPECT_TRUE(cursorBecomes(tmux, "visible 7,21"));

  // In the pipe Enter is written as a carriage return. The pipe stays open after it, so the screen
  // must appear without an end of input.
  ASSERT_TRUE(run.writeInput("2\r"));
  screen = summaryScreen("DATA.FRM", 3, "2");
  putFrameView(screen, " 2", kFrames[1]);
  ASSERT_TRUE(screenBecomes(tmux, screen));
  EXPECT_TRUE(cursorBecomes(tmux, "hidden 22,1"));

  ASSERT_TRUE(run.writeInput("q"));
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_EQ(run.status(), 0);
  // Viewing a frame and quitting writes nothing to the file.
  EXPECT_EQ(run.fileBytes(), original);
}

}  // namespace
}  // namespace testing_support
