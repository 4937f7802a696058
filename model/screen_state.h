// The screen model: W x H cells of code and attribute, the cursor with its
// wrap-pending column, the current attribute and the function-key line flag.
// Pure data; the operations are in screen.h, the drawing on a terminal in terminal.h.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace model {

struct Cell {
  std::uint8_t code = 0x20;
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};
// Rows of cells are compared as bytes (the renderer's diff).
static_assert(sizeof(Cell) == 2 && std::has_unique_object_representations_v<Cell>);

// The console's visible cursor: off, except while the line editor waits for a key.
enum class CursorShape : std::uint8_t { hidden, underline, block };

struct ScreenState {
  int width = 80;
  int height = 25;
  std::vector<Cell> cells = std::vector<Cell>(std::size_t{80} * 25);  // row-major, row 1 first
  int row = 1;     // 1..height
  int column = 1;  // 1..width + 1; width + 1 is the wrap-pending position
  std::uint8_t attribute = 0x07;
  bool functionKeyLine = false;
  CursorShape cursorShape = CursorShape::hidden;
  bool touched = false;  // a clear, write or cursor move has run (consoleEnd acts only then)

  Cell& at(int r, int c) { return cells[index(r, c)]; }
  const Cell& at(int r, int c) const { return cells[index(r, c)]; }
  std::size_t index(int r, int c) const {
    return static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(c - 1);
  }
  int printAreaBottom() const { return height - 1; }
};

// A blank screen of the given size, light grey on black, cursor at row 1, column 1.
ScreenState makeScreenState(int width, int height);

}  // namespace model
