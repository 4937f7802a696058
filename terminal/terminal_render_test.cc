#include <termios.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <random>
#include <string>

#include "terminal/terminal_open.h"
#include "terminal/terminal_render.h"
#include "terminal/terminal_waits.h"
#include "tests/support/test_pty.h"
#include "tests/support/test_vt.h"
#include "tests/support/unanswered_open.h"

namespace terminal {
namespace {

using testing::Pty;
using testing::Vt;

constexpr char kFirstSyncStart[] = "\x1b[0;37;40m\x1b[H\x1b[J";

// A console terminal on a pseudo-terminal of the given size, with a model of the size
// the size rule gives, opened as an xterm (or under another TERM), no question answered. Whether it erases in colour is set here.
struct RenderTest : ::testing::Test {
  Pty pty{80, 25};
  Terminal terminal;
  model::ScreenState screen;
  model::Clock clock = model::drivenClock();  // the waits below only look

  void open(int columns, int rows, bool erasesInColour = true, std::string_view termName = "xterm") {
    terminal = Terminal{};
    pty.resize(columns, rows);
    // Line feeds arrive as sent, not as CR LF, so that byte counts hold.
    termios settings{};
    ::tcgetattr(pty.slave, &settings);
    settings.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    ::tcsetattr(pty.slave, TCSANOW, &settings);
    int width = 0;
    int height = 0;
    testing::openUnanswered(terminal, pty, termName, width, height);
    terminal.erasesInColour = erasesInColour;
    screen = model::makeScreenState(width, height);
    screen.touched = true;
  }
  void SetUp() override { open(80, 25); }
  void TearDown() override {
    closeTerminal(terminal, screen, EndCursor::afterReport);
    pty.readOutput();  // what the end gave back
  }

  // How the first sync of a screen begins: the modes set, then the colours and the erase.
  std::string firstSyncStart() const {
    return std::string(terminal.hold.modes.enter) + kFirstSyncStart;
  }

  // Syncs and returns exactly the bytes that this sync sent.
  std::string sync() {
    const auto before = terminal.bytesSent;
    syncTerminal(terminal, screen);
    return pty.readBytes(terminal.bytesSent - before);
  }

  void write(int row, int column, std::string_view text, std::uint8_t attribute) {
    for (const char c : text) {
      screen.at(row, column++) = model::Cell{static_cast<std::uint8_t>(c), attribute};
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

TEST_F(RenderTest, FirstSyncSetsColoursAndErasesARepeatSendsNothing) {
  write(1, 1, "Title", 0x4E);
  const std::string first = sync();
  EXPECT_EQ(first.rfind(firstSyncStart(), 0), 0u) << first;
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

// The cursor placed after an unchanged blank (a prompt's) costs that blank, not a move.
TEST_F(RenderTest, CursorAfterAFewUnchangedCellsIsPlacedByWritingThem) {
  screen.row = 22;
  sync();
  write(23, 1, "Enter Volume?", 0x07);
  screen.row = 23;
  screen.column = 15;
  screen.cursorShape = model::CursorShape::underline;
  EXPECT_EQ(sync(), "\x1b[BEnter Volume? \x1b[3 q\x1b[?25h");
}

// A screen that begins with a bar of colour (the title bar) is drawn from its top-left
// corner: the bar erased in its colour with its text on it, then the erase in light grey
// on black from the row below, where the terminal's erase takes the foreground. Under
// tmux the bar's cells are written on the erase of the whole screen.
struct BarCase {
  const char* what;
  const char* termName;
  const char* expected;  // after the modes
};

TEST_F(RenderTest, AScreenThatBeginsWithABarIsErasedBarFirst) {
  const std::string bar = std::string(25, ' ') + "TITLE" + std::string(50, ' ');
  const BarCase cases[] = {
      {"xterm", "xterm", "\x1b[H\x1b[0;93;41m\x1b[K\x1b[25CTITLE\x1b[2H\x1b[37;40m\x1b[J\x1b[3;13HFile:\x1b[3 q\x1b[?25h"},
      {"tmux", "tmux-256color", ""},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    open(80, 25, true, c.termName);
    write(1, 1, bar, 0x4E);
    write(3, 13, "File:", 0x07);
    screen.row = 3;
    screen.column = 18;
    screen.cursorShape = model::CursorShape::underline;
    const std::string first = sync();
    const std::string drawing = first.substr(terminal.hold.modes.enter.size());
    if (*c.expected != '\0') {
      EXPECT_EQ(drawing, c.expected);
    } else {
      EXPECT_EQ(drawing.rfind(kFirstSyncStart, 0), 0u) << drawing;
      EXPECT_NE(drawing.find(bar), std::string::npos) << "the bar's cells written";
    }
    Vt vt(80, 25);
    vt.feed(first);
    EXPECT_EQ(testing::firstDifference(vt, screen), "");
    EXPECT_EQ(vt.unknown, "");
  }
}

// A screen that goes mostly blank (the quit screen) is erased whole in light grey on
// black and its few cells drawn on the erase, where that is shorter than blanking row by
// row; where the erase would not keep the colour or would reach beyond the model, or the
// rows are few, the differences are sent. The emulated terminal shows the model each way.
struct WholeEraseCase {
  const char* what;
  int columns;
  int rows;
  bool erasesInColour;
  int blankedRows;  // rows 3.. blanked, each holding text before
  bool erasesWhole;
};

TEST_F(RenderTest, AScreenGoneMostlyBlankIsErasedWholeWhereThatIsShorter) {
  const WholeEraseCase cases[] = {
      {"quit screen on xterm", 80, 25, true, 20, true},
      {"quit screen at 80 x 24", 80, 24, true, 20, true},
      {"two rows blanked", 80, 25, true, 2, false},
      {"GNU screen", 80, 25, false, 20, false},
      {"xterm wider than the screen", 120, 40, true, 20, false},
  };
  for (const WholeEraseCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    open(c.columns, c.rows, c.erasesInColour);
    Vt vt(c.columns, c.rows);
    vt.erasesInColour = c.erasesInColour;
    write(1, 1, std::string(static_cast<std::size_t>(screen.width), ' '), 0x4E);
    for (int r = 3; r < 3 + c.blankedRows; ++r) write(r, 2, "- - - - - - - - - -", 0x1E);
    screen.row = 2;
    vt.feed(sync());
    const auto sentBefore = terminal.bytesSent;

    write(1, 1, std::string(static_cast<std::size_t>(screen.width), ' '), 0x07);
    for (int r = 3; r < 3 + c.blankedRows; ++r) write(r, 2, std::string(19, ' '), 0x07);
    write(2, 2, "D O R / K A V U S", 0x07);
    screen.row = 4;
    const std::string out = sync();
    EXPECT_EQ(out.find("\x1b[2J") != std::string::npos, c.erasesWhole) << out;
    if (c.erasesWhole) {
      EXPECT_LT(out.size(), 64u) << out;
    }
    EXPECT_EQ(terminal.bytesSent - sentBefore, out.size());
    vt.feed(out);
    EXPECT_EQ(testing::firstDifference(vt, screen), "");
    EXPECT_EQ(vt.row, 4);
    EXPECT_EQ(vt.unknown, "");
    EXPECT_EQ(sync(), "") << "the terminal's copy is the screen";
  }
}

// A row's end blanked in light grey on black (the prompt row after an edit) costs one
// erase to the line end. Blanks in another colour are erased (CSI n X) where the
// terminal's erase takes the foreground too and there are enough of them; under tmux,
// whose erase keeps only the background, they are written. Text after the blanks is
// drawn again on a row erased whole where that is shorter. The emulated terminal, whose
// erase takes the foreground, shows the model each way.
struct BlankingCase {
  const char* what;
  const char* termName;
  int fromColumn;
  std::uint8_t attribute;
  const char* keptText;  // written at column 70 after the blanking, or empty
  const char* expected;
};

TEST_F(RenderTest, BlankedCellsAreErasedWhereTheEraseDrawsThemExactly) {
  const BlankingCase cases[] = {
      {"light grey to the end", "xterm", 1, 0x07, "", "\x1b[B\x1b[K\x1b[A"},
      {"from the middle", "xterm", 5, 0x07, "", "\x1b[23;5H\x1b[K\x1b[22H"},
      {"light grey to the end under tmux", "tmux-256color", 1, 0x07, "", "\x1b[B\x1b[K\x1b[A"},
      {"yellow blanks", "xterm", 1, 0x0E, "", "\x1b[B\x1b[93m\x1b[17X\x1b[A"},
      {"yellow blanks under tmux", "tmux-256color", 1, 0x0E, "", "\x1b[B\x1b[93m                 \x1b[22H"},
      {"a few yellow blanks", "xterm", 12, 0x0E, "", "\x1b[23;12H\x1b[93m      \x1b[22H"},
      {"text after", "xterm", 1, 0x07, "kept", "\x1b[B\x1b[K\x1b[69Ckept\x1b[22H"},
      {"text after under GNU screen", "screen", 1, 0x07, "kept", "\x1b[B                 \x1b[22H"},
  };
  for (const BlankingCase& c : cases) {
    TearDown();
    open(80, 25, std::string_view(c.termName) != "screen", c.termName);
    write(23, 1, "Enter Volume? 201", 0x07);
    write(23, 70, c.keptText, 0x07);
    screen.row = 22;
    Vt vt(80, 25);
    vt.erasesInColour = terminal.erasesInColour;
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
    screen.at(1 + code / 80, 1 + code % 80) = model::Cell{static_cast<std::uint8_t>(code), 0x07};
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
  EXPECT_EQ(testing::firstDifference(vt, screen), "");

  pty.resize(80, 25);
  const auto before = terminal.bytesSent;
  raise(SIGWINCH);
  EXPECT_FALSE(waitReadable(terminal, screen, clock, -1, model::clockNow(clock))) << "a resize is no input";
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
  screen.cursorShape = model::CursorShape::underline;
  vt.feed(sync());
  EXPECT_EQ(vt.row, 23);
  EXPECT_EQ(vt.column, 5);
  EXPECT_TRUE(vt.cursorVisible);
  EXPECT_EQ(vt.cursorShape, 3) << "a blinking underline";

  screen.cursorShape = model::CursorShape::block;
  screen.column = 81;  // wrap-pending: shown on the last column
  vt.feed(sync());
  EXPECT_EQ(vt.cursorShape, 1) << "a blinking block";
  EXPECT_EQ(vt.column, 80);

  screen.cursorShape = model::CursorShape::hidden;
  vt.feed(sync());
  EXPECT_FALSE(vt.cursorVisible);
  EXPECT_EQ(vt.unknown, "");
}

// The Linux console: its own cursor sizes, and bright foregrounds as bold, cleared before
// a normal one (there SGR 93 sets the bold, and SGR 37 leaves it).
TEST_F(RenderTest, TheLinuxConsoleGetsItsCursorAndEveryCellItsPcColour) {
  TearDown();
  open(80, 25, true, "linux");
  Vt vt(80, 25);
  vt.boldIsBright = true;
  write(1, 1, " Title ", 0x4E);     // yellow on red
  write(2, 1, "File:", 0x07);       // light grey after it
  write(2, 7, "bright", 0x0F);      // white
  write(2, 14, "again", 0x07);
  write(3, 1, "blue", 0x19);        // light blue on blue
  write(3, 5, "cyan", 0x13);        // cyan on blue: the bold cleared, the background kept
  write(4, 1, "blink", 0x8E);       // yellow blinking on black
  vt.feed(sync());
  EXPECT_EQ(testing::firstDifference(vt, screen), "");

  screen.row = 23;
  screen.column = 5;
  screen.cursorShape = model::CursorShape::underline;
  vt.feed(sync());
  EXPECT_EQ(vt.consoleCursor, 2) << "the underline";
  screen.cursorShape = model::CursorShape::block;
  vt.feed(sync());
  EXPECT_EQ(vt.consoleCursor, 4) << "the lower half of the cell";
  EXPECT_EQ(vt.cursorShape, -1) << "no CSI n SP q, which the console ignores";

  // Redrawn from an unknown attribute: from a reset, the bold set with the colour.
  invalidateTerminal(terminal);
  Vt again(80, 25);
  again.boldIsBright = true;
  again.feed(sync());
  EXPECT_EQ(testing::firstDifference(again, screen), "");
  EXPECT_EQ(vt.unknown + again.unknown, "");
}

// The cursor outside the visible part of a smaller terminal is hidden where it is, never
// put on the text at an edge, and comes back in the model's shape once it is in view
// again. One session of steps; a step of another size resizes the terminal.
struct CursorStep {
  const char* what;
  int columns;
  int rows;
  int row;  // the model's cursor
  int column;
  model::CursorShape shape;
  bool visible;  // the terminal's cursor; when visible, at the model's cursor
  int shownShape;  // 3: blinking underline, 1: blinking block
};

TEST_F(RenderTest, CursorOutsideTheVisiblePartIsHiddenAndComesBackInItsShape) {
  constexpr auto underline = model::CursorShape::underline;
  constexpr auto block = model::CursorShape::block;
  const CursorStep steps[] = {
      {"frame prompt", 100, 20, 7, 21, underline, true, 3},
      {"prompt below the terminal", 100, 20, 23, 15, underline, false, 0},
      {"typed on it", 100, 20, 23, 17, underline, false, 0},
      {"insert mode there", 100, 20, 23, 17, block, false, 0},
      {"grown to show it", 100, 30, 23, 17, block, true, 1},
      {"shrunk again", 100, 20, 23, 18, block, false, 0},
      {"back on a visible row", 100, 20, 7, 22, block, true, 1},
      {"column beyond the right edge", 40, 24, 23, 45, underline, false, 0},
      {"last column", 40, 24, 23, 40, underline, true, 3},
      {"wrap-pending beyond the edge", 40, 24, 23, 81, underline, false, 0},
      {"row 25 of 24", 80, 24, 25, 1, underline, false, 0},
      {"wrap-pending on the last row", 80, 24, 24, 81, block, true, 1},
      {"command keys", 30, 10, 7, 5, model::CursorShape::hidden, false, 0},
      {"prompt on 30 x 10", 30, 10, 7, 21, underline, true, 3},
  };
  TearDown();
  open(steps[0].columns, steps[0].rows);
  Vt vt(steps[0].columns, steps[0].rows);
  for (const CursorStep& step : steps) {
    SCOPED_TRACE(step.what);
    screen.row = step.row;
    screen.column = step.column;
    screen.cursorShape = step.shape;
    const int rowBefore = vt.row;
    const int columnBefore = vt.column;
    if (step.columns != vt.columns || step.rows != vt.rows) {
      pty.resize(step.columns, step.rows);
      const auto before = terminal.bytesSent;
      raise(SIGWINCH);
      EXPECT_FALSE(waitReadable(terminal, screen, clock, -1, model::clockNow(clock))) << "a resize is no input";
      vt = Vt(step.columns, step.rows);
      vt.feed(pty.readBytes(terminal.bytesSent - before));
    } else {
      vt.feed(sync());
      if (!step.visible && step.shape != model::CursorShape::hidden) {
        EXPECT_EQ(vt.row, rowBefore) << "moved while hidden";
        EXPECT_EQ(vt.column, columnBefore) << "moved while hidden";
      }
    }
    EXPECT_EQ(vt.cursorVisible, step.visible);
    if (step.visible) {
      EXPECT_EQ(vt.row, step.row);
      EXPECT_EQ(vt.column, std::min(step.column, 80));
      EXPECT_EQ(vt.cursorShape, step.shownShape);
    }
    EXPECT_FALSE(vt.movedOutside);
    EXPECT_EQ(testing::firstDifference(vt, screen), "");
    EXPECT_EQ(vt.unknown, "");
  }
}

// Erasing fills with the current background only on terminals that erase in colour; on
// others (GNU screen) the first sync sends every visible cell and a blanked row end is
// written as blanks, so that the emulated terminal of each kind shows the model.
struct EraseCase {
  const char* what;
  int columns;
  int rows;
  bool erasesInColour;
  const char* blankedRowEnd;  // the bytes that blank row 23 from column 1
};

TEST_F(RenderTest, OnlyTerminalsThatEraseInColourAreSentErases) {
  const std::string blanks(17, ' ');
  const EraseCase cases[] = {
      {"xterm, tmux", 80, 25, true, "\x1b[B\x1b[K\x1b[A"},
      {"GNU screen", 80, 25, false, "\x1b[B                 \x1b[22H"},
      {"GNU screen at 40 x 25", 40, 25, false, "\x1b[B                 \x1b[22H"},
      {"GNU screen at 30 x 10: row 23 not shown", 30, 10, false, ""},
      {"xterm wider than the screen", 120, 40, true, "\x1b[B                 \x1b[22H"},
  };
  for (const EraseCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    open(c.columns, c.rows, c.erasesInColour);
    write(1, 1, std::string(static_cast<std::size_t>(screen.width), ' '), 0x4E);
    write(3, 13, "File: DATA.FRM", 0x07);  // twelve blanks before it
    write(7, 1, " Edit which frame ? ", 0x1E);
    write(23, 1, "Enter Volume? 201", 0x07);
    screen.row = 22;
    Vt vt(c.columns, c.rows);
    vt.erasesInColour = c.erasesInColour;
    const std::string first = sync();
    vt.feed(first);
    EXPECT_EQ(first.rfind(terminal.hold.modes.enter, 0), 0u) << "the modes go first";
    EXPECT_EQ(testing::firstDifference(vt, screen), "");
    const std::size_t visibleCells = static_cast<std::size_t>(std::min(c.columns, screen.width)) *
                                     static_cast<std::size_t>(std::min(c.rows, screen.height));
    if (c.erasesInColour) {
      EXPECT_LT(first.size(), visibleCells / 4) << "only the cells that differ from the erase";
    } else {
      EXPECT_GT(first.size(), visibleCells) << "every visible cell";
    }

    write(23, 1, blanks, 0x07);
    const std::string blanking = sync();
    EXPECT_EQ(blanking, c.blankedRowEnd);
    vt.feed(blanking);
    EXPECT_EQ(testing::firstDifference(vt, screen), "");
    EXPECT_EQ(vt.unknown, "");
  }
}

struct TermNameCase {
  const char* name;
  bool erasesInColour;
};

TEST(EraseRule, GnuScreenAloneErasesInItsOwnColoursUnlessNamedBce) {
  const TermNameCase cases[] = {
      {"xterm", true},
      {"xterm-256color", true},
      {"tmux", true},
      {"tmux-256color", true},
      {"rxvt-unicode-256color", true},
      {"linux", true},
      {"", true},  // TERM unset: the xterm-style terminal the program is made for
      {"screen", false},
      {"screen-256color", false},
      {"screen.xterm-256color", false},
      {"screen-w", false},
      {"screen-bce", true},
      {"screen-256color-bce", true},
      {"screenplay", true},
      {"screen5", false},  // GNU screen 5, whatever it was told to name
      {"screen5-256color", false},
      {"screen5.xterm-256color", false},
      {"screen5-bce", true},
      {"screen55", true},
  };
  for (const TermNameCase& c : cases) {
    EXPECT_EQ(erasesInColour(c.name), c.erasesInColour) << "TERM=" << c.name;
  }
}

// The decision is made when the terminal opens, from the TERM it is given.
TEST(EraseRule, OpeningTheTerminalTakesItFromTerm) {
  for (const TermNameCase& c : {TermNameCase{"screen", false}, TermNameCase{"tmux-256color", true}}) {
    Pty pty(80, 25);
    Terminal terminal;
    int width = 0;
    int height = 0;
    testing::openUnanswered(terminal, pty, c.name, width, height);
    EXPECT_EQ(terminal.erasesInColour, c.erasesInColour) << "TERM=" << c.name;
    closeTerminal(terminal, model::makeScreenState(width, height), EndCursor::afterReport);
  }
}

// Plain text after the screen (the report, "*Break*", the key line) goes where the screen
// puts it when the terminal shows that place and would not wrap it onto the screen's
// text; else a fresh line at the bottom of the visible part comes first, in light grey
// on black (row 20's prompt, drawn last, left yellow on blue in force).
struct PlainTextCase {
  const char* what;
  int columns;
  int rows;
  int row;  // the screen's cursor
  int column;
  const char* first;  // the plain text at the cursor, and what is sent before it
  const char* firstBefore;
  const char* secondBefore;  // before the key line that follows it
};

TEST_F(RenderTest, PlainTextGoesWhereItCanBeRead) {
  const char* const kBreak = "*Break*";
  const char* const kReport = "\r\nIllegal function call in module CUEPAT2B at address 6C58:0099\r\n";
  const char* const kKeyLine = "\r\nHit any key to return to system";
  const PlainTextCase cases[] = {
      {"in view", 80, 25, 23, 17, kBreak, "", ""},
      {"report in view", 80, 25, 23, 17, kReport, "", ""},
      {"row 25 of 24", 80, 24, 25, 1, kReport, "\x1b[37;40m\x1b[24H\n", ""},
      {"prompt below 100 x 20", 100, 20, 23, 17, kBreak, "\x1b[37;40m\x1b[20H\n", ""},
      {"prompt in view of 40 x 24", 40, 24, 23, 17, kBreak, "", ""},
      {"report wider than 40 x 24", 40, 24, 7, 21, kReport, "\x1b[37;40m\x1b[24H\n", ""},
      {"column beyond the edge", 40, 24, 23, 45, kBreak, "\x1b[37;40m\x1b[24H\n", ""},
      {"the key line wider than 30 x 10", 30, 10, 7, 21, kBreak, "", "\x1b[37;40m\x1b[10H\n"},
      {"below the screen, on a taller terminal", 40, 30, 23, 45, kBreak, "\x1b[37;40m\x1b[26H", ""},
      {"the screen wraps at 40 too", 40, 25, 7, 21, kReport, "", ""},
      {"wider terminal", 120, 40, 23, 17, kReport, "", ""},
  };
  for (const PlainTextCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    open(c.columns, c.rows);
    write(7, 1, " Edit which frame ? ", 0x1E);
    write(20, 1, " Hit key: ", 0x1E);
    screen.row = c.row;
    screen.column = c.column;
    sync();
    auto sentBefore = [&](const char* text) {
      const auto before = terminal.bytesSent;
      placePlainText(terminal, screen, text);
      holdTerminal(terminal);  // as flushOutput does once the text is out
      return pty.readBytes(terminal.bytesSent - before);
    };
    EXPECT_EQ(sentBefore(c.first), c.firstBefore);
    EXPECT_EQ(sentBefore(kKeyLine), c.secondBefore);
  }
}

TEST_F(RenderTest, PlainTextBeforeAnyScreenFollowsTheTerminalsCursor) {
  TearDown();
  open(100, 20);
  screen.touched = false;
  screen.row = 23;
  placePlainText(terminal, screen, "\r\nBad file name in module CUEPAT2B at address 6C58:0010\r\n");
  EXPECT_EQ(terminal.bytesSent, 0u);
}

// At the end the terminal's cursor stands at the model's cursor, or on a fresh line at
// the bottom of the visible part when that is outside it, before the colours and the
// cursor are reset.
struct EndCase {
  const char* what;
  int columns;
  int rows;
  int row;
  int column;
  const char* endsWith;  // before the modes and the look given back
};

TEST_F(RenderTest, EndWithTheCursorOutsideLeavesItOnAFreshLine) {
  const EndCase cases[] = {
      {"in view", 80, 25, 23, 5, "\x1b[23;5H"},
      {"below 100 x 20", 100, 20, 23, 5, "\x1b[37;40m\x1b[20H\n"},
      {"beyond 40 x 30", 40, 30, 23, 45, "\x1b[37;40m\x1b[26H"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    open(c.columns, c.rows);
    write(20, 1, " Hit key: ", 0x1E);
    sync();
    screen.row = c.row;
    screen.column = c.column;
    const auto before = terminal.bytesSent;
    closeTerminal(terminal, screen, EndCursor::atScreenCursor);
    const std::string end = pty.readBytes(terminal.bytesSent - before);
    const std::string givenBack = std::string(terminalModes("xterm").leave) + "\x1b[0 q\x1b[0m\x1b[?25h";
    EXPECT_TRUE(end.ends_with(c.endsWith + givenBack)) << end;
  }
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
// attributes, joined gaps that rewrite the wrong cells, and erases of runs, row ends and
// bars that leave the wrong cells). Some edits are runs of one cell, blanks among them,
// up to a row's end; now and then the terminal is redrawn whole.
struct RandomCase {
  int columns;
  int rows;
  bool erasesInColour;
  const char* termName = "xterm";
};

TEST_F(RenderTest, EmulatedTerminalAlwaysShowsTheModel) {
  const RandomCase cases[] = {{80, 25, true},  {80, 24, true},  {40, 25, true},  {120, 40, true},
                              {80, 50, true},  {100, 20, true}, {40, 24, true},  {30, 10, true},
                              {80, 25, false}, {40, 25, false}, {30, 10, false}, {120, 40, false},
                              {80, 25, true, "tmux-256color"}, {80, 25, true, "linux"}};
  const std::uint8_t attributes[] = {0x07, 0x4E, 0x0E, 0x1E, 0x87, 0xFF, 0x70};
  const std::uint8_t codes[] = {0x20, 0x00, 0xFF, 'a', 0xDB};
  for (const RandomCase& c : cases) {
    TearDown();
    open(c.columns, c.rows, c.erasesInColour, c.termName);
    std::mt19937 random(static_cast<unsigned>(c.columns * 100 + c.rows));
    Vt vt(c.columns, c.rows);
    vt.erasesInColour = c.erasesInColour;
    vt.boldIsBright = terminal.hold.modes.boldBright;
    for (int round = 0; round < 60; ++round) {
      const int edits = 1 + static_cast<int>(random() % 30);
      for (int e = 0; e < edits; ++e) {
        const int row = 1 + static_cast<int>(random() % screen.height);
        const int column = 1 + static_cast<int>(random() % screen.width);
        const bool run = random() % 3 == 0;
        const int length = run ? 1 + static_cast<int>(random() % (screen.width - column + 1)) : 1;
        const model::Cell one{run ? codes[random() % std::size(codes)] : static_cast<std::uint8_t>(random()),
                              attributes[random() % std::size(attributes)]};
        for (int i = 0; i < length; ++i) screen.at(row, column + i) = one;
      }
      if (round % 20 == 19) invalidateTerminal(terminal);
      screen.row = 1 + static_cast<int>(random() % screen.height);
      screen.column = 1 + static_cast<int>(random() % (screen.width + 1));
      screen.cursorShape = static_cast<model::CursorShape>(random() % 3);
      vt.feed(sync());
      SCOPED_TRACE(std::string(c.termName) + " " + std::to_string(c.columns) + "x" +
                   std::to_string(c.rows) + (c.erasesInColour ? "" : " without colour erase") +
                   " round " + std::to_string(round));
      ASSERT_EQ(testing::firstDifference(vt, screen), "");
      const bool inView = screen.row <= c.rows && std::min(screen.column, screen.width) <= c.columns;
      ASSERT_EQ(vt.cursorVisible, inView && screen.cursorShape != model::CursorShape::hidden);
      if (inView) {
        ASSERT_EQ(vt.row, screen.row);
        ASSERT_EQ(vt.column, std::min(screen.column, screen.width));
      }
    }
    EXPECT_FALSE(vt.scrolled);
    EXPECT_FALSE(vt.lastCellWithWrap);
    EXPECT_FALSE(vt.movedOutside);
    EXPECT_EQ(vt.unknown, "");
  }
}

}  // namespace
}  // namespace terminal
