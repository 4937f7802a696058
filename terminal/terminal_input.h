// Reading the keyboard's bytes: from the console terminal, and from redirected standard
// input.
#pragma once

#include <cstdint>
#include <string>

#include "terminal/terminal.h"

namespace terminal {

// Appends what has been typed on the console terminal to `bytes` (typedAhead first),
// without waiting (nothing when nothing is waiting, or headless). False when the
// terminal is gone: its end of file, or EIO after a hangup.
bool readTyped(Terminal& terminal, std::string& bytes);

// The console terminal is gone (readTyped gave false): ends the program as a hangup
// does, so that the settings are restored and the process ends by SIGHUP.
[[noreturn]] void endAsHungUp();

// Drops what has been typed on the console terminal and not read yet (typedAhead too).
void discardTyped(Terminal& terminal);

// One byte of `fd` (redirected standard input), read alone so that whatever follows
// stays in the stream for the next reader. `again`: no byte this time (interrupted, or
// none there yet on a non-blocking descriptor); `end`: the end of the input, or an
// error that ends it.
enum class ByteRead { byte, again, end };
ByteRead readOneByte(int fd, std::uint8_t& byte);

}  // namespace terminal
