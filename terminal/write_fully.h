// Writing to a terminal, a pipe or a device whatever its reader does: every byte, or a
// clear failure, and never a hang at an end.
#pragma once

#include <string_view>

namespace terminal {

// Writes all of `bytes` to `fd`, retrying after EINTR, partial writes and EAGAIN, and
// waiting for room in poll, where a stop is acted on (the terminals restored). Once an
// ending signal has arrived it waits no more: what `fd` cannot take at once is dropped
// and the result is false, and the next wait or key ends the program. False on an error
// too (EPIPE, EIO, a closed descriptor): the rest is dropped.
bool writeFully(int fd, std::string_view bytes);

// The same for the console terminal's descriptor: where it is non-blocking (the
// program's own open) the write is tried at once, and writeFully waits for room only
// when the terminal was full.
bool writeToTerminal(int fd, bool nonBlocking, std::string_view bytes);

}  // namespace terminal
