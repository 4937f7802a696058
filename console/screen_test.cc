/*
 * Drives the screen operations on headless consoles and checks what they leave behind. One fixture
 * prints into the screen model and reads back cells, cursor and attribute; the other switches the
 * output target, so the same calls fill a byte buffer with a column count of its own. GoogleTest
 * builds a new fixture for each test, so state carries over only between the steps of one test.
 * Expected positions assume 80 columns and 25 rows, with rows 1 to 24 as the print area and row 25
 * as the function-key line.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "ends/program_end.h"
#include "tests/support/screen_rows.h"

namespace console {
namespace {

using testing_support::rowColours;
using testing_support::rowText;

// A position read from the model. Column 81 is a legal value here: it means the line is full and
// the wrap waits for the next printable code.
struct Cursor {
  int row;
  int column;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

Cursor cursorOf(const Console& c) { return {c.screen.row, c.screen.column}; }

// Gives 0 when the action returns normally, so a missing error fails a comparison with 5. An
// exception of another type passes through and fails the test.
int errorOf(auto&& action) {
  try {
    action();
  } catch (const ends::ProgramEnd& end) {
    return end.errorNumber;
  }
  return 0;
}

class ScreenTest : public ::testing::Test {
 protected:
  Console console = makeHeadlessConsole();
  // Must stay below console, because members are initialised in the order of their declaration and
  // this one binds to part of it.
  model::ScreenState& screen = console.screen;
};

// The 80th character leaves the cursor at column 81 without wrapping, so the line end that follows
// moves down once, to row 6, and not twice. The second line end then leaves row 6 empty.
TEST_F(ScreenTest, FullLineWithLineEndTakesOneRow) {
  moveCursor(console, 5, 1);
  printText(console, std::string(80, 'x'), true);
  EXPECT_EQ(cursorOf(console), (Cursor{6, 1}));
  newLine(console);
  EXPECT_EQ(cursorOf(console), (Cursor{7, 1}));
  EXPECT_EQ(rowText(screen, 6), "");
}

// The label is 18 characters long, so the name would start in column 19 with 80 - 19 + 1 = 62
// columns left. A name of 62 just fits; one of 63 moves whole to row 2.
TEST_F(ScreenTest, FitRuleMovesAnItemThatDoesNotFit) {
  struct Case {
    int nameLength;
    Cursor nameStart;
  };
  for (const Case& c : {Case{62, {1, 19}}, Case{63, {2, 1}}}) {
    clearScreen(console);
    printText(console, "            File: ", false);
    printText(console, std::string(static_cast<std::size_t>(c.nameLength), 'N'), true);
    const int startRow = c.nameStart.row;
    EXPECT_EQ(screen.at(startRow, c.nameStart.column).code, 'N') << c.nameLength;
    EXPECT_EQ(cursorOf(console), (Cursor{startRow + 1, 1})) << c.nameLength;
  }
}

// The text of 12 is four characters, with a blank on each side of the digits, and both blanks
// count. From column 78 only three columns remain, so it moves; from column 77 it fills the row
// exactly.
TEST_F(ScreenTest, IntegerFitsOrMovesByItsWholeText) {
  moveCursor(console, 3, 78);
  printInteger(console, 12, false);
  EXPECT_EQ(cursorOf(console), (Cursor{4, 5}));
  EXPECT_EQ(rowText(screen, 4), " 12");

  moveCursor(console, 8, 77);
  printInteger(console, 12, false);
  EXPECT_EQ(cursorOf(console), (Cursor{8, 81}));
  EXPECT_EQ(screen.at(8, 79).code, '2');
}

// An empty item puts no code, so the pending wrap at column 81 stays pending.
TEST_F(ScreenTest, EmptyTextChangesNothingEvenWhenTheLineIsFull) {
  moveCursor(console, 2, 80);
  putChar(console, 'z');
  const std::vector<model::Cell> before = screen.cells;
  printText(console, "", false);
  EXPECT_EQ(cursorOf(console), (Cursor{2, 81}));
  EXPECT_EQ(screen.cells, before);
}

TEST_F(ScreenTest, LineEndAtTheBottomScrollsThePrintAreaOnly) {
  for (int r = 1; r <= 25; ++r) {
    moveCursor(console, r, 1);
    printText(console, "row" + std::to_string(r), false);
  }
  // The line end scrolls from row 25 as well as from row 24, because it tests for a row at or
  // below the bottom of the print area. The second pass starts from the already scrolled screen,
  // so the old rows are read afresh each time.
  for (const int startRow : {24, 25}) {
    setColors(console, kYellow, kBlue);
    moveCursor(console, startRow, 5);
    const std::string oldRow24 = rowText(screen, 24);
    const std::string oldRow2 = rowText(screen, 2);
    newLine(console);
    EXPECT_EQ(cursorOf(console), (Cursor{24, 1}));
    EXPECT_EQ(rowText(screen, 1), oldRow2);
    EXPECT_EQ(rowText(screen, 23), oldRow24);
    EXPECT_EQ(rowText(screen, 24), "");
    EXPECT_EQ(rowColours(screen, 24), std::string(80, 'B'));
    EXPECT_EQ(rowText(screen, 25), "row25");
  }
}

// The wrap happens before 'b' is stored: the scroll carries 'a' up to row 23, and 'b' goes to
// column 1 of the cleared row 24.
TEST_F(ScreenTest, CharacterAtWrapPendingOnRow24ScrollsAndLandsOnRow24) {
  moveCursor(console, 1, 1);
  printText(console, "top", false);
  moveCursor(console, 24, 80);
  putChar(console, 'a');
  putChar(console, 'b');
  EXPECT_EQ(rowText(screen, 23), std::string(79, ' ') + "a");
  EXPECT_EQ(rowText(screen, 24), "b");
  EXPECT_EQ(cursorOf(console), (Cursor{24, 2}));
  EXPECT_EQ(rowText(screen, 1), "");
}

TEST_F(ScreenTest, ClearScreenUsesTheCurrentAttributeAndTheKeyLine) {
  setColors(console, kYellow, kBlue);
  moveCursor(console, 9, 9);
  clearScreen(console);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(rowColours(screen, r), std::string(80, 'B')) << r;
  EXPECT_EQ(cursorOf(console), (Cursor{1, 1}));

  // On 80 columns there are ten fields, field n starting at column 8(n - 1) + 1, so the 10 stands
  // in columns 73 and 74. Clearing must redraw this row by the flag, not just blank it.
  toggleFunctionKeyLine(console);
  const std::string keyLine = "1       2       3       4       5       6       7       8       9       10";
  EXPECT_EQ(rowText(screen, 25), keyLine);
  EXPECT_EQ(cursorOf(console), (Cursor{1, 1}));
  clearScreen(console);
  EXPECT_EQ(rowText(screen, 25), keyLine);
  toggleFunctionKeyLine(console);
  EXPECT_EQ(rowText(screen, 25), "");
}

TEST_F(ScreenTest, KeyLineOnFortyColumnsHasFiveFields) {
  Console narrow = makeHeadlessConsole(40, 25);
  toggleFunctionKeyLine(narrow);
  EXPECT_EQ(rowText(narrow.screen, 25), "1       2       3       4       5");
}

TEST_F(ScreenTest, SetColorsRangesAndAttributes) {
  struct Case {
    int foreground, background, attribute;
  };
  // The background counts modulo 8 and a foreground of 16 or more sets the top bit: 31 on 15 gives
  // 7 * 16 + 15 = 0x7F, then 0xFF, while 16 on 8 leaves only 0x80.
  for (const Case& c : {Case{14, 4, 0x4E}, Case{7, 0, 0x07}, Case{14, 0, 0x0E}, Case{14, 1, 0x1E},
                        Case{31, 15, 0xFF}, Case{16, 8, 0x80}}) {
    setColors(console, c.foreground, c.background);
    EXPECT_EQ(screen.attribute, c.attribute) << c.foreground << "," << c.background;
  }
  setColors(console, kLightGrey, kBlack);
  // The first values outside each range. The check comes before the store, so the attribute set
  // above must survive.
  for (const auto& [fg, bg] : {std::pair{32, 0}, {0, 16}, {-1, 0}, {0, -1}}) {
    EXPECT_EQ(errorOf([&] { setColors(console, fg, bg); }), 5) << fg << "," << bg;
    EXPECT_EQ(screen.attribute, 0x07);
  }
}

TEST_F(ScreenTest, MoveCursorRanges) {
  moveCursor(console, 25, 80);
  EXPECT_EQ(cursorOf(console), (Cursor{25, 80}));
  // Column 81 is refused here although printing can reach it: a wrap-pending state cannot be set
  // by moving the cursor.
  for (const auto& [row, column] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
    EXPECT_EQ(errorOf([&] { moveCursor(console, row, column); }), 5) << row << "," << column;
    EXPECT_EQ(cursorOf(console), (Cursor{25, 80}));
  }
}

TEST_F(ScreenTest, TabAdvancesToTheNextMultipleOfEightPlusOne) {
  struct Case {
    int startColumn;
    bool wrapPending;
    Cursor after;
    int blanks;
  };
  // A tab writes at least one blank. From column 80 that one blank reaches 81, which already has
  // the form 8n + 1; with the wrap pending, the first blank goes to row 4 and eight are needed to
  // reach column 9.
  for (const Case& c : {Case{1, false, {3, 9}, 8}, Case{5, false, {3, 9}, 4},
                        Case{80, false, {3, 81}, 1}, Case{80, true, {4, 9}, 8}}) {
    clearScreen(console);
    moveCursor(console, 3, 1);
    // Fills rows 3 and 4 with a visible mark, so that the blanks counted below can only come from
    // the tab.
    writeText(console, std::string(160, '#'));
    moveCursor(console, 3, c.startColumn);
    if (c.wrapPending) putChar(console, '#');
    putChar(console, 0x09);
    EXPECT_EQ(cursorOf(console), c.after) << c.startColumn;
    int blanks = 0;
    for (int r = 3; r <= 4; ++r) {
      for (int col = 1; col <= 80; ++col) blanks += screen.at(r, col).code == ' ' ? 1 : 0;
    }
    EXPECT_EQ(blanks, c.blanks) << c.startColumn;
  }
}

TEST_F(ScreenTest, ControlCodesMoveTheCursor) {
  struct Case {
    Cursor start;
    std::uint8_t code;
    Cursor after;
  };
  // Rows 1 and 24 are the edges for the cursor moves, and row 25 cannot be left by them. LF and CR
  // both go to column 1 of the next row.
  const Case cases[] = {
      {{5, 10}, 0x0B, {1, 1}},  {{5, 10}, 0x1C, {5, 11}}, {{5, 80}, 0x1C, {6, 1}},
      {{24, 80}, 0x1C, {24, 80}}, {{25, 80}, 0x1C, {25, 80}}, {{5, 1}, 0x1D, {4, 80}},
      {{1, 1}, 0x1D, {1, 1}},   {{25, 1}, 0x1D, {25, 1}}, {{5, 3}, 0x1E, {4, 3}},
      {{1, 3}, 0x1E, {1, 3}},   {{25, 3}, 0x1E, {25, 3}}, {{5, 3}, 0x1F, {6, 3}},
      {{24, 3}, 0x1F, {24, 3}}, {{25, 3}, 0x1F, {25, 3}}, {{5, 3}, 0x0A, {6, 1}},
      {{5, 3}, 0x0D, {6, 1}},   {{5, 3}, 0x07, {5, 3}},
  };
  for (const Case& c : cases) {
    moveCursor(console, c.start.row, c.start.column);
    putChar(console, c.code);
    EXPECT_EQ(cursorOf(console), c.after) << "code " << int(c.code) << " at " << c.start.row << ","
                                          << c.start.column;
  }
  // The table holds code 7 once. The count rises whether or not a terminal is there to receive the
  // bell.
  EXPECT_EQ(console.terminal.beeps, 1);
}

// Column 81 is treated like the last column: the move crosses to the next row and writes nothing.
TEST_F(ScreenTest, CursorRightFromWrapPendingGoesToTheNextRow) {
  moveCursor(console, 5, 80);
  putChar(console, 'x');
  putChar(console, 0x1C);
  EXPECT_EQ(cursorOf(console), (Cursor{6, 1}));
}

// Only ten codes act on the screen; the rest are stored as glyphs, NUL included. The explicit
// length 6 keeps that final NUL in the string.
TEST_F(ScreenTest, PrintableControlGlyphsAreWrittenNotActedOn) {
  moveCursor(console, 2, 1);
  writeText(console, std::string("\x08\x01\x1b\x7f\xff\x00", 6));
  EXPECT_EQ(cursorOf(console), (Cursor{2, 7}));
  const std::uint8_t expected[] = {0x08, 0x01, 0x1B, 0x7F, 0xFF, 0x00};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(screen.at(2, i + 1).code, expected[i]);
}

TEST_F(ScreenTest, FormFeedClearsTheScreen) {
  printText(console, "text", false);
  putChar(console, 0x0C);
  EXPECT_EQ(rowText(screen, 1), "");
  EXPECT_EQ(cursorOf(console), (Cursor{1, 1}));
}

// Each cell keeps the attribute it was written with; setting colours affects later writes only.
TEST_F(ScreenTest, AttributesAlreadyOnScreenNeverChange) {
  setColors(console, kYellow, kRed);
  printText(console, "red", false);
  setColors(console, kLightGrey, kBlack);
  printText(console, "grey", true);
  EXPECT_EQ(rowColours(screen, 1).substr(0, 7), "RRR....");
}

// Without the fit rule the text splits where the row ends: six characters fill columns 75 to 80,
// then the seventh scrolls the area and starts row 24.
TEST_F(ScreenTest, LongWriteTextWrapsAndScrolls) {
  moveCursor(console, 24, 75);
  writeText(console, "0123456789");
  EXPECT_EQ(rowText(screen, 23), std::string(74, ' ') + "012345");
  EXPECT_EQ(rowText(screen, 24), "6789");
  EXPECT_EQ(cursorOf(console), (Cursor{24, 5}));
}

class RedirectedOutputTest : public ::testing::Test {
 protected:
  // The constructor body runs after the console member is built, so the target is in place before
  // any test prints.
  RedirectedOutputTest() { console.target = OutputTarget::redirectedBytes; }
  Console console = makeHeadlessConsole();
};

// CR and LF each become CR LF, and NUL is dropped, while BEL, ESC and FF pass through unchanged.
// The model's cells stay as they were created.
TEST_F(RedirectedOutputTest, BytesGoOutWithCrLfAndWithoutNul) {
  printText(console, "a\rb\nc", true);
  writeText(console, std::string("\x00\x07\x1b[2J\x0c", 7));
  putChar(console, 0x0D);
  EXPECT_EQ(console.output.buffer, std::string("a\r\nb\r\nc\r\n\x07\x1b[2J\x0c\r\n", 17));
  EXPECT_EQ(console.screen.cells, model::makeScreenState(80, 25).cells);
}

// The tab goes out as one byte but moves the counted column from 1 to 9, leaving exactly 72
// columns for the x's. The count is then 81 with no room left, so 'y' gets a line end first and
// leaves the column at 2.
TEST_F(RedirectedOutputTest, FitRuleCountsOutputColumns) {
  printText(console, "            File: ", false);
  printText(console, std::string(62, 'N'), true);
  printText(console, "\t", false);
  printText(console, std::string(72, 'x'), false);
  printText(console, "y", false);
  const std::string expected = "            File: " + std::string(62, 'N') + "\r\n" + "\t" +
                               std::string(72, 'x') + "\r\n" + "y";
  EXPECT_EQ(console.output.buffer, expected);
  EXPECT_EQ(console.output.column, 2);
}

// Colours, clearing and cursor moves reach the model even here. The printed number goes to the
// buffer alone, so the cursor row stays at 23.
TEST_F(RedirectedOutputTest, ScreenOperationsStillActOnTheConsole) {
  setColors(console, kYellow, kBlue);
  clearScreen(console);
  moveCursor(console, 23, 1);
  printInteger(console, -5, false);
  EXPECT_EQ(console.output.buffer, "-5 ");
  EXPECT_EQ(console.screen.row, 23);
  EXPECT_EQ(rowColours(console.screen, 1), std::string(80, 'B'));
}

}  // namespace
}  // namespace console
