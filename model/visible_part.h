// The part of the screen that a terminal shows, and where plain text lands on it. The
// screen is drawn at the terminal's top-left; a terminal smaller than the screen shows
// only its top-left part, a larger one has blank cells to the right and below.
//
// Plain text (the fatal report, "*Break*", "Hit any key to return to system") goes to
// the terminal outside the screen model, as bytes that the terminal itself places. It
// belongs where the screen would put it; where the terminal would put it elsewhere, over
// other text of the screen, it goes on a fresh line at the bottom instead.
#pragma once

#include <string_view>

#include "model/screen_state.h"

namespace model {

struct VisiblePart {
  int columns = 80;  // the terminal's size
  int rows = 25;
  int screenWidth = 80;  // the screen model's size
  int screenHeight = 25;
};

// Whether the screen's cursor stands on a cell the terminal shows (a wrap-pending
// cursor counts as standing on the last column of its row).
bool cursorIsVisible(const ScreenState& screen, const VisiblePart& part);

// Where plain text goes on the terminal: its cursor (column columns + 1: after a glyph in
// the last column, the next glyph wraps), and whether that row holds no text of the
// screen (below the screen, or scrolled in at the terminal's bottom).
struct PlainTextPlace {
  int row = 1;
  int column = 1;
  bool freshLine = false;
  friend bool operator==(const PlainTextPlace&, const PlainTextPlace&) = default;
};

// The place of plain text that starts at the screen's cursor; the terminal's cursor is
// there only when the screen's cursor is visible (a wrap-pending cursor stands on the
// last column, as the terminal shows it).
PlainTextPlace placeAtCursor(const ScreenState& screen);

// Follows `bytes` (CR, LF and glyphs; other control bytes and UTF-8 continuation bytes
// do not move) as the terminal places them from `place`, which ends where they leave
// the cursor. True when they stand where the screen would put them or on fresh lines;
// false when the terminal, narrower than the screen, would wrap them onto a row of the
// screen's text.
bool plainTextStaysInPlace(PlainTextPlace& place, std::string_view bytes, const VisiblePart& part);

// A fresh line at the bottom of the visible part: the first row below the screen on a
// terminal that has one, else the terminal's last row once it has scrolled by one
// (freshLineScrolls).
PlainTextPlace freshLineAtTheBottom(const VisiblePart& part);
bool freshLineScrolls(const VisiblePart& part);

}  // namespace model
