/*
 * Runs editLine on prepared input and checks the returned text, the screen, the cursor and the
 * beeps. Keys are queued first with pressKey or typeText and are taken only when editLine runs, so
 * a test lays out its whole input before the call. A queue that ends without Enter raises
 * KeyScriptExhausted, which lets a test inspect the console while the editor is still waiting. The
 * second fixture feeds bytes through a pipe instead, for redirected standard input.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "console/screen.h"
#include "ends/program_end.h"
#include "tests/support/screen_rows.h"

namespace console {
namespace {

using testing_support::pressKey;
using testing_support::rowText;
using testing_support::typeText;

constexpr model::KeyEvent kEnter = model::characterKey(13);
constexpr model::KeyEvent kHome = model::extendedKey(model::scan::home);
constexpr model::KeyEvent kInsert = model::extendedKey(model::scan::insert);
constexpr model::KeyEvent kBackspace = model::characterKey(8);
constexpr model::KeyEvent kRight = model::extendedKey(model::scan::right);
constexpr model::KeyEvent kLeft = model::extendedKey(model::scan::left);
constexpr model::KeyEvent kTab = model::characterKey(9);
constexpr model::KeyEvent kEsc = model::characterKey(27);

// A headless console with the cursor after a prompt on row 7, column 21.
class LineEditorTest : public ::testing::Test {
 protected:
  // The prompt is 20 characters long, so the line starts at column 21 and 60 typed characters fill
  // row 7 up to column 80.
  void SetUp() override {
    clearScreen(console);
    moveCursor(console, 7, 1);
    writeText(console, " Edit which frame ? ");
  }
  void keys(std::initializer_list<model::KeyEvent> events) {
    for (const model::KeyEvent k : events) pressKey(console, k);
  }
  // Queues the Enter behind whatever the test has already queued, so the other keys of the line
  // must be pressed before this call.
  std::string edit() {
    pressKey(console, kEnter);
    return editLine(console);
  }
  Console console = makeHeadlessConsole();
};

TEST_F(LineEditorTest, PlainTypingIsEchoedAfterThePrompt) {
  typeText(console, "12");
  EXPECT_EQ(edit(), "12");
  EXPECT_EQ(rowText(console.screen, 7), " Edit which frame ? 12");
  EXPECT_EQ(console.screen.row, 7);
  EXPECT_EQ(console.screen.column, 23);
  EXPECT_EQ(console.screen.cursorShape, model::CursorShape::hidden);
}

// Typing overwrites unless insert mode was switched on: 1 5 Home 2 gives 25, and with Insert
// before the 2 it gives 215. Moving ends insert mode, so in 1 2 Insert Left 9 the 9 replaces the
// 2. Tab fills with blanks up to the next multiple of 8: 5 of them from position 3, a full 8 from
// position 8.
TEST_F(LineEditorTest, EditingKeysChangeTheText) {
  const struct {
    const char* name;
    std::vector<model::KeyEvent> keys;
    const char* text;
  } cases[] = {
      {"overwrite after Home", {model::characterKey('1'), model::characterKey('5'), kHome, model::characterKey('2')}, "25"},
      {"insert after Home", {model::characterKey('1'), model::characterKey('5'), kHome, kInsert, model::characterKey('2')}, "215"},
      {"backspace at 0 removes under cursor", {model::characterKey('1'), model::characterKey('2'), model::characterKey('3'), kHome, kBackspace}, "23"},
      {"backspace on empty", {kBackspace}, ""},
      {"backspace before cursor", {model::characterKey('1'), model::characterKey('2'), kBackspace}, "1"},
      {"right at end enters blank", {model::characterKey('1'), model::characterKey('2'), kRight}, "12 "},
      {"delete under cursor", {model::characterKey('1'), model::characterKey('2'), kLeft, model::extendedKey(model::scan::del)}, "1"},
      {"delete at end", {model::characterKey('1'), model::extendedKey(model::scan::del)}, "1"},
      {"tab from 3 enters 5 blanks", {model::characterKey('a'), model::characterKey('b'), model::characterKey('c'), kTab}, "abc     "},
      {"tab from 8 enters 8", {model::characterKey('1'), model::characterKey('2'), model::characterKey('3'), model::characterKey('4'), model::characterKey('5'), model::characterKey('6'), model::characterKey('7'), model::characterKey('8'), kTab, model::characterKey('x')}, "12345678        x"},
      {"esc empties", {model::characterKey('a'), model::characterKey('b'), kEsc, model::characterKey('7')}, "7"},
      {"ctrl-u empties", {model::characterKey('a'), model::characterKey(21)}, ""},
      {"ctrl-end removes to end", {model::characterKey('a'), model::characterKey('b'), model::characterKey('c'), kLeft, kLeft, model::extendedKey(model::scan::ctrlEnd)}, "a"},
      {"ctrl-e removes to end", {model::characterKey('a'), model::characterKey('b'), kHome, model::characterKey(5)}, ""},
      {"arrows switch insert off", {model::characterKey('1'), model::characterKey('2'), kInsert, kLeft, model::characterKey('9')}, "19"},
      {"word left then insert", {model::characterKey('a'), model::characterKey('b'), model::characterKey(' '), model::characterKey('c'), model::characterKey('d'), model::extendedKey(model::scan::ctrlLeft), kInsert, model::characterKey('X')}, "ab Xcd"},
      {"word left over separators", {model::characterKey('a'), model::characterKey('b'), model::characterKey(' '), model::characterKey(' '), model::characterKey(2), model::characterKey('X')}, "Xb  "},
      {"word right", {model::characterKey('a'), model::characterKey('b'), model::characterKey(' '), model::characterKey('c'), kHome, model::extendedKey(model::scan::ctrlRight), model::characterKey('X')}, "ab X"},
      {"ctrl-f from the end", {model::characterKey('a'), model::characterKey(6), model::characterKey('b')}, "ab"},
      {"ctrl-k home ctrl-n end", {model::characterKey('a'), model::characterKey('b'), model::characterKey(11), model::characterKey('X'), model::characterKey(14), model::characterKey('Y')}, "XbY"},
      {"ctrl-] left ctrl-\\ right", {model::characterKey('a'), model::characterKey('b'), model::characterKey(29), model::characterKey(29), model::characterKey(28), model::characterKey('X')}, "aX"},
      {"ctrl-r toggles insert", {model::characterKey('a'), model::characterKey(29), model::characterKey(18), model::characterKey('X')}, "Xa"},
      {"ctrl-j does nothing", {model::characterKey('a'), model::characterKey(10), model::characterKey('b')}, "ab"},
      {"control characters are entered", {model::characterKey(1), model::characterKey(26)}, "\x01\x1a"},
      {"F1 does nothing", {model::characterKey('1'), model::extendedKey(model::scan::f1)}, "1"},
  };
  for (const auto& c : cases) {
    // A new console for every case keeps the insert mode, cursor position and keys of one case out
    // of the next.
    Console fresh = makeHeadlessConsole();
    for (const model::KeyEvent k : c.keys) pressKey(fresh, k);
    pressKey(fresh, kEnter);
    EXPECT_EQ(editLine(fresh), c.text) << c.name;
  }
}

TEST_F(LineEditorTest, KeysWithoutAUseBeepAndChangeNothing) {
  typeText(console, "5");
  keys({model::extendedKey(model::scan::up), model::extendedKey(model::scan::pageUp), model::extendedKey(model::scan::altX),
        model::characterKey(7), model::characterKey(12)});
  // The keys above are only queued and make no sound until editLine takes them, so this count
  // comes before all five beeps.
  const int before = console.terminal.beeps;
  EXPECT_EQ(edit(), "5");
  EXPECT_EQ(console.terminal.beeps - before, 5);

  Console silent = makeHeadlessConsole();
  pressKey(silent, model::extendedKey(model::scan::f1));
  pressKey(silent, model::extendedKey(model::scan::f12));
  pressKey(silent, kEnter);
  EXPECT_EQ(editLine(silent), "");
  EXPECT_EQ(silent.terminal.beeps, 0);
}

TEST_F(LineEditorTest, EscBlanksTheOldTextAndReturnsToTheLineStart) {
  typeText(console, "abc");
  pressKey(console, kEsc);
  pressKey(console, kEnter);
  EXPECT_EQ(editLine(console), "");
  // The three old letters have to be overwritten with blanks; redrawing the now empty text alone
  // would leave abc on the row.
  EXPECT_EQ(rowText(console.screen, 7), " Edit which frame ?");
  EXPECT_EQ(console.screen.column, 21);
}

TEST_F(LineEditorTest, TheLineHoldsAtMost255Characters) {
  typeText(console, std::string(255, '1'));
  // End leaves the text alone but separates the 2 from the 255 characters before it, because
  // characters typed ahead as one run are accepted or refused together.
  pressKey(console, model::extendedKey(model::scan::end));
  typeText(console, "2");                  // the 256th: refused with one beep
  pressKey(console, kHome);
  pressKey(console, model::extendedKey(model::scan::del));  // still works
  EXPECT_EQ(edit(), std::string(254, '1'));
  EXPECT_EQ(console.terminal.beeps, 1);
}

// The limit is on the length, which overwriting leaves at 255: two characters are replaced and 253
// stay, without a beep.
TEST_F(LineEditorTest, OverwritingAFullLineIsAllowed) {
  typeText(console, std::string(255, '1'));
  pressKey(console, kHome);
  typeText(console, "22");
  EXPECT_EQ(edit(), "22" + std::string(253, '1'));
  EXPECT_EQ(console.terminal.beeps, 0);
}

TEST_F(LineEditorTest, ARunOfTypedCharactersIsRefusedWhole) {
  // 250 characters, then 16 more typed ahead as one run: the whole run is refused.
  typeText(console, std::string(240, 'a'));
  // Left and Right take the cursor from 240 to 239 and back, which parts the two runs without
  // changing the text. The second run would make 240 + 16 = 256, one over the limit, so not even
  // the 15 characters that would fit are entered.
  pressKey(console, kLeft);
  pressKey(console, kRight);
  typeText(console, std::string(16, 'b'));
  EXPECT_EQ(edit(), std::string(240, 'a'));
  EXPECT_EQ(console.terminal.beeps, 1);
}

TEST_F(LineEditorTest, ALongLineWrapsAndScrollsAtTheBottom) {
  // Row 24 is the bottom of the print area. The prompt takes 13 columns, so 67 of the 70
  // characters fit in columns 14 to 80 and the other 3 force the scroll.
  moveCursor(console, 24, 1);
  writeText(console, "Enter Sound? ");
  printText(console, "", false);
  typeText(console, std::string(70, 'x'));
  EXPECT_EQ(edit(), std::string(70, 'x'));
  // The print area scrolled one row: the prompt is now on row 23.
  EXPECT_EQ(rowText(console.screen, 23), "Enter Sound? " + std::string(67, 'x'));
  EXPECT_EQ(rowText(console.screen, 24), "xxx");
  EXPECT_EQ(console.screen.row, 24);
  EXPECT_EQ(console.screen.column, 4);
}

TEST_F(LineEditorTest, EnterOnAnEarlierRowOfAWrappedLineLeavesTheCursorThere) {
  typeText(console, std::string(70, 'y'));
  // Row 7 takes 60 of the 70 characters and row 8 the other 10. Enter must leave the cursor where
  // Home put it, not move it past the text.
  pressKey(console, kHome);
  EXPECT_EQ(edit(), std::string(70, 'y'));
  EXPECT_EQ(console.screen.row, 7);
  EXPECT_EQ(console.screen.column, 21);
  EXPECT_EQ(rowText(console.screen, 8), std::string(10, 'y'));
}

TEST_F(LineEditorTest, APromptEndingAtTheMarginStartsTheLineOnTheNextRow) {
  moveCursor(console, 9, 1);
  writeText(console, std::string(80, 'p'));
  ASSERT_EQ(console.screen.column, 81);
  typeText(console, "4");
  EXPECT_EQ(edit(), "4");
  EXPECT_EQ(rowText(console.screen, 10), "4");
}

// A text that ends exactly at the right margin, with the cursor after it: the cursor
// shows at column 1 of the next row on a blank written there in the current colours,
// as at the start of a line after a prompt that ended at the margin, scrolling where
// that would scroll. Whole screens are compared; an old glyph stands on each row below.
TEST(LineEditorMargin, TheCellPastTheMarginIsWrittenBlank) {
  // Prompt and text together fill whole rows: 20 + 60 = 80 ends row 7, 20 + 140 = 160 ends row 8.
  // The last case also reaches 60 characters, but by an insertion at the line start, so the cursor
  // stands at column 22 and the row below keeps its old glyph.
  const struct {
    const char* name;
    int promptRow;
    std::size_t typed;          // characters typed first
    std::vector<model::KeyEvent> keys;  // then these keys
    std::size_t length;         // the length of the text in the end
    int cursorRow;
    int cursorColumn;
    bool scrolls;     // the print area scrolled one row
    bool blankBelow;  // the blank past the margin was written
  } cases[] = {
      {"one row", 7, 60, {}, 60, 8, 1, false, true},
      {"two rows", 7, 140, {}, 140, 9, 1, false, true},
      {"back to the margin", 7, 60, {model::characterKey('y'), kBackspace}, 60, 8, 1, false, true},
      {"at the bottom row", 24, 60, {}, 60, 24, 1, true, true},
      {"the cursor inside the text", 7, 59, {kHome, kInsert, model::characterKey('x')}, 60, 7, 22,
       false, false},
  };
  for (const auto& c : cases) {
    Console console = makeHeadlessConsole();
    clearScreen(console);
    for (int row = 2; row <= 24; ++row) {
      moveCursor(console, row, 1);
      writeText(console, "!");
    }
    // Foreground 14 on background 1 makes the attribute 1 * 16 + 14 = 30, the 0x1E expected below.
    setColors(console, 14, 1);
    moveCursor(console, c.promptRow, 1);
    writeText(console, " Edit which frame ? ");
    typeText(console, std::string(c.typed, 'x'));
    for (const model::KeyEvent key : c.keys) pressKey(console, key);
    // No Enter is queued, so the screen compared below is the one shown while the line is still
    // being edited.
    EXPECT_THROW(editLine(console), KeyScriptExhausted) << c.name;

    std::vector<std::string> expected(25);
    for (int row = 2; row <= 24; ++row) expected[row - 1] = "!";
    std::string line = " Edit which frame ? " + std::string(c.length, 'x');
    for (int row = c.promptRow; !line.empty(); ++row) {
      expected[row - 1] = line.substr(0, 80);
      line.erase(0, std::min<std::size_t>(80, line.size()));
    }
    // The row after the last one filled: 7 + 80 / 80 = 8 and 7 + 160 / 80 = 9. From row 24 it is
    // 25, outside the print area, and the scroll step below supplies the blank row.
    const int below = c.promptRow + (20 + static_cast<int>(c.length)) / 80;
    if (below <= 24) expected[below - 1] = c.blankBelow ? "" : "!";
    if (c.scrolls) {
      // Row 1 drops out and the blank row goes in at index 23, which is row 24, ahead of the last
      // element, so row 25 stays in place.
      expected.erase(expected.begin());
      expected.insert(expected.begin() + 23, "");
    }
    EXPECT_EQ(testing_support::screenRows(console.screen), expected) << c.name;
    EXPECT_EQ(console.screen.row, c.cursorRow) << c.name;
    EXPECT_EQ(console.screen.column, c.cursorColumn) << c.name;
    if (c.blankBelow) {
      EXPECT_EQ(console.screen.at(c.cursorRow, 1).attribute, 0x1E) << c.name << ": the current colours";
    }
  }
}

TEST_F(LineEditorTest, CtrlTSwitchesTheFunctionKeyLine) {
  pressKey(console, model::characterKey(20));
  pressKey(console, kEnter);
  editLine(console);
  // The second label starts 8 columns after the first. The setting outlives the editLine call, so
  // the next Ctrl-T switches the row off again.
  EXPECT_EQ(rowText(console.screen, 25).substr(0, 9), "1       2");
  pressKey(console, model::characterKey(20));
  pressKey(console, kEnter);
  editLine(console);
  EXPECT_EQ(rowText(console.screen, 25), "");
}

TEST_F(LineEditorTest, CtrlCBreaksWithTheCursorAfterTheText) {
  typeText(console, "123");
  pressKey(console, kHome);
  pressKey(console, model::characterKey(3));
  try {
    editLine(console);
    FAIL() << "no break";
  } catch (const ends::ProgramEnd& end) {
    EXPECT_EQ(end.kind, ends::EndKind::breakKey);
  }
  // Home had moved the cursor to column 21; the break has to take it past the three characters, 21
  // + 3 = 24, before the exception leaves editLine.
  EXPECT_EQ(console.screen.column, 24);
}

TEST_F(LineEditorTest, TheCursorShowsItsShapeWhileWaiting) {
  // Insert mode shows as a block. The other console has had no key at all and is in overwrite
  // mode, shown as an underline.
  pressKey(console, kInsert);
  EXPECT_THROW(editLine(console), KeyScriptExhausted);
  EXPECT_EQ(console.screen.cursorShape, model::CursorShape::block);
  Console other = makeHeadlessConsole();
  EXPECT_THROW(editLine(other), KeyScriptExhausted);
  EXPECT_EQ(other.screen.cursorShape, model::CursorShape::underline);
}

}  // namespace
}  // namespace console

namespace console {
namespace {

// Redirected standard input: bytes are the keys, one byte a read.
class RedirectedLineTest : public ::testing::Test {
 protected:
  // Runs editLine once on the bytes and collects in remaining what it did not read. The bytes are
  // written before anything reads them, so they must fit in the pipe's buffer or the write would
  // block. Closing the write end lets the reader see the end of input after the last byte instead
  // of waiting for more.
  std::string edit(const std::string& bytes) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fds[1]);
    console.source = InputSource::redirectedBytes;
    console.keyboard.inputFd = fds[0];
    std::string text = editLine(console);
    remaining.clear();
    char c;
    while (read(fds[0], &c, 1) == 1) remaining.push_back(c);
    close(fds[0]);
    return text;
  }
  Console console = makeHeadlessConsole();
  std::string remaining;
};

TEST_F(RedirectedLineTest, BytesActAsTheirKeys) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    std::string text;
  };
  // The s suffix keeps the byte 0 inside the string, where a plain literal would be cut off.
  // Literals are split after a hex escape that a hex digit follows, b or 7, because the escape
  // would take that digit in. The tab after two characters enters 6 blanks.
  const Case cases[] = {
      {"12\r", "12"},
      {"1\n2\r", "12"},                       // a line feed does nothing
      {"a\0b\r"s, "a\xFE" "b"},               // a byte 0 is the character 254
      {"123\b\r", "12"},
      {"ab\tx\r", "ab      x"},
      {"abc\x1b" "7\r", "7"},
  };
  for (const Case& c : cases) {
    // The tail proves that the editor reads nothing past the Enter; a read of a larger block would
    // take these bytes from the next reader.
    EXPECT_EQ(edit(c.bytes + "rest"), c.text);
    EXPECT_EQ(remaining, "rest");  // what the line did not take stays in the stream
  }
}

TEST_F(RedirectedLineTest, EndOfInputIsError62WithTheTextShown) {
  try {
    edit("12");
    ADD_FAILURE() << "no error";
  } catch (const ends::ProgramEnd& end) {
    EXPECT_EQ(end.errorNumber, 62);
  }
  EXPECT_EQ(rowText(console.screen, 1), "12");
}

TEST_F(RedirectedLineTest, ControlCBreaks) {
  try {
    edit("9\x03");
    ADD_FAILURE() << "no break";
  } catch (const ends::ProgramEnd& end) {
    EXPECT_EQ(end.kind, ends::EndKind::breakKey);
  }
}

}  // namespace
}  // namespace console
