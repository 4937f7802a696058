#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>

#include "console/terminal.h"
#include "console/test_pty.h"
#include "console/test_vt.h"

namespace console {
namespace {

using testing::Pty;
using testing::Vt;

constexpr char kFirstSyncStart[] = "\x1b[?25l\x1b[0;37;40m\x1b[2J";

// A console terminal on a pseudo-terminal of the given size, with a model of the size
// the size rule gives.
struct RenderTest : ::testing::Test {
  Pty pty{80, 25};
  Terminal terminal;
  ScreenState screen;

  void open(int columns, int rows) {
    terminal = Terminal{};
    pty.resize(columns, rows);
    int width = 0;
    int height = 0;
    openTerminalOn(terminal, pty.slave, width, height);
    screen = makeScreenState(width, height);
    screen.touched = true;
  }
  void SetUp() override { open(80, 25); }
  void TearDown() override { closeTerminal(terminal, screen, false, true); }

  // Syncs and returns exactly the bytes that this sync sent.
  std::string sync() {
    const auto before = terminal.bytesSent;
    syncTerminal(terminal, screen);
    return pty.readBytes(terminal.bytesSent - before);
  }

  void write(int row, int column, std::string_view text, std::uint8_t attribute) {
    for (const char c : text) {
      screen.at(row, column++) = Cell{static_cast<std::uint8_t>(c), attribute};
    }
  }
};

TEST_F(RenderTest, NothingIsSentBeforeTheFirstScreenOperation) {
  screen.touched = false;
  write(1, 1, "hidden", 0x07);
  syncTerminal(terminal, screen);
  EXPECT_EQ(terminal.bytesSent, 0u);
  EXPECT_EQ(pty.readOutput(), "");
}

TEST_F(RenderTest, FirstSyncHidesCursorSetsColoursAndErasesThenRepeatSendsNothing) {
  write(1, 1, "Title", 0x4E);
  const std::string first = sync();
  EXPECT_EQ(first.rfind(kFirstSyncStart, 0), 0u) << first;
  EXPECT_NE(first.find("93;41"), std::string::npos) << first;
  EXPECT_NE(first.find("Title"), std::string::npos) << first;

  const auto before = terminal.bytesSent;
  syncTerminal(terminal, screen);
  EXPECT_EQ(terminal.bytesSent, before);
  EXPECT_EQ(pty.readOutput(), "");
}

TEST_F(RenderTest, ChangedValueCostsAShortSequence) {
  write(1, 1, std::string(80, ' '), 0x4E);
  write(12, 1, "  Volume:  255 ", 0x0E);
  screen.row = 22;
  sync();

  write(12, 12, "128", 0x0E);
  const std::string one = sync();
  EXPECT_EQ(one, "\x1b[12;12H128\x1b[22H");
  EXPECT_LT(one.size(), 48u);

  screen.at(12, 13).code = '3';
  EXPECT_EQ(sync(), "\x1b[12;13H3\x1b[22H");
}

TEST_F(RenderTest, NearbyChangesOnOneRowAreJoinedWithoutAMove) {
  write(5, 1, "abcdefgh", 0x07);
  sync();
  screen.at(5, 1).code = 'X';
  screen.at(5, 4).code = 'Y';  // two unchanged cells between: cheaper to rewrite them
  EXPECT_EQ(sync(), "\x1b[5HXbcY\x1b[H");
}

// A row's end blanked in light grey on black (the prompt row after an edit) costs one
// erase to the line end; blanks in other colours, or with text after them, are written,
// so every terminal shows their colours.
struct BlankingCase {
  const char* what;
  int fromColumn;
  std::uint8_t attribute;
  const char* keptText;  // written at column 70 after the blanking, or empty
  const char* expected;
};

TEST_F(RenderTest, BlankedRowEndIsErasedOnlyWhenItLeavesTheFirstErasesColours) {
  const BlankingCase cases[] = {
      {"light grey to the end", 1, 0x07, "", "\x1b[23H\x1b[K\x1b[22H"},
      {"from the middle", 5, 0x07, "", "\x1b[23;5H\x1b[K\x1b[22H"},
      {"yellow blanks", 1, 0x0E, "", "\x1b[23H\x1b[93m                 \x1b[22H"},
      {"text after", 1, 0x07, "kept", "\x1b[23H                 \x1b[22H"},
  };
  for (const BlankingCase& c : cases) {
    TearDown();
    open(80, 25);
    write(23, 1, "Enter Volume? 201", 0x07);
    write(23, 70, c.keptText, 0x07);
    screen.row = 22;
    Vt vt(80, 25);
    vt.feed(sync());
    write(23, c.fromColumn, std::string(static_cast<std::size_t>(18 - c.fromColumn), ' '),
          c.attribute);
    const std::string out = sync();
    EXPECT_EQ(out, c.expected) << c.what;
    vt.feed(out);
    EXPECT_EQ(testing::firstDifference(vt, screen), "") << c.what;
    EXPECT_EQ(vt.unknown, "") << c.what;
  }
}

struct SgrCase {
  std::uint8_t attribute;
  std::uint8_t previous;
  const char* expected;
};

TEST(AttributeSgr, MapsThePcPaletteToAnsiAndSendsOnlyChanges) {
  const SgrCase cases[] = {
      {0x07, 0xFF, "\x1b[0;37;40m"},     // light grey on black, from unknown
      {0x4E, 0xFF, "\x1b[0;93;41m"},     // the title bar: yellow on red
      {0x1E, 0xFF, "\x1b[0;93;44m"},     // yellow on blue
      {0x0E, 0xFF, "\x1b[0;93;40m"},     // yellow on black
      {0x01, 0xFF, "\x1b[0;34;40m"},     // PC blue is ANSI 4
      {0x04, 0xFF, "\x1b[0;31;40m"},     // PC red is ANSI 1
      {0x06, 0xFF, "\x1b[0;33;40m"},     // PC brown is ANSI 3
      {0x03, 0xFF, "\x1b[0;36;40m"},     // PC cyan is ANSI 6
      {0x08, 0xFF, "\x1b[0;90;40m"},     // dark grey: bright black
      {0x0F, 0xFF, "\x1b[0;97;40m"},     // white
      {0x70, 0xFF, "\x1b[0;30;47m"},     // black on light grey
      {0x87, 0xFF, "\x1b[0;37;40;5m"},   // blinking
      {0x0E, 0x07, "\x1b[93m"},          // only the foreground changes
      {0x1E, 0x0E, "\x1b[44m"},          // only the background changes
      {0x87, 0x07, "\x1b[5m"},           // blink on
      {0x07, 0x87, "\x1b[25m"},          // blink off
      {0x4E, 0x07, "\x1b[93;41m"},
      {0x07, 0x07, ""},
  };
  for (const SgrCase& c : cases) {
    EXPECT_EQ(attributeSgr(c.attribute, c.previous), c.expected)
        << "attribute " << int{c.attribute} << " after " << int{c.previous};
  }
}

TEST_F(RenderTest, ControlCodesInCellsAreDrawnAsGlyphsNeverAsControlBytes) {
  for (int code = 0; code < 256; ++code) {
    screen.at(1 + code / 80, 1 + code % 80) = Cell{static_cast<std::uint8_t>(code), 0x07};
  }
  const std::string out = sync();
  EXPECT_NE(out.find("\xE2\x98\xBA"), std::string::npos);  // 0x01 as U+263A
  Vt vt(80, 25);
  vt.feed(out);
  EXPECT_EQ(vt.unknown, "");
  EXPECT_EQ(vt.bells, 0);
  EXPECT_EQ(testing::firstDifference(vt, screen), "");
}

TEST_F(RenderTest, RowsBeyondTheTerminalAreNotDrawnUntilItGrows) {
  TearDown();
  open(80, 24);
  ASSERT_EQ(screen.height, 25);
  write(24, 1, "last visible", 0x07);
  write(25, 1, "function keys", 0x07);
  screen.row = 25;
  Vt vt(80, 24);
  vt.feed(sync());
  EXPECT_FALSE(vt.movedOutside);
  EXPECT_FALSE(vt.scrolled);
  EXPECT_EQ(vt.row, 24);  // the cursor is brought to the terminal's last row
  EXPECT_EQ(testing::firstDifference(vt, screen), "");

  pty.resize(80, 25);
  const auto before = terminal.bytesSent;
  raise(SIGWINCH);
  EXPECT_FALSE(waitReadable(terminal, screen, -1, 0)) << "a resize is no input";
  Vt grown(80, 25);
  grown.feed(pty.readBytes(terminal.bytesSent - before));
  EXPECT_EQ(testing::firstDifference(grown, screen), "");
}

TEST_F(RenderTest, LastCellOfTheTerminalNeverScrollsIt) {
  write(25, 71, "   10     ", 0x70);
  write(24, 80, "x", 0x07);
  Vt vt(80, 25);
  vt.feed(sync());
  EXPECT_FALSE(vt.lastCellWithWrap);
  EXPECT_FALSE(vt.scrolled);
  EXPECT_EQ(testing::firstDifference(vt, screen), "");
}

TEST_F(RenderTest, CursorFollowsTheModelAndItsShape) {
  Vt vt(80, 25);
  vt.feed(sync());
  EXPECT_FALSE(vt.cursorVisible);

  screen.row = 23;
  screen.column = 5;
  screen.cursorShape = CursorShape::underline;
  vt.feed(sync());
  EXPECT_EQ(vt.row, 23);
  EXPECT_EQ(vt.column, 5);
  EXPECT_TRUE(vt.cursorVisible);
  EXPECT_EQ(vt.cursorShape, 4);

  screen.cursorShape = CursorShape::block;
  screen.column = 81;  // wrap-pending: shown on the last column
  vt.feed(sync());
  EXPECT_EQ(vt.cursorShape, 2);
  EXPECT_EQ(vt.column, 80);

  screen.cursorShape = CursorShape::hidden;
  vt.feed(sync());
  EXPECT_FALSE(vt.cursorVisible);
  EXPECT_EQ(vt.unknown, "");
}

TEST_F(RenderTest, InvalidateRedrawsWhole) {
  write(3, 3, "kept", 0x1E);
  sync();
  invalidateTerminal(terminal);
  const std::string again = sync();
  EXPECT_EQ(again.rfind(kFirstSyncStart, 0), 0u);
  Vt vt(80, 25);
  vt.feed(again);
  EXPECT_EQ(testing::firstDifference(vt, screen), "");
}

// Many random edits, each followed by a sync: an emulated terminal fed with all the
// bytes must show the model every time (catches stale copies, wrong moves, lost
// attributes and joined gaps that rewrite the wrong cells).
struct RandomCase {
  int columns;
  int rows;
};

TEST_F(RenderTest, EmulatedTerminalAlwaysShowsTheModel) {
  const RandomCase cases[] = {{80, 25}, {80, 24}, {40, 25}, {120, 40}, {80, 50}};
  const std::uint8_t attributes[] = {0x07, 0x4E, 0x0E, 0x1E, 0x87, 0xFF, 0x70};
  for (const RandomCase& c : cases) {
    TearDown();
    open(c.columns, c.rows);
    std::mt19937 random(static_cast<unsigned>(c.columns * 100 + c.rows));
    Vt vt(c.columns, c.rows);
    for (int round = 0; round < 60; ++round) {
      const int edits = 1 + static_cast<int>(random() % 30);
      for (int e = 0; e < edits; ++e) {
        Cell& cell = screen.at(1 + static_cast<int>(random() % screen.height),
                               1 + static_cast<int>(random() % screen.width));
        cell.code = static_cast<std::uint8_t>(random());
        cell.attribute = attributes[random() % std::size(attributes)];
      }
      screen.row = 1 + static_cast<int>(random() % screen.height);
      screen.column = 1 + static_cast<int>(random() % (screen.width + 1));
      screen.cursorShape = static_cast<CursorShape>(random() % 3);
      vt.feed(sync());
      ASSERT_EQ(testing::firstDifference(vt, screen), "")
          << c.columns << "x" << c.rows << " round " << round;
      ASSERT_EQ(vt.row, std::min(screen.row, c.rows));
      ASSERT_EQ(vt.column, std::min({screen.column, screen.width, c.columns}));
      ASSERT_EQ(vt.cursorVisible, screen.cursorShape != CursorShape::hidden);
    }
    EXPECT_FALSE(vt.scrolled);
    EXPECT_FALSE(vt.lastCellWithWrap);
    EXPECT_FALSE(vt.movedOutside);
    EXPECT_EQ(vt.unknown, "");
  }
}

}  // namespace
}  // namespace console
