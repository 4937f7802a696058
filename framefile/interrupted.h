// A system call made again for as long as a signal interrupts it (EINTR), so that an
// outside signal never turns into a failed open, transfer or sync.
#pragma once

#include <cerrno>

namespace framefile {

// `call` returns a negative value on failure, with errno set.
template <typename Call>
auto retryWhileInterrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace framefile
