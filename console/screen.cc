#include "console/screen.h"

#include <algorithm>
#include <string>

#include "console/number_text.h"
#include "ends/program_end.h"
#include "terminal/terminal_render.h"

namespace console {

namespace {

bool isControlCode(std::uint8_t code) {
  switch (code) {
    case 0x07: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
    case 0x1C: case 0x1D: case 0x1E: case 0x1F:
      return true;
    default:
      return false;
  }
}

bool inPrintArea(const model::ScreenState& screen) { return screen.row <= screen.printAreaBottom(); }

void blankRow(model::ScreenState& screen, int row) {
  for (int c = 1; c <= screen.width; ++c) screen.at(row, c) = model::Cell{0x20, screen.attribute};
}

// Row H by the function-key line flag: blanks, or W/8 fields of eight columns, each
// the key number and blanks (no key has a label).
void drawFunctionKeyLine(model::ScreenState& screen) {
  blankRow(screen, screen.height);
  if (!screen.functionKeyLine) return;
  for (int field = 0; field < screen.width / 8; ++field) {
    const std::string number = std::to_string(field + 1);
    for (std::size_t i = 0; i < number.size(); ++i) {
      screen.at(screen.height, field * 8 + 1 + static_cast<int>(i)).code =
          static_cast<std::uint8_t>(number[i]);
    }
  }
}

// The one place that asks where printed codes go, fixed at start: to the screen model,
// or as bytes to redirected standard output.
bool printsBytes(const Console& console) {
  return console.target == OutputTarget::redirectedBytes;
}

// The line end on the screen: column 1 of the next row, scrolling the print area at
// its bottom.
void lineEnd(Console& console) {
  model::ScreenState& screen = console.screen;
  screen.column = 1;
  if (screen.row >= screen.printAreaBottom()) {
    scrollPrintArea(console);
    screen.row = screen.printAreaBottom();
  } else {
    ++screen.row;
  }
}

// A printable code at the cursor; a full line wraps to the next first.
void putPrintable(Console& console, std::uint8_t code) {
  model::ScreenState& screen = console.screen;
  if (screen.column == screen.width + 1) lineEnd(console);
  screen.at(screen.row, screen.column) = model::Cell{code, screen.attribute};
  ++screen.column;
}

// Tab: blanks up to the next column of the form 8n + 1.
void putTab(Console& console) {
  do putPrintable(console, ' ');
  while ((console.screen.column - 1) % 8 != 0);
}

// The cursor keys' codes move the cursor without writing; only inside the print area do
// they cross from one row to the next, and never beyond its edges.
void stepRight(model::ScreenState& screen) {
  if (screen.column < screen.width) {
    ++screen.column;
  } else if (inPrintArea(screen) && screen.row != screen.printAreaBottom()) {
    ++screen.row;
    screen.column = 1;
  }
}

void stepLeft(model::ScreenState& screen) {
  if (screen.column > 1) {
    --screen.column;
  } else if (inPrintArea(screen) && screen.row != 1) {
    --screen.row;
    screen.column = screen.width;
  }
}

void stepUp(model::ScreenState& screen) {
  if (inPrintArea(screen) && screen.row != 1) --screen.row;
}

void stepDown(model::ScreenState& screen) {
  if (inPrintArea(screen) && screen.row != screen.printAreaBottom()) ++screen.row;
}

void putControl(Console& console, std::uint8_t code) {
  model::ScreenState& screen = console.screen;
  switch (code) {
    case 0x07: beep(console); break;
    case 0x09: putTab(console); break;
    case 0x0A:
    case 0x0D: lineEnd(console); break;
    case 0x0B:
      screen.row = 1;
      screen.column = 1;
      break;
    case 0x0C: clearScreen(console); break;
    case 0x1C: stepRight(screen); break;
    case 0x1D: stepLeft(screen); break;
    case 0x1E: stepUp(screen); break;
    case 0x1F: stepDown(screen); break;
    default: break;
  }
}

// The byte path of redirected standard output: CR and LF go out as CR LF, NUL is
// dropped, every other byte unchanged; the column count serves the fit rule.
void outputByte(RedirectedOutput& output, std::uint8_t code) {
  switch (code) {
    case 0x00:
      return;
    case 0x0A:
    case 0x0D:
      output.buffer += "\r\n";
      output.column = 1;
      return;
    case 0x09:
      output.buffer.push_back('\t');
      output.column = (output.column - 1) / 8 * 8 + 9;
      return;
    case 0x0B:
    case 0x0C:
      output.buffer.push_back(static_cast<char>(code));
      output.column = 1;
      return;
    default:
      output.buffer.push_back(static_cast<char>(code));
      ++output.column;
      return;
  }
}

// The fit rule: an item that does not fit in the rest of the line starts on the next.
void fitItem(Console& console, std::size_t length) {
  if (length == 0) return;
  const int column = printsBytes(console) ? console.output.column : console.screen.column;
  const long room = static_cast<long>(console.screen.width) - column + 1;
  if (static_cast<long>(length) > room && column != 1) newLine(console);
}

}  // namespace

void clearScreen(Console& console) {
  model::ScreenState& screen = console.screen;
  screen.touched = true;
  for (int r = 1; r <= screen.printAreaBottom(); ++r) blankRow(screen, r);
  drawFunctionKeyLine(screen);
  screen.row = 1;
  screen.column = 1;
}

void setColors(Console& console, int foreground, int background, std::source_location where) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    ends::raiseRunTimeError(ends::kIllegalFunctionCall, where);
  }
  int attribute = (background % 8) * 16 + foreground % 16;
  if (foreground >= 16) attribute |= 0x80;
  console.screen.attribute = static_cast<std::uint8_t>(attribute);
}

void moveCursor(Console& console, int row, int column, std::source_location where) {
  model::ScreenState& screen = console.screen;
  if (row < 1 || row > screen.height || column < 1 || column > screen.width) {
    ends::raiseRunTimeError(ends::kIllegalFunctionCall, where);
  }
  screen.touched = true;
  screen.row = row;
  screen.column = column;
}

void printText(Console& console, std::string_view text, bool lineEnd) {
  fitItem(console, text.size());
  writeText(console, text);
  if (lineEnd) newLine(console);
}

void printInteger(Console& console, std::int16_t value, bool lineEnd) {
  printText(console, integerText(value), lineEnd);
}

void printFloat(Console& console, float value, bool lineEnd) {
  printText(console, floatText(value), lineEnd);
}

void putChar(Console& console, std::uint8_t code) {
  console.screen.touched = true;
  if (printsBytes(console)) {
    outputByte(console.output, code);
  } else if (isControlCode(code)) {
    putControl(console, code);
  } else {
    putPrintable(console, code);
  }
}

void writeText(Console& console, std::string_view text) {
  for (const char c : text) putChar(console, static_cast<std::uint8_t>(c));
}

// CR is the line end on the screen and CR LF in redirected output.
void newLine(Console& console) { putChar(console, 0x0D); }

bool showsTyping(const Console& console) { return !printsBytes(console); }

void scrollPrintArea(Console& console) {
  model::ScreenState& screen = console.screen;
  const int bottom = screen.printAreaBottom();
  if (bottom < 1) return;
  const auto width = static_cast<std::ptrdiff_t>(screen.width);
  std::copy(screen.cells.begin() + width, screen.cells.begin() + width * bottom,
            screen.cells.begin());
  blankRow(screen, bottom);
}

void toggleFunctionKeyLine(Console& console) {
  console.screen.touched = true;
  console.screen.functionKeyLine = !console.screen.functionKeyLine;
  drawFunctionKeyLine(console.screen);
}

void beep(Console& console) { terminal::ringBell(console.terminal, console.screen); }

void setCursorShape(Console& console, model::CursorShape shape) { console.screen.cursorShape = shape; }

}  // namespace console
