/*
 * Alternates editLine and parseNumber until a line is accepted; nothing typed carries over to the
 * next round.
 */
#include "console/number_entry.h"

#include <string>

#include "console/line_editor.h"
#include "console/parse_number.h"
#include "console/screen.h"
#include "ends/program_end.h"

namespace console {

float inputNumber(Console& console, std::string_view prompt, std::source_location where) {
  for (;;) {
    writeText(console, prompt);
    putChar(console, '?');
    putChar(console, ' ');
    const std::string typed = editLine(console, where);
    newLine(console);
    const ParsedNumber parsed = parseNumber(typed);
    // An empty or blank line is accepted as 0, so it ends the loop too.
    if (parsed.outcome == ParsedNumber::Outcome::accepted) return parsed.value;
    // "1E39" gives 6 and its message; "1,5" gives 0 and none.
    if (parsed.errorNumber != 0) {
      newLine(console);
      writeText(console, ends::errorMessageText(parsed.errorNumber));
    }
    newLine(console);
    writeText(console, "Redo from start");
    newLine(console);
  }
}

}  // namespace console
