// The editor on terminals of other sizes than 80 x 25 (tmux): its 80 x 25 screen drawn
// at the top-left, what does not fit left out, a resize redrawn whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/expected_screens.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/plain_text_pane.h"
#include "tests/support/terminal_run.h"

namespace testing_support {
namespace {

const std::vector<CueFields> kFrames = {{100, 200, 10, 1, 2}, {-5, 0, 255, 7, 9}};

class TerminalSizes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxAvailable()) CUEPATCH_SKIP(SkipCause::missingTool, kNoTmux);
  }
};

std::vector<std::string> firstRows(std::vector<std::string> rows, std::size_t count) {
  rows.resize(count);
  return rows;
}

// The rows that a terminal of `columns` x `rows` shows of an 80 x 25 screen at its
// top-left.
std::vector<std::string> visiblePart(const std::vector<std::string>& screen, int columns, int rows) {
  std::vector<std::string> part(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows && r < static_cast<int>(screen.size()); ++r) {
    part[static_cast<std::size_t>(r)] = trimRight(screen[static_cast<std::size_t>(r)].substr(
        0, std::min<std::size_t>(screen[static_cast<std::size_t>(r)].size(), static_cast<std::size_t>(columns))));
  }
  return part;
}

// The same keys at 80 x 24 and at 80 x 25, step by step: the short terminal shows rows 1
// to 24 of the same screen, also when a refused line scrolls the print area and while
// the function-key line is on the hidden row 25.
TEST_F(TerminalSizes, EightyByTwentyFourHidesRowTwentyFive) {
  const std::string bytes = frameFileBytes(2, kFrames);
  TerminalRunOptions shortOptions;
  shortOptions.rows = 24;
  TerminalRun tall(bytes);
  TerminalRun shortRun(bytes, shortOptions);
  ASSERT_EQ(tall.startError(), "");
  ASSERT_EQ(shortRun.startError(), "");

  auto both = [&](auto action) {
    action(tall);
    action(shortRun);
  };
  auto sameScreens = [&](const char* what) {
    SCOPED_TRACE(what);
    const std::vector<std::string> expected = firstRows(tall.tmux().screen(), 24);
    EXPECT_TRUE(screenBecomes(shortRun.tmux(), expected));
    for (int row = 1; row <= 24; ++row) {
      EXPECT_EQ(rowColourLetters(shortRun.tmux(), row), rowColourLetters(tall.tmux(), row))
          << "row " << row;
    }
    EXPECT_EQ(cursorState(shortRun.tmux()), cursorState(tall.tmux()));
  };

  ASSERT_TRUE(tall.tmux().waitForRow(7, " Edit which frame ?"));
  sameScreens("summary");
  both([](TerminalRun& r) {
    r.tmux().sendText("2");
    r.tmux().sendKeys({"Enter"});
  });
  ASSERT_TRUE(tall.tmux().waitForRow(21, kMenu2));
  sameScreens("frame view");

  both([](TerminalRun& r) { r.tmux().sendText("v"); });
  ASSERT_TRUE(tall.tmux().waitForRow(23, "Enter Volume?"));
  both([](TerminalRun& r) { r.tmux().sendKeys({"C-t"}); });
  ASSERT_TRUE(tall.tmux().waitForText("9       10"));
  sameScreens("function-key line on");

  // A refused line at row 23 scrolls the print area twice: the message on row 23, the
  // prompt again on row 24, the last row of the print area.
  both([](TerminalRun& r) {
    r.tmux().sendText("x");
    r.tmux().sendKeys({"Enter"});
  });
  ASSERT_TRUE(tall.tmux().waitForRow(23, "Redo from start")) << tall.tmux().dump();
  ASSERT_TRUE(tall.tmux().waitForRow(24, "Enter Volume?")) << tall.tmux().dump();
  sameScreens("refused line");

  both([](TerminalRun& r) {
    r.tmux().sendText("77");
    r.tmux().sendKeys({"Enter"});
  });
  ASSERT_TRUE(tall.tmux().waitForRow(15, "       Volume :  77")) << tall.tmux().dump();
  sameScreens("after the edit");
  EXPECT_EQ(shortRun.fileBytes(), tall.fileBytes());
  EXPECT_EQ(static_cast<unsigned char>(shortRun.fileBytes()[36 + 204 + 9]), 77);

  both([](TerminalRun& r) { r.tmux().sendText("q"); });
  ASSERT_TRUE(tall.waitForEnd());
  ASSERT_TRUE(shortRun.waitForEnd());
  EXPECT_EQ(shortRun.status(), 0);
  EXPECT_EQ(shortRun.settingsAfter(), shortRun.settingsBefore());
  sameScreens("quit screen");
}

TEST_F(TerminalSizes, LargeTerminalShowsTheScreenAtTheTopLeft) {
  TerminalRunOptions options;
  options.columns = 120;
  options.rows = 40;
  // The pane full of text before the program starts.
  options.before = "i=1; while [ $i -le 40 ]; do printf '%0120d' 0; i=$((i+1)); done";
  TerminalRun run(frameFileBytes(2, kFrames), options);
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();

  std::vector<std::string> expected = summaryScreen("DATA.FRM", 2);
  expected.resize(40);
  ASSERT_TRUE(screenBecomes(tmux, expected));
  // The pane's log is written by a process of tmux's own, which may lag behind the pane.
  EXPECT_EQ(run.waitForOutput(std::string(std::size_t{40} * 120, '0')), std::optional<std::size_t>{0})
      << "the pane was full before";
  EXPECT_EQ(rowColourLetters(tmux, 1, 80), std::string(80, 'R'));
  EXPECT_TRUE(cursorBecomes(tmux, "visible 7,21"));

  tmux.sendText("1");
  tmux.sendKeys({"Enter"});
  expected = summaryScreen("DATA.FRM", 2, "1");
  putFrameView(expected, " 1", kFrames[0]);
  expected.resize(40);
  ASSERT_TRUE(screenBecomes(tmux, expected));

  tmux.sendText("s");
  tmux.sendText("-300");
  tmux.sendKeys({"Enter"});
  CueFields edited = kFrames[0];
  edited.sound = -300;
  putFrameView(expected, " 1", edited);
  ASSERT_TRUE(screenBecomes(tmux, expected));

  tmux.sendText("q");
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_EQ(run.status(), 0);
  std::vector<std::string> quit(40);
  quit[1] = kBanner;
  quit[3] = kEndMarker;
  EXPECT_TRUE(screenBecomes(tmux, quit));
  EXPECT_EQ(run.settingsAfter(), run.settingsBefore());
}

// A resize while a line is typed: each size shows the visible part of the whole screen,
// drawn afresh (a shrink to fewer rows than the cursor's makes tmux drop the top rows,
// so only a redraw brings the title back), and the line goes on where it was.
TEST_F(TerminalSizes, ResizeInTheMiddleOfASessionRedrawsWhole) {
  TerminalRun run(frameFileBytes(2, kFrames));
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(tmux.waitForRow(7, " Edit which frame ?"));
  tmux.sendText("1");
  tmux.sendKeys({"Enter"});
  std::vector<std::string> screen = summaryScreen("DATA.FRM", 2, "1");
  putFrameView(screen, " 1", kFrames[0]);
  ASSERT_TRUE(screenBecomes(tmux, screen));
  tmux.sendText("v");
  tmux.sendText("12");
  screen[22] = "Enter Volume? 12";
  ASSERT_TRUE(screenBecomes(tmux, screen));

  struct Size {
    int columns;
    int rows;
  };
  const Size sizes[] = {{100, 30}, {60, 20}, {80, 25}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    tmux.resize(size.columns, size.rows);
    ASSERT_TRUE(screenBecomes(tmux, visiblePart(screen, size.columns, size.rows)));
    EXPECT_EQ(rowColourLetters(tmux, 1, std::min(size.columns, 80)),
              std::string(static_cast<std::size_t>(std::min(size.columns, 80)), 'R'));
    if (size.rows >= 25) {
      EXPECT_TRUE(cursorBecomes(tmux, "visible 23,17"));
    }
  }

  tmux.sendText("3");
  tmux.sendKeys({"Enter"});
  CueFields edited = kFrames[0];
  edited.volume = 123;
  screen[22] = "";
  putFrameView(screen, " 1", edited);
  ASSERT_TRUE(screenBecomes(tmux, screen));
  EXPECT_EQ(static_cast<unsigned char>(run.fileBytes()[36 + 9]), 123);
  tmux.sendText("q");
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_EQ(run.status(), 0);
}

// The report and "*Break*" are written to the terminal after the screen, outside it: a
// resize while they wait for their key must not draw the screen over them. The screen
// is looked at once the program has taken each resize (a redraw still on its way to tmux
// could pass that look), and after the end, which cannot be passed that way: the program
// takes the resizes before the key that answers, so whatever it drew for them stands on
// the screen before the "[end]" that the shell writes after the program.
struct ReportCase {
  const char* name;
  std::vector<std::string> keys;  // after the frame prompt
  int row;                        // of "Hit any key to return to system"
};

void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

class ResizeWhileAReportWaits : public TerminalSizes,
                                public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ResizeWhileAReportWaits, KeepsTheReport) {
  const ReportCase& c = GetParam();
  TerminalRun run(frameFileBytes(2, kFrames));
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(tmux.waitForRow(7, " Edit which frame ?"));
  tmux.sendText(c.keys[0]);
  tmux.sendKeys({c.keys[1]});
  ASSERT_TRUE(tmux.waitForRow(c.row, "Hit any key to return to system")) << tmux.dump();
  std::vector<std::string> shown = tmux.screen();
  for (const auto& [columns, rows] : {std::pair{90, 30}, std::pair{80, 25}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    tmux.resize(columns, rows);
    ASSERT_TRUE(run.waitForTerminalSize(columns, rows));
    ASSERT_TRUE(run.waitUntilSignalTaken(SIGWINCH));
    shown.resize(static_cast<std::size_t>(rows));
    EXPECT_EQ(tmux.screen(), shown) << tmux.dump();
  }
  ASSERT_TRUE(run.answerUntilEnd()) << tmux.dump();
  ASSERT_TRUE(run.waitForEnd()) << tmux.dump();
  EXPECT_EQ(run.status(), 0);
  shown[static_cast<std::size_t>(c.row)] = kEndMarker;
  EXPECT_TRUE(screenBecomes(tmux, shown));
}

INSTANTIATE_TEST_SUITE_P(Reports, ResizeWhileAReportWaits,
                         ::testing::Values(ReportCase{"FatalReport", {"-1", "Enter"}, 17},
                                           ReportCase{"Break", {"12", "C-c"}, 8}));

// Terminals smaller than the screen: the Volume prompt (row 23) lies outside the
// visible part of 100 x 20 and 30 x 10, inside that of 40 x 24. While it is outside the
// terminal's cursor is hidden, and "*Break*" or the fatal report, whose place is then not
// shown (or would be wrapped over the screen's text at 40 columns), start on a fresh line
// at the bottom; in view they stand where the screen puts them.
struct SmallTerminalCase {
  const char* name;
  int columns;
  int rows;
  const char* value;  // typed at the Volume prompt
  bool breaks;        // Ctrl-C after it; else Enter, and -5 ends with error 5
  bool promptShown;   // the prompt's cursor is on the terminal
  bool freshLine;     // the plain text starts on a fresh line at the bottom
};

void PrintTo(const SmallTerminalCase& c, std::ostream* out) { *out << c.name; }

const std::string kIllegalFunctionCall = "Illegal function call in module CUEPAT2B at address ";

// The report as the program wrote it, its address taken from the output.
std::optional<std::string> reportIn(const TerminalRun& run) {
  const std::optional<std::size_t> at = run.waitForOutput(kIllegalFunctionCall);
  if (!at || !run.waitForOutput("\r\n", *at)) return std::nullopt;
  const std::string address = run.output().substr(*at + kIllegalFunctionCall.size(), 9);
  return "\r\n" + kIllegalFunctionCall + address + "\r\n";
}

class SmallTerminals : public TerminalSizes,
                       public ::testing::WithParamInterface<SmallTerminalCase> {};

TEST_P(SmallTerminals, HideTheCursorAndPlaceReportsInView) {
  const SmallTerminalCase& c = GetParam();
  TerminalRunOptions options;
  options.columns = c.columns;
  options.rows = c.rows;
  const std::string original = frameFileBytes(2, kFrames);
  TerminalRun run(original, options);
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  std::vector<std::string> screen = summaryScreen("DATA.FRM", 2);
  ASSERT_TRUE(screenBecomes(tmux, visiblePart(screen, c.columns, c.rows)));
  EXPECT_TRUE(cursorBecomes(tmux, "visible 7,21"));
  tmux.sendText("1");
  tmux.sendKeys({"Enter"});
  screen = summaryScreen("DATA.FRM", 2, "1");
  putFrameView(screen, " 1", kFrames[0]);
  ASSERT_TRUE(screenBecomes(tmux, visiblePart(screen, c.columns, c.rows)));

  // Ctrl-G beeps after a sync: once tmux has the bell, it has what the prompt drew.
  tmux.sendText("v");
  tmux.sendText(c.value);
  tmux.sendKeys({"C-g"});
  ASSERT_TRUE(pollUntil([&] { return tmux.bells() == 1; }));
  screen[22] = std::string("Enter Volume? ") + c.value;
  const std::vector<std::string> shown = visiblePart(screen, c.columns, c.rows);
  EXPECT_TRUE(screenBecomes(tmux, shown)) << "the typed text is nowhere else";
  if (c.promptShown) {
    EXPECT_TRUE(cursorBecomes(tmux, "visible 23,17"));
    EXPECT_EQ(lastCursorShape(run.output()), "\x1b[3 q");
  } else {
    EXPECT_EQ(cursorState(tmux).rfind("hidden ", 0), 0u) << cursorState(tmux);
  }

  std::string plain = "*Break*";
  int row = 23;  // the screen's cursor, where the text belongs
  int column = 17;
  if (c.breaks) {
    tmux.sendKeys({"C-c"});
  } else {
    tmux.sendKeys({"Enter"});
    const std::optional<std::string> report = reportIn(run);
    ASSERT_TRUE(report) << run.output();
    plain = *report;
    row = 24;
    column = 1;
  }
  PlainTextPane pane = c.freshLine ? PlainTextPane(shown, c.columns, c.rows, 1).write("\n")
                                   : PlainTextPane(shown, c.columns, row, column);
  pane.write(plain + "\r\nHit any key to return to system");
  ASSERT_TRUE(screenBecomes(tmux, pane.rows()));
  if (c.freshLine && c.breaks) {
    const std::vector<std::string> rows = pane.rows();
    const auto breakRow = std::find(rows.begin(), rows.end(), "*Break*") - rows.begin() + 1;
    EXPECT_EQ(rowColourLetters(tmux, static_cast<int>(breakRow), 7), ".......")
        << "light grey on black";
  }

  EXPECT_FALSE(run.ended());
  ASSERT_TRUE(run.answerUntilEnd());
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.settingsAfter(), run.settingsBefore());
  pane.write("\r\n" + kEndMarker);
  EXPECT_TRUE(screenBecomes(tmux, pane.rows()));
  EXPECT_TRUE(cursorBecomes(tmux, pane.cursor()));
  EXPECT_EQ(run.fileBytes(), original);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SmallTerminals,
    ::testing::Values(SmallTerminalCase{"BreakAt100x20", 100, 20, "12", true, false, true},
                      SmallTerminalCase{"BreakAt40x24", 40, 24, "12", true, true, false},
                      SmallTerminalCase{"BreakAt30x10", 30, 10, "12", true, false, true},
                      SmallTerminalCase{"ReportAt100x20", 100, 20, "-5", false, false, true},
                      SmallTerminalCase{"ReportAt40x24", 40, 24, "-5", false, true, false},
                      SmallTerminalCase{"ReportAt30x10", 30, 10, "-5", false, false, true}));

// A cursor hidden outside the terminal shows again, in the shape of the moment, once a
// larger terminal shows its place, and hides again when the terminal shrinks.
TEST_F(TerminalSizes, OutsideCursorComesBackInItsShapeWhenTheTerminalGrows) {
  TerminalRunOptions options;
  options.columns = 100;
  options.rows = 20;
  TerminalRun run(frameFileBytes(2, kFrames), options);
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  std::vector<std::string> screen = summaryScreen("DATA.FRM", 2, "1");
  putFrameView(screen, " 1", kFrames[0]);
  ASSERT_TRUE(tmux.waitForRow(7, " Edit which frame ?"));
  tmux.sendText("1");
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(screenBecomes(tmux, visiblePart(screen, 100, 20)));
  tmux.sendText("v");
  tmux.sendText("12");
  tmux.sendKeys({"IC", "C-g"});  // insert mode: the block cursor
  ASSERT_TRUE(pollUntil([&] { return tmux.bells() == 1; }));
  EXPECT_EQ(cursorState(tmux).rfind("hidden ", 0), 0u) << cursorState(tmux);

  screen[22] = "Enter Volume? 12";
  tmux.resize(100, 30);
  ASSERT_TRUE(screenBecomes(tmux, visiblePart(screen, 100, 30)));
  EXPECT_TRUE(cursorBecomes(tmux, "visible 23,17"));
  EXPECT_EQ(lastCursorShape(run.output()), "\x1b[1 q");

  // Shrunk below the cursor's row, tmux drops the top rows: the title back on row 1 is
  // the redraw, which hides the cursor first.
  tmux.resize(100, 20);
  ASSERT_TRUE(screenBecomes(tmux, visiblePart(screen, 100, 20)));
  EXPECT_EQ(cursorState(tmux).rfind("hidden ", 0), 0u) << cursorState(tmux);

  tmux.sendText("3");
  tmux.sendKeys({"Enter"});
  CueFields edited = kFrames[0];
  edited.volume = 123;
  screen[22] = "";
  putFrameView(screen, " 1", edited);
  ASSERT_TRUE(screenBecomes(tmux, visiblePart(screen, 100, 20)));
  EXPECT_EQ(static_cast<unsigned char>(run.fileBytes()[36 + 9]), 123);
  tmux.sendText("q");
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.settingsAfter(), run.settingsBefore());
}

// The screens of a 40 x 25 terminal, which keeps its size: the 80-column texts wrap and
// the print area scrolls by the same line rules as at 80 columns.
std::string firstColumns(const std::string& text) { return trimRight(text.substr(0, 40)); }
std::string restAfterForty(const std::string& text) { return trimRight(text.substr(40)); }

std::vector<std::string> summaryAtForty() {
  std::vector<std::string> rows(25);
  rows[0] = firstColumns(kTitleBar);
  rows[1] = restAfterForty(kTitleBar);
  rows[3] = "            File: DATA.FRM";
  rows[5] = labelled("            Total number of frames:", 2);
  rows[7] = trimRight(kFramePrompt);
  return rows;
}

// Rows 10 to 23 of a frame view drawn at 40 columns, once the print area has scrolled
// by one after it (the second menu line ends on row 24): the rule and the first menu
// line (after " Hit key: ") take two rows each.
void putFrameViewAtForty(std::vector<std::string>& rows, const CueFields& f) {
  const std::string menu = kMenu1.substr(10);
  rows[9] = firstColumns(kRule);
  rows[10] = restAfterForty(kRule);
  rows[11] = " FRAME # 1";
  rows[12] = "";
  putFieldRows(rows, f);
  rows[19] = " Hit key:";
  rows[20] = firstColumns(menu);
  rows[21] = restAfterForty(menu);
  rows[22] = kMenu2;
}

std::string fieldColoursAtForty(int value) {
  const std::size_t yellow = 16 + numberTextWidth(value) + 18;
  return std::string(yellow, 'Y') + std::string(40 - yellow, '.');
}

std::string colours(std::size_t count, char letter) {
  return std::string(count, letter) + std::string(40 - count, '.');
}

TEST_F(TerminalSizes, FortyByTwentyFiveShowsTheWholeScreenInItsColours) {
  TerminalRunOptions options;
  options.columns = 40;
  TerminalRun run(frameFileBytes(2, kFrames), options);
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();

  const std::vector<std::string> summary = summaryAtForty();
  ASSERT_TRUE(screenBecomes(tmux, summary));
  EXPECT_TRUE(cursorBecomes(tmux, "visible 8,21"));
  EXPECT_EQ(rowColourLetters(tmux, 1, 40), std::string(40, 'R'));
  EXPECT_EQ(rowColourLetters(tmux, 2, 40), std::string(40, 'R'));
  EXPECT_EQ(rowColourLetters(tmux, 4, 40), std::string(18, '.') + colours(8, 'Y').substr(0, 22));
  EXPECT_EQ(rowColourLetters(tmux, 6, 40), colours(38, 'Y'));
  EXPECT_EQ(rowColourLetters(tmux, 8, 40), colours(20, 'B'));

  // The frame view: the 48 blanks of row 23 wrap into row 24 and scroll the print area,
  // and so does the second menu line; the title has gone off the top.
  tmux.sendText("1");
  tmux.sendKeys({"Enter"});
  std::vector<std::string> frameView(summary.begin() + 2, summary.end());
  frameView.resize(25);
  frameView[5] = kFramePrompt + "1";
  putFrameViewAtForty(frameView, kFrames[0]);
  ASSERT_TRUE(screenBecomes(tmux, frameView));
  EXPECT_EQ(rowColourLetters(tmux, 2, 40), std::string(18, '.') + colours(8, 'Y').substr(0, 22));
  EXPECT_EQ(rowColourLetters(tmux, 4, 40), colours(38, 'Y'));
  EXPECT_EQ(rowColourLetters(tmux, 6, 40), colours(21, 'B'));
  for (const int row : {10, 11, 12, 21, 22, 23}) {
    EXPECT_EQ(rowColourLetters(tmux, row, 40), std::string(40, '.')) << "row " << row;
  }
  const int values[] = {kFrames[0].sound, kFrames[0].volume, kFrames[0].priority, kFrames[0].id,
                        kFrames[0].type};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(rowColourLetters(tmux, 14 + i, 40), fieldColoursAtForty(values[i])) << "row " << 14 + i;
  }
  EXPECT_EQ(rowColourLetters(tmux, 20, 40), colours(10, 'B'));

  // One edit. V ends the cursor's row 24 with a line end (a scroll), the prompt stands
  // on row 24; Enter scrolls again, and so do the 48 blanks and the second menu line of
  // the view drawn afresh, whose absolute rows then fall between the earlier ones.
  tmux.sendText("v");
  ASSERT_TRUE(tmux.waitForRow(24, "Enter Volume?")) << tmux.dump();
  EXPECT_TRUE(cursorBecomes(tmux, "visible 24,15"));
  tmux.sendText("201");
  tmux.sendKeys({"Enter"});
  CueFields edited = kFrames[0];
  edited.volume = 201;
  std::vector<std::string> afterEdit(25);
  afterEdit[1] = kFramePrompt + "1";
  afterEdit[5] = firstColumns(kRule);
  afterEdit[6] = restAfterForty(kRule);
  afterEdit[7] = " FRAME # 1";
  std::vector<std::string> redrawn(25);
  putFrameViewAtForty(redrawn, edited);
  for (int row = 9; row <= 22; ++row) afterEdit[static_cast<std::size_t>(row)] = redrawn[static_cast<std::size_t>(row)];
  // Rows the new view leaves unwritten keep the old view's text: its ID row above the
  // rule's second FRAME row, its second menu line above " Hit key:", and the end of
  // "[P] priority" after the new ID row's 37 cells.
  afterEdit[12] = labelled("           ID : ", edited.id);
  afterEdit[18] = kMenu2;
  std::string idRow = afterEdit[16];
  idRow.resize(37, ' ');
  afterEdit[16] = idRow + firstColumns(kMenu1.substr(10)).substr(37);
  ASSERT_TRUE(screenBecomes(tmux, afterEdit));
  EXPECT_EQ(static_cast<unsigned char>(run.fileBytes()[36 + 9]), 201);
  EXPECT_EQ(rowColourLetters(tmux, 2, 40), colours(21, 'B'));
  EXPECT_EQ(rowColourLetters(tmux, 15, 40), fieldColoursAtForty(201));
  EXPECT_EQ(rowColourLetters(tmux, 20, 40), colours(10, 'B'));

  tmux.sendText("q");
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.settingsAfter(), run.settingsBefore());
  std::vector<std::string> quit(25);
  quit[1] = kBanner;
  quit[3] = kEndMarker;
  EXPECT_TRUE(screenBecomes(tmux, quit));
}

}  // namespace
}  // namespace testing_support
