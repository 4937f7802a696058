// The console terminal's size, and the model size it gives.
#pragma once

#include "terminal/terminal.h"

namespace terminal {

// The size of a headless console, and of any terminal whose size the model does not keep.
inline constexpr int kDefaultWidth = 80;
inline constexpr int kDefaultHeight = 25;

// Reads the terminal's real size into columns and rows (80 x 25 when it gives none).
void readSize(Terminal& terminal);

// The model size by the size rule: exactly 40 or 80 columns and 25, 43 or 50 rows keep
// their size (a text console's own sizes), anything else gives 80 x 25.
void applySizeRule(const Terminal& terminal, int& width, int& height);

}  // namespace terminal
