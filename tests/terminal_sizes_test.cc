// The editor on terminals of other sizes than 80 x 25 (tmux): its 80 x 25 screen drawn
// at the top-left, what does not fit left out, a resize redrawn whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/expected_screens.h"
#include "tests/frame_bytes.h"
#include "tests/terminal_run.h"

namespace testing_support {
namespace {

const std::vector<CueFields> kFrames = {{100, 200, 10, 1, 2}, {-5, 0, 255, 7, 9}};

class TerminalSizes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxAvailable()) GTEST_SKIP() << kNoTmux;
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
  TmuxSession& tmux = run.tmux();

  std::vector<std::string> expected = summaryScreen("DATA.FRM", 2);
  expected.resize(40);
  ASSERT_TRUE(screenBecomes(tmux, expected));
  EXPECT_EQ(run.output().rfind(std::string(std::size_t{40} * 120, '0'), 0), 0u) << "the pane was full before";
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
  TmuxSession& tmux = run.tmux();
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
// resize while they wait for their key must not draw the screen over them.
TEST_F(TerminalSizes, ResizeWhileAReportWaitsKeepsTheReport) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // after the frame prompt
    int row;                        // of "Hit any key to return to system"
  };
  const Case cases[] = {
      {"fatal report", {"-1", "Enter"}, 17},
      {"break", {"12", "C-c"}, 8},
  };
  const std::string kHitAnyKey = "Hit any key to return to system";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRun run(frameFileBytes(2, kFrames));
    ASSERT_EQ(run.startError(), "");
    TmuxSession& tmux = run.tmux();
    ASSERT_TRUE(tmux.waitForRow(7, " Edit which frame ?"));
    tmux.sendText(c.keys[0]);
    tmux.sendKeys({c.keys[1]});
    ASSERT_TRUE(tmux.waitForRow(c.row, kHitAnyKey)) << tmux.dump();
    std::vector<std::string> shown = tmux.screen();
    tmux.resize(90, 30);
    shown.resize(30);
    // Nothing shows that the program has taken the resize, so it gets half a second to
    // go wrong; a slow machine can only hide the fault, never fail the test.
    EXPECT_FALSE(pollUntil([&] { return tmux.screen() != shown; }, std::chrono::milliseconds(500)))
        << tmux.dump();
    tmux.resize(80, 25);
    shown.resize(25);
    EXPECT_FALSE(pollUntil([&] { return tmux.screen() != shown; }, std::chrono::milliseconds(500)))
        << tmux.dump();
    ASSERT_TRUE(run.answerUntilEnd()) << tmux.dump();
    ASSERT_TRUE(run.waitForEnd()) << tmux.dump();
    EXPECT_EQ(run.status(), 0);
    shown[static_cast<std::size_t>(c.row)] = kEndMarker;
    EXPECT_TRUE(screenBecomes(tmux, shown));
  }
}

}  // namespace
}  // namespace testing_support
