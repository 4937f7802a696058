// pollKey: the key that is waiting, as a text of one or two characters, or the empty
// text when none is; it never waits and writes nothing. toLowerCase: A..Z to a..z.
// Texts are equal when they have the same length and the same codes (std::string ==).
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace console {

// A character key gives that character; an extended key that counts gives the code 0
// and its scan code; any other key gives the empty text. With redirected standard input
// it reads one byte and never returns the empty text; at the input's end it ends the
// program normally (ends::endProgram).
std::string pollKey(Console& console);

// Sleeps until a key may be waiting (the command-key loop calls it between empty polls,
// so an idle editor uses no CPU). A headless console with no scripted key left throws
// KeyScriptExhausted.
void waitForKeyboard(Console& console);

// Waits for one key and takes it, without echo and without redrawing the screen (the
// key that ends the fatal error report, written after the screen).
void waitForAnyKey(Console& console);

std::string toLowerCase(std::string_view text);

}  // namespace console
