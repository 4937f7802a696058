// editLine: the user types and edits one line at the cursor; Enter returns it.
//
// On the console the line is shown from the line start as writeText would show it
// (wrapping, scrolling the print area at its bottom), redrawn after every change. When
// the text ends exactly at the right margin with the cursor after it, the cursor shows
// at column 1 of the next row on a blank written there, as at a line start after a
// prompt that ended at the margin.
// When standard output is redirected nothing is echoed while the line is typed; the
// finished line is written once, when it ends (Enter, the break, or the end of input),
// so a transcript shows exactly the line that was taken.
// Keys come from the console's input source (keyboard.h); with redirected standard
// input each byte is the character key of its code, a byte 0 the character 254.
#pragma once

#include <source_location>
#include <string>

#include "console/console.h"

namespace console {

// The typed text, 0 to 255 codes. Ctrl-C or the break key end the program through
// ends::endOnBreak; redirected standard input that ends first raises
// ends::kInputPastEndOfFile.
std::string editLine(Console& console,
                     std::source_location where = std::source_location::current());

}  // namespace console
