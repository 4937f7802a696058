// pollKey: the key that is waiting, as a text of one or two characters, or the empty
// text when none is; it never waits and writes nothing. toLowerCase: A..Z to a..z.
// Texts are equal when they have the same length and the same codes (std::string ==).
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keyboard.h"  // sleepBetweenPolls, the sleep between empty polls

namespace console {

// A character key gives that character; an extended key that counts gives the code 0
// and its scan code; any other key gives the empty text. With redirected standard input
// it reads one byte and never returns the empty text; at the input's end it ends the
// program normally (ends::endProgram).
std::string pollKey(Console& console);

std::string toLowerCase(std::string_view text);

}  // namespace console
