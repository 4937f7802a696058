/*
 * Asks the kernel for the window size and separately derives the model's from the stored result.
 */
#include "terminal/terminal_size.h"

#include <sys/ioctl.h>

namespace terminal {

void readSize(Terminal& terminal) {
  winsize size{};
  // The call can succeed yet report 0 x 0, so a zero side also counts as no size.
  if (::ioctl(terminal.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    terminal.columns = size.ws_col;
    terminal.rows = size.ws_row;
  } else {
    terminal.columns = kDefaultWidth;
    terminal.rows = kDefaultHeight;
  }
}

void applySizeRule(const Terminal& terminal, int& width, int& height) {
  const bool widthKept = terminal.columns == 40 || terminal.columns == 80;
  const bool heightKept = terminal.rows == 25 || terminal.rows == 43 || terminal.rows == 50;
  // One unlisted side discards both: 40 x 24 gives 80 x 25, not 40 x 25.
  width = widthKept && heightKept ? terminal.columns : kDefaultWidth;
  height = widthKept && heightKept ? terminal.rows : kDefaultHeight;
}

}  // namespace terminal
