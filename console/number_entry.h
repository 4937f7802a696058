// inputNumber: a prompt, one typed line, and the number on it. A line that is not
// one valid number is answered with "Redo from start" (after "Overflow" or "Type
// mismatch" where the parse gives that error) and asked for again on a new row.
#pragma once

#include <source_location>
#include <string_view>

#include "console/console.h"

namespace console {

// Writes `prompt`, "?" and a blank at the cursor (no fit rule), lets the user type a
// line and returns its value once it parses. The break and the end of redirected input
// end the program inside the line editor.
float inputNumber(Console& console, std::string_view prompt,
                  std::source_location where = std::source_location::current());

}  // namespace console
