// A question the program asks the console terminal at open, and its answer, picked out
// of the bytes the terminal sends: keys typed meanwhile may stand before, between and
// after the answers, and stay keys.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "model/clock.h"
#include "terminal/terminal.h"

namespace terminal {

// The default foreground colour (OSC 10 ; ?), then the primary device attributes (DA1),
// which every terminal answers, and in the order asked: its answer ends the wait, also
// on a terminal that does not report the colour.
inline constexpr std::string_view kForegroundQuestion = "\x1b]10;?\x1b\\\x1b[c";

struct ForegroundAnswer {
  bool complete = false;  // the DA1 answer came: nothing more is to come
  std::string colour;     // as reported, "rgb:" and three groups of 1 to 4 hex digits;
                          // empty when none came, or what came was no such colour
  std::string typed;      // every other byte, in order: the keys typed meanwhile
};

// Sorts what the terminal sent so far. An answer that is not finished yet at the end of
// `received` counts as typed bytes; a colour report that is not a colour as above is
// dropped, so that no byte of it is ever sent back to the terminal.
ForegroundAnswer sortForegroundAnswer(std::string_view received);

// How long the terminal may take to answer, from the question on: long enough for a
// slow link, whose late answer would otherwise arrive later as typed keys.
inline constexpr auto kAnswerTimeLimit = std::chrono::milliseconds(1000);

// Asks the console terminal (in raw mode) and reads its answer (readForegroundAnswer).
ForegroundAnswer askForeground(Terminal& terminal, model::Clock& clock);

// Reads the answer to the question asked at `asked` on `clock`, until the DA1 answer,
// kAnswerTimeLimit after `asked`, a signal or the terminal's end, whichever comes first;
// a signal stays pending for the program's own waits. Once the time is up nothing more
// is read: what comes later is left to the keyboard. The driven clock only looks.
ForegroundAnswer readForegroundAnswer(Terminal& terminal, model::Clock& clock, model::ClockTime asked);

}  // namespace terminal
