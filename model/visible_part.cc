// The visible part of the screen and the places of plain text on a terminal.
#include "model/visible_part.h"

#include <algorithm>

namespace model {

namespace {

// A line feed as the terminal does it: down a row, or a scroll at its last row, which
// brings in a fresh line.
void lineFeed(PlainTextPlace& place, const VisiblePart& part) {
  if (place.row >= part.rows) {
    place.row = part.rows;
    place.freshLine = true;
    return;
  }
  ++place.row;
  if (place.row > part.screenHeight) place.freshLine = true;
}

bool movesTheCursor(unsigned char byte) {
  const bool control = byte < 0x20 || byte == 0x7F;
  const bool continuation = byte >= 0x80 && byte < 0xC0;
  return !control && !continuation;
}

}  // namespace

bool cursorIsVisible(const ScreenState& screen, const VisiblePart& part) {
  return screen.row <= part.rows && std::min(screen.column, screen.width) <= part.columns;
}

PlainTextPlace placeAtCursor(const ScreenState& screen) {
  return {screen.row, std::min(screen.column, screen.width), false};
}

bool plainTextStaysInPlace(PlainTextPlace& place, std::string_view bytes, const VisiblePart& part) {
  bool inPlace = true;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\r') {
      place.column = 1;
    } else if (byte == '\n') {
      lineFeed(place, part);
    } else if (movesTheCursor(byte)) {
      if (place.column > part.columns) {
        // The terminal wraps here; where it is narrower than the screen, the screen
        // would not, and the glyph lands on the screen's text of the next row.
        place.column = 1;
        lineFeed(place, part);
        if (!place.freshLine && part.columns < part.screenWidth) inPlace = false;
      }
      ++place.column;
    }
  }
  return inPlace;
}

PlainTextPlace freshLineAtTheBottom(const VisiblePart& part) {
  if (!freshLineScrolls(part)) return {part.screenHeight + 1, 1, true};
  return {part.rows, 1, true};
}

bool freshLineScrolls(const VisiblePart& part) { return part.rows <= part.screenHeight; }

}  // namespace model
