// What a terminal can do beyond the xterm-style sequences every supported terminal
// takes, decided by its TERM name.
#include <string_view>

#include "terminal/terminal.h"

namespace console {

namespace {

// GNU screen erases in the terminal's default background unless it was told to erase
// in colour (defbce on), which its "-bce" entries stand for.
bool namesGnuScreen(std::string_view name) {
  return name == "screen" || name.starts_with("screen.") || name.starts_with("screen-");
}

}  // namespace

bool erasesInColour(std::string_view termName) {
  return !namesGnuScreen(termName) || termName.ends_with("-bce");
}

}  // namespace console
