// The device number of a terminal, found once for the console and for a terminal named
// as the frame file, so that both tell the same terminal apart the same way.
#pragma once

namespace terminal::tty {

// Whether `fd` is a terminal (isatty).
bool isTerminal(int fd);

// The device behind the terminal descriptor `fd`: for /dev/tty, which has a device
// number of its own, the terminal it stands for. False when the host gives none.
bool terminalDevice(int fd, unsigned long& device);

}  // namespace terminal::tty
