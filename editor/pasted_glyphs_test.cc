// Text that arrives as UTF-8 is text, never a key: every glyph of the control codes (and
// a few others), decoded as the terminal's bytes are, in each place where keys are read.
// The line editor enters a glyph where it enters its code as a character and drops it
// where that code is an editing or break key; the command keys take it as a character
// that no command matches. The control keys themselves still act.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "model/key_decoder.h"
#include "console/key_poll.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "editor/command_keys.h"
#include "ends/program_end.h"
#include "editor/program.h"
#include "editor/program_flow.h"

namespace editor {
namespace {

struct Glyph {
  const char* name;
  std::string utf8;
  std::uint8_t code;
};

// The code page 437 glyphs of the codes 1 to 31, and some of the upper half.
const Glyph kGlyphs[] = {
    {"white smiling face", "\u263a", 0x01}, {"black smiling face", "\u263b", 0x02},
    {"heart", "\u2665", 0x03},              {"diamond", "\u2666", 0x04},
    {"club", "\u2663", 0x05},               {"spade", "\u2660", 0x06},
    {"bullet", "\u2022", 0x07},             {"inverse bullet", "\u25d8", 0x08},
    {"white circle", "\u25cb", 0x09},       {"inverse white circle", "\u25d9", 0x0A},
    {"male sign", "\u2642", 0x0B},          {"female sign", "\u2640", 0x0C},
    {"eighth note", "\u266a", 0x0D},        {"beamed eighth notes", "\u266b", 0x0E},
    {"sun", "\u263c", 0x0F},                {"right pointer", "\u25ba", 0x10},
    {"left pointer", "\u25c4", 0x11},       {"up down arrow", "\u2195", 0x12},
    {"double exclamation", "\u203c", 0x13}, {"pilcrow", "\u00b6", 0x14},
    {"section sign", "\u00a7", 0x15},       {"black rectangle", "\u25ac", 0x16},
    {"up down arrow with base", "\u21a8", 0x17}, {"up arrow", "\u2191", 0x18},
    {"down arrow", "\u2193", 0x19},         {"right arrow", "\u2192", 0x1A},
    {"left arrow", "\u2190", 0x1B},         {"right angle", "\u221f", 0x1C},
    {"left right arrow", "\u2194", 0x1D},   {"up pointer", "\u25b2", 0x1E},
    {"down pointer", "\u25bc", 0x1F},       {"house", "\u2302", 0x7F},
    {"e acute", "\u00e9", 0x82},            {"box vertical and right", "\u251c", 0xC3},
};

// The control codes that the line editor enters as characters; every other one is an
// editing key, the break, Enter or a key without a use.
const std::set<int> kEnteredControlCodes = {1, 4, 15, 16, 17, 19, 22, 23, 24, 25, 26};

bool entered(std::uint8_t code) { return code >= 32 || kEnteredControlCodes.contains(code); }

// The keys that the terminal's bytes give once it has gone quiet.
std::vector<model::KeyEvent> decoded(const std::string& bytes) {
  model::KeyDecoder decoder;
  std::vector<model::KeyEvent> keys;
  model::feedBytes(decoder, bytes, keys);
  model::flushPending(decoder, keys);
  return keys;
}

void script(console::Console& console, const std::string& bytes) {
  for (const model::KeyEvent key : decoded(bytes)) console.keyboard.script.push_back(key);
}

// One line typed on a fresh console: "12", the bytes, "3" and Enter, each part after the
// terminal went quiet (so a lone ESC is the Esc key).
struct TypedLine {
  std::string text;
  int beeps = 0;
  bool functionKeyLine = false;
  std::size_t keysLeft = 0;
  bool broken = false;  // the line ended the program with the break
};

TypedLine typeLine(const std::string& bytes) {
  console::Console console = console::makeHeadlessConsole();
  console::clearScreen(console);
  for (const std::string& part : {std::string("12"), bytes, std::string("3\r")}) {
    script(console, part);
  }
  TypedLine line;
  try {
    line.text = console::editLine(console);
  } catch (const ends::ProgramEnd& end) {
    line.broken = end.kind == ends::EndKind::breakKey;
  }
  line.beeps = console.terminal.beeps;
  line.functionKeyLine = console.screen.functionKeyLine;
  line.keysLeft = console.keyboard.script.size();
  return line;
}

TEST(PastedGlyphs, LineEditorEntersOrDropsThemAndNeverActsOnThem) {
  for (const Glyph& g : kGlyphs) {
    SCOPED_TRACE(g.name);
    ASSERT_EQ(decoded(g.utf8).size(), 1u);
    const TypedLine line = typeLine(g.utf8);
    EXPECT_FALSE(line.broken);
    const std::string expected = entered(g.code) ? "12" + std::string(1, char(g.code)) + "3" : "123";
    EXPECT_EQ(line.text, expected);
    EXPECT_EQ(line.beeps, 0);
    EXPECT_FALSE(line.functionKeyLine);
    EXPECT_EQ(line.keysLeft, 0u);  // nothing ended the line before the Enter at its end
  }
}

// The bytes of the control keys, in the same place, act as they always did.
TEST(PastedGlyphs, LineEditorControlKeysStillAct) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
    bool functionKeyLine = false;
    std::size_t keysLeft = 0;
    bool broken = false;
  };
  const Case cases[] = {
      {"Ctrl-U empties the line", "\x15", "3"},
      {"Ctrl-T shows the function-key line", "\x14", "123", true},
      {"Enter ends the line", "\r", "12", false, 2},
      {"Tab enters blanks", "\t", "12      3"},
      {"Backspace removes", "\b", "13"},
      {"Esc empties the line", "\x1b", "3"},
      {"Ctrl-C breaks off", "\x03", "", false, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TypedLine line = typeLine(c.bytes);
    EXPECT_EQ(line.broken, c.broken);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.functionKeyLine, c.functionKeyLine);
    EXPECT_EQ(line.keysLeft, c.keysLeft);
  }
}

// At the key loop a glyph is polled as its character; no command is a control code, so
// the loop goes on to the next key, here N.
TEST(PastedGlyphs, CommandKeysTakeThemAsCharactersThatNoCommandMatches) {
  for (const Glyph& g : kGlyphs) {
    SCOPED_TRACE(g.name);
    Program program;
    program.console = console::makeHeadlessConsole();
    console::clearScreen(program.console);
    const model::ScreenState before = program.console.screen;
    script(program.console, g.utf8);
    const std::string polled = console::pollKey(program.console);
    EXPECT_EQ(polled, std::string(1, char(g.code)));
    script(program.console, g.utf8 + "n");
    EXPECT_EQ(runCommandKeys(program), Step::summaryScreen);
    EXPECT_EQ(program.variables.commandKey, "n");
    EXPECT_TRUE(program.console.keyboard.script.empty());
    EXPECT_EQ(program.console.terminal.beeps, 0);
    EXPECT_TRUE(program.console.screen.cells == before.cells);
    EXPECT_EQ(program.console.screen.functionKeyLine, before.functionKeyLine);
  }
}

}  // namespace
}  // namespace editor
