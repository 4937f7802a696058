// Drawing the screen model on the terminal by differences.
#include "terminal/terminal_render.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "model/cp437.h"
#include "terminal/terminal_signals.h"
#include "terminal/write_fully.h"

namespace terminal {

namespace {

// ANSI colour number of each PC colour 0..7 (the PC palette has blue and red swapped
// against ANSI, and cyan and brown).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::uint8_t kUnknown = 0xFF;
constexpr std::uint8_t kLightGreyOnBlack = 0x07;

void send(Terminal& terminal, std::string_view bytes) {
  if (terminal.fd < 0 || bytes.empty()) return;
  writeToTerminal(terminal.fd, terminal.hold.nonBlocking, bytes);
  terminal.bytesSent += bytes.size();
}

bool isBright(int attribute) { return (attribute & 0x08) != 0; }

// SGR 90-97 for the bright colours; where they are bold (boldBright), the normal colour's
// code, the bold set or cleared apart.
int foregroundCode(int attribute, bool boldBright) {
  const int colour = attribute & 0x0F;
  if (colour < 8 || boldBright) return 30 + kAnsiColour[colour & 0x07];
  return 90 + kAnsiColour[colour - 8];
}

int backgroundCode(int attribute) { return 40 + kAnsiColour[(attribute >> 4) & 0x07]; }

bool blinks(int attribute) { return (attribute & 0x80) != 0; }

void addParameter(std::string& parameters, int code) {
  if (!parameters.empty()) parameters += ';';
  parameters += std::to_string(code);
}

std::string sgr(const std::string& parameters) { return "\x1b[" + parameters + "m"; }

// Everything set from a reset, for a terminal whose attribute is not known.
std::string sgrFromReset(std::uint8_t attribute, bool boldBright) {
  std::string parameters = "0";
  if (boldBright && isBright(attribute)) addParameter(parameters, 1);
  addParameter(parameters, foregroundCode(attribute, boldBright));
  addParameter(parameters, backgroundCode(attribute));
  if (blinks(attribute)) addParameter(parameters, 5);
  return sgr(parameters);
}

// Absolute move; row and column 1 are left out where the sequence allows it. Built in
// place, since a sync per key makes one or two.
void appendNumber(std::string& out, int number) {
  std::array<char, 12> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), number);
  out.append(text.data(), written.ptr);
}

void appendMove(std::string& out, int row, int column) {
  out += "\x1b[";
  if (row != 1 || column != 1) appendNumber(out, row);
  if (column != 1) {
    out += ';';
    appendNumber(out, column);
  }
  out += 'H';
}

int digits(int number) {
  int count = 1;
  for (; number >= 10; number /= 10) ++count;
  return count;
}

std::size_t moveLength(int row, int column) {
  std::size_t length = 3;  // ESC [ ... H
  if (row != 1 || column != 1) length += static_cast<std::size_t>(digits(row));
  if (column != 1) length += 1 + static_cast<std::size_t>(digits(column));
  return length;
}

// A move by `by` cells from the cursor: along the row, forward (CSI n C) or back (CSI n D),
// or in the column, down (CSI n B) or up (CSI n A); 1 is left out. None scrolls.
void appendRelativeMove(std::string& out, int by, char forward, char back) {
  out += "\x1b[";
  if (by != 1 && by != -1) appendNumber(out, by < 0 ? -by : by);
  out += by < 0 ? back : forward;
}

void appendMoveAlong(std::string& out, int by) { appendRelativeMove(out, by, 'C', 'D'); }

std::size_t moveAlongLength(int by) {
  return by == 1 || by == -1 ? 3 : 3 + static_cast<std::size_t>(digits(by < 0 ? -by : by));
}

std::string moveSequence(int row, int column) {
  std::string move;
  appendMove(move, row, column);
  return move;
}

// One sync in the making: the bytes, and where the terminal's cursor and attribute are
// (row 0: position unknown; attribute -1: unknown).
struct Drawing {
  Terminal& terminal;
  const model::ScreenState& screen;
  std::string out;
  int row = 0;
  int column = 0;
  int attribute = -1;
  bool everyCell = false;  // after an erase that did not keep the colours: send all cells
};

bool boldBright(const Terminal& terminal) { return terminal.hold.modes.boldBright; }

void setAttribute(Drawing& d, std::uint8_t attribute) {
  if (d.attribute == attribute) return;
  const bool bold = boldBright(d.terminal);
  d.out += d.attribute < 0 ? sgrFromReset(attribute, bold)
                           : attributeSgr(attribute, static_cast<std::uint8_t>(d.attribute), bold);
  d.attribute = attribute;
}

// The cells between the cursor and `column` on the cursor's row, rewritten as they are,
// when that is shorter than a move (they are unchanged, so only their glyphs count).
bool fillGap(Drawing& d, int row, int column) {
  constexpr int kLongestGap = 6;
  if (d.row != row || d.column <= 0 || d.column >= column || column - d.column > kLongestGap) {
    return false;
  }
  const std::size_t start = d.out.size();
  for (int c = d.column; c < column; ++c) {
    const model::Cell& cell = d.screen.at(row, c);
    if (cell.attribute != d.attribute) {
      d.out.resize(start);
      return false;
    }
    d.out += model::cp437ToUtf8(cell.code);
  }
  if (d.out.size() - start > moveLength(row, column)) {
    d.out.resize(start);
    return false;
  }
  d.column = column;
  return true;
}

// The shortest of rewriting the cells between, a move along the row or the column, and
// an absolute move.
void moveTo(Drawing& d, int row, int column) {
  if (d.row == row && d.column == column) return;
  if (fillGap(d, row, column)) return;
  if (d.row == row && d.column > 0 && moveAlongLength(column - d.column) < moveLength(row, column)) {
    appendMoveAlong(d.out, column - d.column);
  } else if (d.column == column && d.row > 0 && moveAlongLength(row - d.row) < moveLength(row, column)) {
    appendRelativeMove(d.out, row - d.row, 'B', 'A');
  } else {
    appendMove(d.out, row, column);
  }
  d.row = row;
  d.column = column;
}

// The glyph at the cursor. In the terminal's last column the cursor position is left
// unknown, since terminals differ in where they keep it; the very last cell of the
// terminal is written with autowrap off, so that it can never scroll the terminal.
void putGlyph(Drawing& d, const model::Cell& cell) {
  const Terminal& t = d.terminal;
  const bool lastColumn = d.column == t.columns;
  if (lastColumn && d.row == t.rows) {
    d.out += "\x1b[?7l";
    d.out += model::cp437ToUtf8(cell.code);
    d.out += "\x1b[?7h";
  } else {
    d.out += model::cp437ToUtf8(cell.code);
  }
  d.column = lastColumn ? 0 : d.column + 1;
  if (lastColumn) d.row = 0;
}

model::Cell& shownCell(const Drawing& d, int row, int column) {
  const auto index = static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(d.screen.width) +
                     static_cast<std::size_t>(column - 1);
  return d.terminal.shown[index];
}

// A cell that shows nothing but its background: a space, or a code drawn as one.
bool isBlank(const model::Cell& cell) {
  if (cell.code == 0x20) return true;
  const char* glyph = model::cp437ToUtf8(cell.code);
  return glyph[0] == ' ' && glyph[1] == '\0';
}

// Whether an erase with `attribute` in force leaves exactly blank cells of `attribute`:
// light grey on black wherever the terminal erases in colour (the first erase leaves
// that), another attribute only where the erase takes the foreground too, never a blink
// (no erase blinks) nor, on a console whose bright foregrounds are bold, a bright one.
bool erasesAs(const Terminal& t, std::uint8_t attribute) {
  if (!t.erasesInColour || blinks(attribute)) return false;
  if (attribute == kLightGreyOnBlack) return true;
  return t.erasesInPen && !(boldBright(t) && isBright(attribute));
}

// A run of blanks of one attribute from `column`, erased with one sequence where that is
// shorter than writing them: to the end of the line (CSI K) where the run reaches the
// terminal's edge (and the terminal is no wider than the model), else its cells alone
// (CSI n X) where all of them change, the cursor staying at the run's start either way.
// Returns the column after the run, or `column` where the run is to be written.
int eraseRun(Drawing& d, int row, int column) {
  constexpr int kErasedCellsWorth = 4;  // erasing to the line end costs 3 bytes
  const Terminal& t = d.terminal;
  const model::ScreenState& s = d.screen;
  const model::Cell& first = s.at(row, column);
  if (d.everyCell || !isBlank(first) || !erasesAs(t, first.attribute)) return column;
  const int columns = std::min(s.width, t.columns);
  int end = column;
  int changed = 0;
  for (; end <= columns && s.at(row, end).attribute == first.attribute && isBlank(s.at(row, end)); ++end) {
    if (s.at(row, end) != shownCell(d, row, end)) ++changed;
  }
  const int length = end - column;
  const bool toTheEdge = end > t.columns;
  // Erasing the cells costs its sequence and, where more is drawn after them, a move of
  // the same length past them.
  const auto eraseCost = static_cast<int>(2 * moveAlongLength(length));
  if (toTheEdge && changed >= kErasedCellsWorth) {
    moveTo(d, row, column);
    setAttribute(d, first.attribute);
    d.out += "\x1b[K";
  } else if (changed == length && length > eraseCost) {
    moveTo(d, row, column);
    setAttribute(d, first.attribute);
    d.out += "\x1b[";
    appendNumber(d.out, length);
    d.out += 'X';
  } else {
    return column;
  }
  for (int c = column; c < end; ++c) shownCell(d, row, c) = s.at(row, c);
  return end;
}

// The row's changed cells from `fromColumn` on, written or erased run by run.
void drawRow(Drawing& d, int row, int fromColumn) {
  const model::ScreenState& s = d.screen;
  const int columns = std::min(s.width, d.terminal.columns);
  const model::Cell* wantedRow = &s.at(row, 1) - 1;  // indexed by column
  model::Cell* shownRow = &shownCell(d, row, 1) - 1;
  for (int c = fromColumn; c <= columns; ++c) {
    if (!d.everyCell) {
      while (c <= columns && wantedRow[c] == shownRow[c]) ++c;
      if (c > columns) break;
    }
    const model::Cell& wanted = wantedRow[c];
    model::Cell& shown = shownRow[c];
    if (const int after = eraseRun(d, row, c); after > c) {
      c = after - 1;
      continue;
    }
    moveTo(d, row, c);
    setAttribute(d, wanted.attribute);
    putGlyph(d, wanted);
    shown = wanted;
  }
}

// Where the drawing stands, to take a row's drawing back.
struct DrawingMark {
  std::size_t size;
  int row, column, attribute;
};

DrawingMark markOf(const Drawing& d) { return {d.out.size(), d.row, d.column, d.attribute}; }

void goBackTo(Drawing& d, const DrawingMark& mark) {
  d.out.resize(mark.size);
  d.row = mark.row;
  d.column = mark.column;
  d.attribute = mark.attribute;
}

// The row erased from `column` to the terminal's edge in the attribute of its last
// cell, and what then differs drawn on the erase: a bar of one colour with text in it
// costs its text.
void drawRowOnErase(Drawing& d, int row, int column) {
  const Terminal& t = d.terminal;
  const model::ScreenState& s = d.screen;
  const std::uint8_t attribute = s.at(row, t.columns).attribute;
  moveTo(d, row, column);
  setAttribute(d, attribute);
  d.out += "\x1b[K";
  for (int c = column; c <= t.columns; ++c) {
    const model::Cell& wanted = s.at(row, c);
    shownCell(d, row, c) = isBlank(wanted) && wanted.attribute == attribute ? wanted : model::Cell{0x20, attribute};
  }
  drawRow(d, row, column);
}

// The row's differences, or the row erased from its first change in the colour of its
// end and drawn on that, whichever is shorter. Either way the terminal's copy of the row
// ends as the row from its first change on, so only the bytes and the cursor and colour
// they leave are chosen. The erase is tried only after a drawing long enough to gain
// from it, so most syncs, a few cells, are drawn once.
void drawRowChoosingErase(Drawing& d, int row, int firstChange) {
  constexpr std::size_t kShortestWorthErasing = 8;
  const Terminal& t = d.terminal;
  const model::ScreenState& s = d.screen;
  const DrawingMark start = markOf(d);
  drawRow(d, row, firstChange);
  const bool erasable = t.columns <= s.width && !d.everyCell && isBlank(s.at(row, t.columns)) &&
                        erasesAs(t, s.at(row, t.columns).attribute);
  if (!erasable || d.out.size() - start.size < kShortestWorthErasing) return;
  const DrawingMark written = markOf(d);
  const std::string writtenBytes = d.out.substr(start.size);
  goBackTo(d, start);
  drawRowOnErase(d, row, firstChange);
  if (d.out.size() - start.size < writtenBytes.size()) return;
  d.out.resize(start.size);
  d.out += writtenBytes;
  goBackTo(d, written);
}

void drawCells(Drawing& d) {
  const Terminal& t = d.terminal;
  const model::ScreenState& s = d.screen;
  const int rows = std::min(s.height, t.rows);
  const int columns = std::min(s.width, t.columns);
  for (int r = 1; r <= rows; ++r) {
    // Most syncs change a few cells of one row or two: an unchanged row is passed over
    // in one comparison instead of cell by cell.
    if (d.everyCell) {
      drawRow(d, r, 1);
      continue;
    }
    if (std::memcmp(&s.at(r, 1), &shownCell(d, r, 1), sizeof(model::Cell) * columns) == 0) continue;
    int firstChange = 1;
    while (s.at(r, firstChange) == shownCell(d, r, firstChange)) ++firstChange;
    drawRowChoosingErase(d, r, firstChange);
  }
}

// Of two drawings of the same cells, the one in `d` (its bytes from `start` on, with
// `drawnShown` the terminal's copy it leaves) and `other` (whose copy is in the
// terminal), the shorter stays: its bytes in `d` after `start`, its cursor and colour,
// its copy in the terminal.
void keepShorter(Drawing& d, std::size_t start, std::vector<model::Cell>&& drawnShown, const Drawing& other) {
  if (other.out.size() >= d.out.size() - start) {
    d.terminal.shown = std::move(drawnShown);
    return;
  }
  d.out.resize(start);
  d.out += other.out;
  d.row = other.row;
  d.column = other.column;
  d.attribute = other.attribute;
}

// Whether the row ends in a blank that an erase draws exactly in another attribute than
// light grey on black: a bar of colour, such as a title bar.
bool endsInABar(const Drawing& d, int row) {
  const Terminal& t = d.terminal;
  const model::Cell& last = d.screen.at(row, t.columns);
  return t.columns <= d.screen.width && isBlank(last) && last.attribute != kLightGreyOnBlack &&
         erasesAs(t, last.attribute);
}

// A whole redraw: light grey on black set explicitly (whatever the terminal's theme),
// everything erased from the top-left corner and the screen drawn on that. Or, where the
// screen begins with bars of colour, each of those rows erased in its own colour with its
// text drawn on it, and the erase in light grey from the row below them: whichever is
// shorter. A terminal that erases in its own default background is sent every cell.
// The cursor is left as it is: the drawing goes out in one write, and the cursor is
// shown or hidden after it.
void drawWhole(Drawing& d) {
  Terminal& t = d.terminal;
  const model::ScreenState& s = d.screen;
  const int rows = std::min(s.height, t.rows);
  int bars = 0;
  while (bars < rows && endsInABar(d, bars + 1)) ++bars;

  const std::size_t start = d.out.size();
  d.out += sgrFromReset(kLightGreyOnBlack, boldBright(t));
  d.out += "\x1b[H\x1b[J";
  t.shown.assign(s.cells.size(), model::Cell{0x20, kLightGreyOnBlack});
  d.attribute = kLightGreyOnBlack;
  d.row = d.column = 1;
  d.everyCell = !t.erasesInColour;
  drawCells(d);
  if (bars == 0) return;

  std::vector<model::Cell> erasedFirst = std::move(t.shown);
  t.shown.assign(s.cells.size(), model::Cell{0x20, kLightGreyOnBlack});
  Drawing barsFirst{t, s, {}, 0, 0, -1, false};
  for (int r = 1; r <= bars; ++r) drawRowOnErase(barsFirst, r, 1);
  if (bars < t.rows) {  // the rest of the terminal, beyond the model's rows too
    moveTo(barsFirst, bars + 1, 1);
    setAttribute(barsFirst, kLightGreyOnBlack);
    barsFirst.out += "\x1b[J";
  }
  drawCells(barsFirst);
  keepShorter(d, start, std::move(erasedFirst), barsFirst);
}

// The differences, or else the screen erased in light grey on black and drawn on that,
// whichever is shorter (a screen that goes mostly blank, as the quit screen does). The
// erase is tried only where it keeps the colour and reaches no cell outside the model,
// and only after a long drawing: most syncs send a few cells and are not drawn twice.
// Either way the terminal's copy ends as the screen's visible cells.
void drawDifferencesOrErase(Drawing& d) {
  constexpr std::size_t kShortestWorthErasing = 64;
  Terminal& t = d.terminal;
  const int row = d.row, column = d.column, attribute = d.attribute;
  drawCells(d);
  if (!t.erasesInColour || t.columns > d.screen.width || t.rows > d.screen.height ||
      d.out.size() < kShortestWorthErasing) {
    return;
  }
  std::vector<model::Cell> differences = std::move(t.shown);
  t.shown.assign(differences.size(), model::Cell{0x20, kLightGreyOnBlack});
  Drawing erased{t, d.screen, {}, row, column, attribute, false};
  setAttribute(erased, kLightGreyOnBlack);
  erased.out += "\x1b[2J";
  drawCells(erased);
  keepShorter(d, 0, std::move(differences), erased);
}

model::VisiblePart visiblePart(const Terminal& terminal, const model::ScreenState& screen) {
  return {terminal.columns, terminal.rows, screen.width, screen.height};
}

std::string_view cursorShapeSequence(const Terminal& terminal, model::CursorShape shape) {
  const TerminalModes& modes = terminal.hold.modes;
  return shape == model::CursorShape::underline ? modes.overwriteCursor : modes.insertCursor;
}

void hideCursor(Drawing& d) {
  if (d.terminal.cursorVisibility != CursorVisibility::hidden) d.out += "\x1b[?25l";
  d.terminal.cursorVisibility = CursorVisibility::hidden;
}

void showCursor(Drawing& d, model::CursorShape shape) {
  Terminal& t = d.terminal;
  if (t.shownShape != shape) {
    d.out += cursorShapeSequence(t, shape);
    t.shownShape = shape;
  }
  if (t.cursorVisibility != CursorVisibility::shown) d.out += "\x1b[?25h";
  t.cursorVisibility = CursorVisibility::shown;
}

// The terminal's cursor at the model's cursor; a wrap-pending cursor (column W + 1)
// stands on column W, the last cell of its full line. A cursor outside the visible part
// is hidden where it is: shown at an edge it would stand on text it does not belong to.
void placeCursor(Drawing& d) {
  const model::ScreenState& s = d.screen;
  if (!model::cursorIsVisible(s, visiblePart(d.terminal, s))) {
    hideCursor(d);
    return;
  }
  // A few unchanged cells before it are rewritten where that is shorter than a move.
  moveTo(d, s.row, std::min(s.column, s.width));
  if (s.cursorShape == model::CursorShape::hidden) {
    hideCursor(d);
  } else {
    showCursor(d, s.cursorShape);
  }
}

// Light grey on black, then the cursor on a fresh line at the bottom of the visible part.
// A scroll moves what the terminal shows, so its copy is no longer valid.
void moveToFreshLine(Terminal& terminal, const model::VisiblePart& part) {
  const model::PlainTextPlace fresh = model::freshLineAtTheBottom(part);
  std::string out = attributeSgr(kLightGreyOnBlack, terminal.shownAttribute, boldBright(terminal));
  out += moveSequence(fresh.row, fresh.column);
  if (model::freshLineScrolls(part)) {
    out += '\n';
    terminal.shown.clear();  // the scroll moved what the terminal shows
  }
  writeTerminal(terminal, out);
  terminal.shownAttribute = kLightGreyOnBlack;
}

}  // namespace

std::string attributeSgr(std::uint8_t attribute, std::uint8_t previous, bool boldBright) {
  if (attribute == previous) return {};
  if (previous == kUnknown) return sgrFromReset(attribute, boldBright);
  std::string parameters;
  if (boldBright && isBright(attribute) != isBright(previous)) {
    addParameter(parameters, isBright(attribute) ? 1 : 22);
  }
  if (foregroundCode(attribute, boldBright) != foregroundCode(previous, boldBright)) {
    addParameter(parameters, foregroundCode(attribute, boldBright));
  }
  if (backgroundCode(attribute) != backgroundCode(previous)) {
    addParameter(parameters, backgroundCode(attribute));
  }
  if (blinks(attribute) != blinks(previous)) addParameter(parameters, blinks(attribute) ? 5 : 25);
  return sgr(parameters);
}

void syncTerminal(Terminal& terminal, const model::ScreenState& screen) {
  if (terminal.fd < 0 || !screen.touched || terminal.held) return;
  Drawing d{terminal, screen, {}, terminal.shownRow, terminal.shownColumn,
            terminal.shownAttribute == kUnknown ? -1 : terminal.shownAttribute, false};
  if (terminal.shown.size() != screen.cells.size()) {
    // After a resize or a continue, or at the first sync: the terminal's modes where they
    // are not in force (at the first sync and after a stop), and the screen drawn whole.
    if (!terminal.hold.modesSet) {
      d.out += terminal.hold.modeBytes.enter;
      terminal.hold.modesSet = true;
    }
    drawWhole(d);
    signals::setScreenDrawn();
  } else {
    drawDifferencesOrErase(d);
  }
  // Only a change of the cells is a screen update for the beeps: the cursor shown for a
  // key and hidden again for a beep is none.
  const bool cellsDrawn = !d.out.empty();
  placeCursor(d);
  terminal.shownRow = d.row;
  terminal.shownColumn = d.row == 0 ? 0 : d.column;
  terminal.shownAttribute = d.attribute < 0 ? kUnknown : static_cast<std::uint8_t>(d.attribute);
  if (d.out.empty()) return;
  send(terminal, d.out);
  if (cellsDrawn) terminal.bellSounded = false;  // a screen update: the next beep sounds
}

void placePlainText(Terminal& terminal, const model::ScreenState& screen, std::string_view bytes) {
  if (terminal.fd < 0 || terminal.closed || !screen.touched) return;
  const model::VisiblePart part = visiblePart(terminal, screen);
  bool inPlace = true;
  if (!terminal.held) {
    terminal.plainText = model::placeAtCursor(screen);
    inPlace = model::cursorIsVisible(screen, part);
  }
  model::PlainTextPlace place = terminal.plainText;
  if (inPlace && model::plainTextStaysInPlace(place, bytes, part)) {
    terminal.plainText = place;
    return;
  }
  moveToFreshLine(terminal, part);
  place = model::freshLineAtTheBottom(part);
  model::plainTextStaysInPlace(place, bytes, part);
  terminal.plainText = place;
}

void bringCursorIntoView(Terminal& terminal, const model::ScreenState& screen) {
  if (terminal.fd < 0 || terminal.held || model::cursorIsVisible(screen, visiblePart(terminal, screen))) {
    return;
  }
  moveToFreshLine(terminal, visiblePart(terminal, screen));
}

void holdTerminal(Terminal& terminal) { terminal.held = true; }

void ringBell(Terminal& terminal, const model::ScreenState& screen) {
  syncTerminal(terminal, screen);
  ++terminal.beeps;
  if (terminal.bellSounded) return;
  send(terminal, "\a");
  terminal.bellSounded = terminal.fd >= 0;
}

void writeTerminal(Terminal& terminal, const std::string& bytes) {
  send(terminal, bytes);
  // The bytes may have moved the cursor or set colours.
  terminal.shownRow = terminal.shownColumn = 0;
  terminal.shownAttribute = 0xFF;
}

void invalidateTerminal(Terminal& terminal) {
  terminal.shown.clear();
  terminal.shownRow = terminal.shownColumn = 0;
  terminal.shownShape = model::CursorShape::hidden;
  terminal.cursorVisibility = CursorVisibility::unknown;
  terminal.shownAttribute = kUnknown;
}

}  // namespace terminal
