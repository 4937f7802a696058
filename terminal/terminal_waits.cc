#include "terminal/terminal_waits.h"

#include <poll.h>

#include <chrono>
#include <csignal>

#include "ends/program_end.h"
#include "terminal/raw_mode.h"
#include "terminal/terminal_render.h"
#include "terminal/terminal_signals.h"
#include "terminal/terminal_size.h"

namespace terminal {

namespace {

struct PendingSignals {
  bool resized = false;
  bool resumed = false;
  int ending = 0;  // the first ending signal
};

// The signals other than the stops, which signals::stopIfAsked takes.
void takePendingSignals(PendingSignals& pending) {
  for (int signalNumber = signals::takePending(); signalNumber != 0;
       signalNumber = signals::takePending()) {
    if (signalNumber == SIGWINCH) {
      pending.resized = true;
    } else if (signalNumber == SIGCONT) {
      pending.resumed = true;
    } else if (pending.ending == 0) {
      pending.ending = signalNumber;
    }
  }
}

void redrawWhole(Terminal& terminal) {
  readSize(terminal);
  invalidateTerminal(terminal);
}

// Polls `fd` (if any) for `timeoutMs` (-1: no limit) until it is readable, acting on the
// signals that arrive meanwhile; 1 readable, 0 the time is up, -1 a signal was acted on
// (the caller works out the time left and polls again).
int pollReadable(Terminal& terminal, const model::ScreenState& screen, int fd, int timeoutMs) {
  const int ready = signals::pollOrSignal(fd, POLLIN, timeoutMs, signals::Wake::any);
  if (ready > 0 && fd >= 0 && fd == terminal.fd) terminal.inputDrained = false;
  if (ready >= 0) return ready > 0 && fd >= 0 ? 1 : 0;  // a poll error: the reader meets it
  actOnPendingSignals(terminal, screen);
  return -1;
}

}  // namespace

// Acts on the signals that arrived: a stop restores the terminals and stops (an ending
// signal that came with it wins); a resize or a continue redraws; an ending signal ends
// the program (after noting the new size, so the end's sync draws it whole).
void actOnPendingSignals(Terminal& terminal, const model::ScreenState& screen) {
  PendingSignals pending;
  while (signals::stopIfAsked()) {
  }
  takePendingSignals(pending);  // also the continue's own SIGCONT
  // A stop gave the modes back with the default look: the redraw sets them again.
  if (signals::takeModesGivenBack()) terminal.hold.modesSet = false;
  const bool redraw = pending.resized || pending.resumed;
  if (terminal.fd >= 0 && pending.resumed && terminal.hold.settings.holds()) {
    tty::enterRawMode(terminal.hold.settings, tty::Output::keep);
  }
  if (terminal.fd >= 0 && redraw) redrawWhole(terminal);
  if (pending.ending != 0) ends::endOnSignal(pending.ending);
  if (redraw) syncTerminal(terminal, screen);
}

void actOnSignalsBeforeAKey(Terminal& terminal, const model::ScreenState& screen, bool keysDecoded) {
  const bool bytesAhead =
      !terminal.typedAhead.empty() || !terminal.inputDrained || !terminal.hold.nonBlocking;
  if (keysDecoded || bytesAhead) signals::deliverPending();
  actOnPendingSignals(terminal, screen);
}

namespace {

// A wait at least this long is a pause in the keys (a person presses a key again), and
// the next beep sounds. A paste that the terminal hands over piece by piece leaves far
// shorter gaps, so its refused runs keep to the one BEL.
constexpr auto kPauseBeforeNewBell = std::chrono::milliseconds(50);

bool pollUntilDeadline(Terminal& terminal, const model::ScreenState& screen, model::Clock& clock, int fd,
                       std::optional<model::ClockTime> deadline) {
  for (;;) {
    const int timeout = model::sleepMilliseconds(clock, deadline);
    if (fd < 0 && timeout < 0) return false;  // nothing to wait for
    const int ready = pollReadable(terminal, screen, fd, timeout);
    if (ready > 0) return true;
    if (ready == 0) {
      if (deadline) model::reachDeadline(clock, *deadline);
      return false;
    }
  }
}

}  // namespace

bool waitReadable(Terminal& terminal, const model::ScreenState& screen, model::Clock& clock, int fd,
                  std::optional<model::ClockTime> deadline) {
  const model::ClockTime start = model::clockNow(clock);
  const bool readable = pollUntilDeadline(terminal, screen, clock, fd, deadline);
  if (model::clockNow(clock) - start >= kPauseBeforeNewBell) terminal.bellSounded = false;
  return readable;
}

bool waitForBytes(Terminal& terminal, const model::ScreenState& screen, int fd) {
  if (fd < 0) return false;
  terminal.bellSounded = false;  // a beep after a wait is a new one
  int ready = -1;
  while (ready < 0) ready = pollReadable(terminal, screen, fd, -1);
  return ready > 0;
}

void sleepHandlingSignals(Terminal& terminal, const model::ScreenState& screen, model::Clock& clock,
                          model::ClockTime deadline) {
  waitReadable(terminal, screen, clock, -1, deadline);
}

}  // namespace terminal
