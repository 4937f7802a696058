// The questions the program asks the console terminal at open, and their answers, picked
// out of the bytes the terminal sends: keys typed meanwhile may stand before, between
// and after the answers, and stay keys.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "model/clock.h"
#include "terminal/terminal.h"

namespace terminal {

// What is asked, in this order, and always last the primary device attributes (DA1,
// CSI c), which every terminal answers: its answer ends the wait, also on a terminal
// that answers none of the others.
struct Questions {
  bool cursorShape = false;       // DECRQSS for the cursor style (DCS $ q SP q ST)
  bool keyboardProtocol = false;  // the kitty keyboard protocol's flags (CSI ? u)
  bool foreground = false;        // the default foreground colour (OSC 10 ; ?)
};

std::string questionBytes(const Questions& questions);

struct TerminalAnswers {
  bool complete = false;          // the DA1 answer came: nothing more is to come
  std::string colour;             // as reported, "rgb:" and three groups of 1 to 4 hex
                                  // digits; empty when none came, or it was no such colour
  std::string cursorShape;        // the style's number, 0 to 6, as reported ("2"); empty
                                  // when none came, or what came was no such style
  bool keyboardProtocol = false;  // the terminal reported its keyboard protocol flags
  std::string typed;              // every other byte, in order: the keys typed meanwhile
};

// Sorts what the terminal sent so far. An answer that is not finished yet at the end of
// `received` counts as typed bytes; a finished answer that is not of the form above is
// dropped, so that no byte of it is ever sent back to the terminal.
TerminalAnswers sortAnswers(std::string_view received);

// How long the terminal may take to answer, from the questions on: long enough for a
// slow link, whose late answer would otherwise arrive later as typed keys.
inline constexpr auto kAnswerTimeLimit = std::chrono::milliseconds(1000);

// Asks the console terminal (in raw mode) and reads its answers (readAnswers).
TerminalAnswers askTerminal(Terminal& terminal, const Questions& questions, model::Clock& clock);

// Reads the answers to the questions asked at `asked` on `clock`, until the DA1 answer,
// kAnswerTimeLimit after `asked`, a signal or the terminal's end, whichever comes first;
// a signal stays pending for the program's own waits. Once the time is up nothing more
// is read: what comes later is left to the keyboard. The driven clock only looks.
TerminalAnswers readAnswers(Terminal& terminal, model::Clock& clock, model::ClockTime asked);

}  // namespace terminal
