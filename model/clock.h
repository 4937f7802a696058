// The console's one clock. The Esc quiet time, the pause before the report's key wait
// and every timed wait of the console take their time from it.
//
// Two forms. The real form reads the monotonic clock. The driven form, which headless
// consoles use, shows a time that moves only when a test advances it or when a wait
// reaches its deadline: such a wait never sleeps. It looks once whether its input is
// there, and otherwise moves the clock to its deadline at once; a wait without a
// deadline that finds nothing means that the test gave no more input. So a test runs
// every timed rule without sleeping and reads off how long each wait lasted.
#pragma once

#include <chrono>
#include <optional>

namespace model {

using ClockTime = std::chrono::steady_clock::time_point;
using ClockDuration = std::chrono::steady_clock::duration;

struct Clock {
  bool driven = false;
  ClockTime drivenNow{};  // the driven form's time, from its epoch
};

// A clock of the driven form, at its epoch.
constexpr Clock drivenClock() { return Clock{true, ClockTime{}}; }

ClockTime clockNow(const Clock& clock);

// Moves a driven clock on by `step` (tests); the real clock is left alone.
void advanceClock(Clock& clock, ClockDuration step);

// How long a wait may sleep, in milliseconds, before `deadline`: the real form the time
// left, rounded up so that it never wakes early, 0 once it has passed and -1 (no limit)
// with no deadline; the driven form always 0, since it only looks whether its input is
// there.
int sleepMilliseconds(const Clock& clock, std::optional<ClockTime> deadline);

// A wait of the driven form that found nothing reached its deadline: the clock shows it.
void reachDeadline(Clock& clock, ClockTime deadline);

}  // namespace model
