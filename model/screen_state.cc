/*
 * Builds a blank screen whose cell count is width times height, as index() needs.
 */
#include "model/screen_state.h"

namespace model {

ScreenState makeScreenState(int width, int height) {
  ScreenState screen;
  screen.width = width;
  screen.height = height;
  screen.cells.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Cell{});
  return screen;
}

}  // namespace model
