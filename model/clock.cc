/*
 * Each function branches on the driven flag, so callers run the same code in real and in driven
 * time.
 */
#include "model/clock.h"

#include <algorithm>

namespace model {

ClockTime clockNow(const Clock& clock) {
  return clock.driven ? clock.drivenNow : std::chrono::steady_clock::now();
}

void advanceClock(Clock& clock, ClockDuration step) {
  if (clock.driven) clock.drivenNow += step;
}

int sleepMilliseconds(const Clock& clock, std::optional<ClockTime> deadline) {
  if (clock.driven) return 0;
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - clockNow(clock));
  // A passed deadline leaves a negative count, which could read as -1, no limit, so it becomes 0.
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void reachDeadline(Clock& clock, ClockTime deadline) {
  // A deadline already passed must not turn the time back.
  if (clock.driven) clock.drivenNow = std::max(clock.drivenNow, deadline);
}

}  // namespace model
