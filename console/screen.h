// Text screen output: the only way anything reaches the screen. Every operation
// works on the console's screen model; when standard output is redirected (the
// console's output target), the printing operations write bytes to it instead
// (clearScreen, setColors and moveCursor still act on the console).
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

#include "console/colors.h"
#include "console/console.h"

namespace console {

// Every cell of the print area blank in the current attribute, row H drawn by the
// function-key line flag; cursor to row 1, column 1.
void clearScreen(Console& console);

// Sets the current attribute (colors.h names the colours); ends::kIllegalFunctionCall
// unless foreground is 0..31 and background 0..15.
void setColors(Console& console, int foreground, int background,
               std::source_location where = std::source_location::current());

// Sets the cursor; ends::kIllegalFunctionCall unless row is 1..H and column 1..W. Ends a
// wrap-pending state.
void moveCursor(Console& console, int row, int column,
                std::source_location where = std::source_location::current());

// Prints one item: an item that does not fit in the rest of the line starts on the next
// (unless the cursor is in column 1), then each character as putChar does, then a line
// end if asked.
void printText(Console& console, std::string_view text, bool lineEnd);
void printInteger(Console& console, std::int16_t value, bool lineEnd);
void printFloat(Console& console, float value, bool lineEnd);

// One character at the cursor: a printable code is written there and the cursor moves
// on (a full line wraps first); BEL, TAB, LF/CR, VT, FF and the four cursor-move codes
// act instead of printing; other control codes do nothing.
void putChar(Console& console, std::uint8_t code);

// Each byte as putChar does; no wrap of the whole item, no line end.
void writeText(Console& console, std::string_view text);

// The line end: column 1 of the next row, scrolling the print area at its bottom.
void newLine(Console& console);

// Whether typed text shows while it is typed: on the screen it does; redirected output
// takes a typed line once, when it is finished, so that a transcript shows exactly the
// line that was taken.
bool showsTyping(const Console& console);

// Rows 2..H-1 move up one row; row H-1 becomes blanks in the current attribute.
void scrollPrintArea(Console& console);

// Switches the function-key line flag and draws row H by it; the cursor stays.
void toggleFunctionKeyLine(Console& console);

// The console's beep (the same as putChar of code 7 on the console).
void beep(Console& console);

// Shows or hides the console's visible cursor (the line editor shows it while it waits).
void setCursorShape(Console& console, model::CursorShape shape);

}  // namespace console
