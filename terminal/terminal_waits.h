// The waits of the console: every one sleeps in poll, on the keyboard and the signals,
// and takes its time from the one clock (model/clock.h), so that tests drive it; every
// one acts on the signals that arrive meanwhile.
#pragma once

#include <optional>

#include "model/clock.h"
#include "model/screen_state.h"
#include "terminal/terminal.h"

namespace terminal {

// Acts on the signals that have arrived, without waiting: resize and continue signals
// redraw the screen (a continue puts the terminal in raw mode again); SIGTSTP, and
// SIGTTIN and SIGTTOU sent from outside, restore the terminal as at an end (and a
// terminal named as the frame file) and stop the process until it is continued; every
// signal that ends a process by default (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1 and
// the rest) ends the program through endOnSignal. The key loop calls it before it hands
// out each key, so that no key typed ahead is handled after an ending signal.
void actOnPendingSignals(Terminal& terminal, const model::ScreenState& screen);

// The same, before the key loop hands out a key. Outside the waits the signals are
// blocked, so where a key may be there without a wait (`keysDecoded`, typed ahead, or
// bytes that the last read left) those that came since the last wait are let in first.
void actOnSignalsBeforeAKey(Terminal& terminal, const model::ScreenState& screen, bool keysDecoded);

// Waits until `fd` is readable or `deadline` has come on `clock` (none: no limit),
// sleeping in poll as long as the clock says (model::sleepMilliseconds: on the driven
// clock it only looks), and acts on the signals that arrive meanwhile
// (actOnPendingSignals); one that arrived just before the wait is acted on as well.
// Returns true when readable (end of file and hangup count as readable), false when the
// time is up: a driven clock then shows the deadline. Works on any descriptor, also when
// the terminal is headless; a negative `fd` with no limit returns false at once rather
// than sleep for ever.
bool waitReadable(Terminal& terminal, const model::ScreenState& screen, model::Clock& clock, int fd,
                  std::optional<model::ClockTime> deadline);

// Waits until `fd` is readable however long that takes, whatever the clock: a stream's
// next byte, which no time limit ends. Signals are acted on as waitReadable does. False
// at once for a negative `fd`.
bool waitForBytes(Terminal& terminal, const model::ScreenState& screen, int fd);

// Sleeps until `deadline` on `clock`, handling the signals that arrive meanwhile as
// waitReadable does (an ending signal ends the sleep and the program). A driven clock
// is moved to the deadline at once.
void sleepHandlingSignals(Terminal& terminal, const model::ScreenState& screen, model::Clock& clock,
                          model::ClockTime deadline);

}  // namespace terminal
