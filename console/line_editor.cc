#include "console/line_editor.h"

#include <algorithm>

#include "console/keyboard.h"
#include "console/line_keys.h"
#include "console/screen.h"
#include "ends/program_end.h"

namespace console {

namespace {

constexpr std::size_t kMaxLength = 255;
constexpr std::size_t kMaxRun = 16;

struct TypedLine {
  std::string text;
  std::size_t cursor = 0;
  bool insertMode = false;
  int startRow = 1;        // the line start on the screen
  int startColumn = 1;
  std::size_t shownLength = 0;  // characters of the line that the screen shows now
};

bool isWordCharacter(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Puts the screen cursor on the cell of text index `index`. A position just past the
// bottom of the print area scrolls it, as writing there would.
void placeCursor(Console& console, TypedLine& line, std::size_t index) {
  model::ScreenState& screen = console.screen;
  const int linear = line.startColumn - 1 + static_cast<int>(index);
  int row = line.startRow + linear / screen.width;
  while (row > screen.printAreaBottom() && line.startRow <= screen.printAreaBottom()) {
    scrollPrintArea(console);
    --line.startRow;
    --row;
  }
  screen.row = std::clamp(row, 1, screen.height);
  screen.column = linear % screen.width + 1;
}

// The cursor after a text that ends exactly at the right margin: as at the start after
// a prompt that ended there, a blank written by putChar at column 1 of the next row
// (scrolling the print area below its bottom row), and the cursor set back onto it.
void placeCursorPastTheMargin(Console& console, TypedLine& line) {
  model::ScreenState& screen = console.screen;
  placeCursor(console, line, line.text.size() - 1);
  screen.column = screen.width + 1;
  if (screen.row == screen.printAreaBottom()) --line.startRow;  // the blank scrolls
  putChar(console, ' ');
  screen.column -= 1;
}

bool endsAtTheMargin(const Console& console, const TypedLine& line) {
  const std::size_t linear = static_cast<std::size_t>(line.startColumn - 1) + line.text.size();
  return !line.text.empty() && line.cursor == line.text.size() &&
         linear % static_cast<std::size_t>(console.screen.width) == 0;
}

// Redraws the line from its start: the text, then blanks over what a longer earlier
// text left, then the cursor on the editing position.
void showLine(Console& console, TypedLine& line) {
  if (!showsTyping(console)) return;
  std::string cells = line.text;
  if (line.shownLength > cells.size()) cells.append(line.shownLength - cells.size(), ' ');
  line.shownLength = line.text.size();
  if (!cells.empty()) {
    model::ScreenState& screen = console.screen;
    screen.row = line.startRow;
    screen.column = line.startColumn;
    writeText(console, cells);
    // Writing may have scrolled the print area: find the start again from where the
    // writing ended.
    const int linear = line.startColumn - 1 + static_cast<int>(cells.size());
    const int rowsDown = linear % screen.width == 0 ? linear / screen.width - 1
                                                     : linear / screen.width;
    line.startRow = screen.row - rowsDown;
  }
  if (endsAtTheMargin(console, line)) {
    placeCursorPastTheMargin(console, line);
  } else {
    placeCursor(console, line, line.cursor);
  }
}

// One entry: a typed run, the blanks of Tab, or the blank of Right arrow at the end.
// Refused whole, with one beep, when it would make the text longer than 255.
void enterCharacters(Console& console, TypedLine& line, std::string_view characters) {
  const std::size_t newLength = line.insertMode
      ? line.text.size() + characters.size()
      : std::max(line.text.size(), line.cursor + characters.size());
  if (newLength > kMaxLength) {
    beep(console);
    return;
  }
  if (line.insertMode) {
    line.text.insert(line.cursor, characters);
  } else {
    line.text.replace(line.cursor, std::min(characters.size(), line.text.size() - line.cursor),
                      characters);
  }
  line.cursor += characters.size();
  showLine(console, line);
}

void backspace(TypedLine& line) {
  if (line.cursor > 0) {
    line.text.erase(--line.cursor, 1);
  } else if (!line.text.empty()) {
    line.text.erase(0, 1);
  }
}

void wordLeft(TypedLine& line) {
  const auto& t = line.text;
  while (line.cursor > 0 && !isWordCharacter(t[line.cursor - 1])) --line.cursor;
  while (line.cursor > 0 && isWordCharacter(t[line.cursor - 1])) --line.cursor;
}

void wordRight(TypedLine& line) {
  const auto& t = line.text;
  while (line.cursor < t.size() && isWordCharacter(t[line.cursor])) ++line.cursor;
  while (line.cursor < t.size() && !isWordCharacter(t[line.cursor])) ++line.cursor;
}

// The cursor after the last character: where "*Break*" and the report of error 62 go.
void cursorToEnd(Console& console, TypedLine& line) {
  line.cursor = line.text.size();
  showLine(console, line);
}

// The echo with redirected standard output: the finished line, once.
void echoFinishedLine(Console& console, const TypedLine& line) {
  if (!showsTyping(console)) writeText(console, line.text);
}

// The keys that move the cursor or change the text in place.
void editInPlace(TypedLine& line, LineAction action) {
  switch (action) {
    case LineAction::backspace: backspace(line); break;
    case LineAction::deleteChar:
      if (line.cursor < line.text.size()) line.text.erase(line.cursor, 1);
      break;
    case LineAction::toggleInsert: line.insertMode = !line.insertMode; break;
    case LineAction::left:
      if (line.cursor > 0) --line.cursor;
      break;
    case LineAction::right: ++line.cursor; break;  // the caller enters a blank at the end
    case LineAction::home: line.cursor = 0; break;
    case LineAction::end: line.cursor = line.text.size(); break;
    case LineAction::wordLeft: wordLeft(line); break;
    case LineAction::wordRight: wordRight(line); break;
    case LineAction::deleteToEnd: line.text.erase(line.cursor); break;
    case LineAction::clear:
      line.text.clear();
      line.cursor = 0;
      break;
    default: break;
  }
}

// Enter: the characters between pass by; the line end that follows starts from the row
// where the cursor stood.
void finishLine(Console& console, TypedLine& line) {
  const std::size_t remembered = line.cursor;
  cursorToEnd(console, line);
  line.cursor = remembered;
  showLine(console, line);
  echoFinishedLine(console, line);
}

[[noreturn]] void breakOff(Console& console, TypedLine& line) {
  cursorToEnd(console, line);
  echoFinishedLine(console, line);
  ends::endOnBreak();
}

// Carries out one key other than an entered character. Returns true when the line is done.
bool handleKey(Console& console, TypedLine& line, model::KeyEvent key) {
  const LineKey what = classifyLineKey(key);
  if (what.insertOff) line.insertMode = false;
  switch (what.action) {
    case LineAction::enter:
      enterCharacters(console, line, std::string(1, static_cast<char>(key.code)));
      return false;
    case LineAction::tab:
      enterCharacters(console, line, std::string(8 - line.cursor % 8, ' '));
      return false;
    case LineAction::right:
      if (line.cursor < line.text.size()) break;
      enterCharacters(console, line, " ");
      return false;
    case LineAction::finish: finishLine(console, line); return true;
    case LineAction::breakLine: breakOff(console, line);
    case LineAction::beep: beep(console); return false;
    case LineAction::nothing:
    case LineAction::ignore: return false;
    case LineAction::toggleFunctionKeys: toggleFunctionKeyLine(console); break;
    default: break;
  }
  editInPlace(line, what.action);
  showLine(console, line);
  return false;
}

bool entersCharacter(model::KeyEvent key) {
  return classifyLineKey(key).action == LineAction::enter;
}

// A prompt that ended exactly at the right margin: the line starts at column 1 of the
// next row, which a blank written there brings about (scrolling if need be). Printing to
// redirected output leaves the screen's cursor alone, so it is never at the margin then.
void startLine(Console& console, TypedLine& line) {
  model::ScreenState& screen = console.screen;
  if (screen.column == screen.width + 1) {
    putChar(console, ' ');
    screen.column -= 1;
  }
  line.startRow = screen.row;
  line.startColumn = std::min(screen.column, screen.width);
}

// Typed characters are collected into runs of up to 16, each entered as one entry.
void enterRun(Console& console, TypedLine& line, std::string& run) {
  if (run.empty()) return;
  enterCharacters(console, line, run);
  run.clear();
}

// Takes `key` into the run when it enters a character; a full run is entered at once.
bool collectIntoRun(Console& console, TypedLine& line, std::string& run, model::KeyEvent key) {
  if (!entersCharacter(key)) return false;
  run.push_back(static_cast<char>(key.code));
  if (run.size() == kMaxRun) enterRun(console, line, run);
  return true;
}

// A byte 0 of redirected standard input arrives as the character key 0, which no
// keyboard delivers; it is entered as the character 254.
model::KeyEvent typedKey(model::KeyEvent key) {
  if (key.kind == model::KeyKind::character && key.code == 0) return model::characterKey(254);
  return key;
}

// Redirected standard input ended before the line was done.
[[noreturn]] void inputEnded(Console& console, TypedLine& line, std::string& run,
                             const std::source_location& where) {
  enterRun(console, line, run);
  cursorToEnd(console, line);
  echoFinishedLine(console, line);
  ends::raiseRunTimeError(ends::kInputPastEndOfFile, where);
}

// Key by key until Enter or the break. A run is entered once no key is waiting any more
// (redirected input always has its next byte waiting, so there a run ends only at 16
// characters or before a key that is not entered).
std::string editKeys(Console& console, TypedLine& line, const std::source_location& where) {
  std::string run;
  for (;;) {
    if (!run.empty() && !keyIsWaiting(console)) enterRun(console, line, run);
    setCursorShape(console, line.insertMode ? model::CursorShape::block : model::CursorShape::underline);
    const TakenKey taken = takeKey(console, Waiting::forKey);
    setCursorShape(console, model::CursorShape::hidden);
    if (taken.taken == Taken::end) inputEnded(console, line, run, where);
    const model::KeyEvent key = typedKey(taken.key);
    if (collectIntoRun(console, line, run, key)) continue;
    enterRun(console, line, run);
    if (handleKey(console, line, key)) return line.text;
  }
}

}  // namespace

std::string editLine(Console& console, std::source_location where) {
  TypedLine line;
  startLine(console, line);
  std::string text = editKeys(console, line, where);
  setCursorShape(console, model::CursorShape::hidden);
  return text;
}

}  // namespace console
