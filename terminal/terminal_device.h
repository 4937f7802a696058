// The device number of a terminal, found once for the console and for a terminal named
// as the frame file, so that both tell the same terminal apart the same way.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>

namespace terminal::tty {

// Whether `fd` is a terminal (isatty).
bool isTerminal(int fd);

// The device behind the terminal descriptor `fd`: for /dev/tty, which has a device
// number of its own, the terminal it stands for. False when the host gives none.
bool terminalDevice(int fd, dev_t& device);

// The same without asking the kernel by TIOCGDEV, which some kernels, sandboxes and
// emulators (qemu-user) lack: /dev/tty stands for the controlling terminal, whose
// number the process's status gives. terminalDevice falls back to it.
bool terminalDeviceFromStatus(int fd, dev_t& device);

// The controlling terminal named in the text of /proc/<pid>/stat (its field tty_nr);
// none when the text gives none (0) or does not read as such a line.
std::optional<dev_t> controllingTerminalInStat(std::string_view statLine);

}  // namespace terminal::tty
