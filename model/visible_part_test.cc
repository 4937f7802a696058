/*
 * Table-driven checks of where plain text lands on terminals of various sizes. Each case pairs a
 * VisiblePart with a start and the expected result, and the loop names the case when an
 * expectation fails. The functions share no state: a place is passed in, moved along by the bytes
 * and compared at its end, so both the verdict and the final cursor are checked.
 */
#include "model/visible_part.h"

#include <gtest/gtest.h>

#include <string>

namespace model {
namespace {

// The values are terminal columns and rows, then screen width and height. The shapes fall on both
// sides of two comparisons: columns against screenWidth decides whether a wrap can hit screen
// text, rows against screenHeight whether a fresh line must scroll.
constexpr VisiblePart kWhole{80, 25, 80, 25};
constexpr VisiblePart kShort{80, 24, 80, 25};
constexpr VisiblePart kWideShort{100, 20, 80, 25};
constexpr VisiblePart kNarrow{40, 24, 80, 25};
constexpr VisiblePart kTiny{30, 10, 80, 25};
constexpr VisiblePart kNarrowTall{40, 30, 80, 25};
constexpr VisiblePart kFortyScreen{40, 25, 40, 25};
constexpr VisiblePart kLarge{120, 40, 80, 25};

struct CursorCase {
  VisiblePart part;
  int row;
  int column;
  bool visible;
};

// The column is clamped to the screen's width, not the terminal's: column 81 becomes 80, which
// fits 80 terminal columns but not 40, while 41 on a 40-column screen becomes 40 and is visible.
TEST(VisiblePart, CursorIsVisibleOnTheCellsTheTerminalShows) {
  const CursorCase cases[] = {
      {kWhole, 25, 80, true},       {kWhole, 25, 81, true},  // wrap-pending: on column 80
      {kShort, 24, 81, true},       {kShort, 25, 1, false},
      {kWideShort, 20, 80, true},   {kWideShort, 21, 1, false},
      {kNarrow, 23, 40, true},      {kNarrow, 23, 41, false},
      {kNarrow, 7, 81, false},      {kTiny, 7, 21, true},
      {kTiny, 11, 5, false},        {kLarge, 25, 81, true},
      {kFortyScreen, 25, 41, true},
  };
  for (const CursorCase& c : cases) {
    ScreenState screen = makeScreenState(c.part.screenWidth, c.part.screenHeight);
    screen.row = c.row;
    screen.column = c.column;
    EXPECT_EQ(cursorIsVisible(screen, c.part), c.visible)
        << c.part.columns << "x" << c.part.rows << " cursor " << c.row << "," << c.column;
  }
}

TEST(VisiblePart, PlainTextStartsAtTheCursorAsTheTerminalShowsIt) {
  ScreenState screen = makeScreenState(80, 25);
  screen.row = 12;
  screen.column = 81;
  EXPECT_EQ(placeAtCursor(screen), (PlainTextPlace{12, 80, false}));
}

// The report has 61 glyphs between its line ends, so it takes two rows at 40 columns and three at
// 30.
const std::string kReport = "\r\nIllegal function call in module CUEPAT2B at address 6C58:0099\r\n";
const std::string kKeyLine = "\r\nHit any key to return to system";

struct PlaceCase {
  const char* what;
  VisiblePart part;
  PlainTextPlace start;
  std::string bytes;
  bool inPlace;
  PlainTextPlace end;
};

// Ends can be worked out by hand. The report from row 7 at 40 columns: CR LF goes to row 8, 40
// glyphs fill it, the 41st wraps to row 9 and clears inPlace, and the last CR LF ends at row 10,
// column 1. From row 24 of 24 the first LF already makes the line fresh, so the same wrap is
// harmless.
TEST(VisiblePart, PlainTextStaysInPlaceUnlessTheTerminalWrapsItOverTheScreen) {
  const PlaceCase cases[] = {
      {"break after typed text", kWhole, {23, 17, false}, "*Break*", true, {23, 24, false}},
      {"report on the next row", kWhole, {7, 21, false}, kReport, true, {9, 1, false}},
      {"a line end at the last row scrolls in a fresh line", kWhole, {25, 1, false}, kKeyLine,
       true, {25, 32, true}},
      {"glyph into the last column leaves the wrap pending", kNarrow, {5, 34, false}, "*Break*",
       true, {5, 41, false}},
      {"one glyph more wraps over row 6", kNarrow, {5, 35, false}, "*Break*", false, {6, 2, false}},
      {"report wider than 40 columns", kNarrow, {7, 21, false}, kReport, false, {10, 1, false}},
      {"the wrap at the terminal's last row scrolls", kNarrow, {24, 1, false}, kReport, true,
       {24, 1, true}},
      {"the screen wraps at 40 as well", kFortyScreen, {7, 21, false}, kReport, true,
       {10, 1, false}},
      {"past the screen's last row on a taller terminal", kNarrowTall, {25, 1, false}, kReport,
       true, {28, 1, true}},
      {"a wider terminal never wraps onto the screen", kLarge, {24, 60, false}, "*Break*" + kKeyLine,
       true, {25, 32, false}},
      {"the key line is 31 glyphs: wider than 30", kTiny, {7, 28, false}, kKeyLine, false,
       {9, 2, false}},
      {"on a fresh line everything may wrap", kTiny, {10, 1, true}, kReport + kKeyLine, true,
       {10, 2, true}},
      {"UTF-8 continuation bytes and controls do not move", kWhole, {1, 1, false},
       "\xE2\x98\xBA\a\t", true, {1, 2, false}},
  };
  for (const PlaceCase& c : cases) {
    PlainTextPlace place = c.start;
    EXPECT_EQ(plainTextStaysInPlace(place, c.bytes, c.part), c.inPlace) << c.what;
    EXPECT_EQ(place, c.end) << c.what << ": ends at " << place.row << "," << place.column
                            << (place.freshLine ? " fresh" : "");
  }
}

struct FreshLineCase {
  VisiblePart part;
  PlainTextPlace place;
  bool scrolls;
};

// Equal heights count as scrolling: 25 rows for a 25-row screen leave no row below it, while 30 or
// 40 rows give row 26 without a scroll.
TEST(VisiblePart, FreshLineIsBelowTheScreenOrScrolledInAtTheBottom) {
  const FreshLineCase cases[] = {
      {kWhole, {25, 1, true}, true},      {kShort, {24, 1, true}, true},
      {kTiny, {10, 1, true}, true},       {kNarrowTall, {26, 1, true}, false},
      {kLarge, {26, 1, true}, false},
  };
  for (const FreshLineCase& c : cases) {
    EXPECT_EQ(freshLineAtTheBottom(c.part), c.place) << c.part.columns << "x" << c.part.rows;
    EXPECT_EQ(freshLineScrolls(c.part), c.scrolls) << c.part.columns << "x" << c.part.rows;
  }
}

}  // namespace
}  // namespace model
