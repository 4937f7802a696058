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

// Whether `fd` is a regular file or the null device, which take every write at once (or
// fail it): there is no reader to wait for, so their writes need neither a wait for room
// nor signals let in.
bool writesNeverWait(int fd);

// Writes all of `bytes` to such a file, retrying after EINTR and partial writes; false on
// an error (ENOSPC, EFBIG, EIO): the rest is dropped. Signals are acted on at the next
// wait or key, as after any write.
bool writeToFile(int fd, std::string_view bytes);

}  // namespace terminal
