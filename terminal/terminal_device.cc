#include "terminal/terminal_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "terminal/file_status.h"

namespace terminal::tty {

namespace {

// /dev/tty's own device number, which stands for whichever terminal controls the process.
const dev_t kControllingTerminal = makedev(5, 0);

// The text of the process's stat file. Read through the process's folder rather than by
// the name /proc/self/stat: qemu-user answers that name with a text of its own, in which
// every field it does not emulate, tty_nr among them, reads 0.
std::string ownStatLine() {
  std::string text;
  const int folder = ::open("/proc/self", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return text;
  const int fd = ::openat(folder, "stat", O_RDONLY | O_CLOEXEC);
  ::close(folder);
  if (fd < 0) return text;
  char buffer[1024];
  ssize_t got = 0;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return text;
}

// A device number as the kernel encodes it for TIOCGDEV and tty_nr: the major number in
// bits 8 to 19, the minor in bits 0 to 7 and 20 to 31.
dev_t fromKernelEncoding(std::uint32_t encoded) {
  const unsigned int major = (encoded >> 8) & 0xFFFu;
  const unsigned int minor = (encoded & 0xFFu) | ((encoded >> 12) & 0xFFF00u);
  return makedev(major, minor);
}

}  // namespace

std::optional<dev_t> controllingTerminalInStat(std::string_view statLine) {
  // "pid (comm) state ppid pgrp session tty_nr ...": the command name may hold blanks
  // and parentheses, so the fields are counted from its last ")".
  const std::size_t close = statLine.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view rest = statLine.substr(close + 1);
  std::int64_t number = 0;
  for (int field = 3; field <= 7; ++field) {
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    if (field == 7) {
      // A decimal number that fits 32 bits; a sign or any other character is no such field.
      for (const char digit : rest.substr(0, end)) {
        if (digit < '0' || digit > '9' || number > UINT32_MAX / 10) return std::nullopt;
        number = number * 10 + (digit - '0');
      }
    }
    rest.remove_prefix(end);
  }
  if (number <= 0 || number > UINT32_MAX) return std::nullopt;
  return fromKernelEncoding(static_cast<std::uint32_t>(number));
}

bool terminalDeviceFromStatus(int fd, dev_t& device) {
  struct stat status {};
  if (!statusOf(fd, status)) return false;
  if (status.st_rdev != kControllingTerminal) {
    device = status.st_rdev;
    return true;
  }
  const std::optional<dev_t> controlling = controllingTerminalInStat(ownStatLine());
  if (!controlling) return false;
  device = *controlling;
  return true;
}

bool terminalDevice(int fd, dev_t& device) {
#ifdef TIOCGDEV
  // The kernel names the terminal behind /dev/tty.
  unsigned int number = 0;
  if (::ioctl(fd, TIOCGDEV, &number) == 0) {
    device = fromKernelEncoding(number);
    return true;
  }
#endif
  return terminalDeviceFromStatus(fd, device);
}

bool isTerminal(int fd) { return ::isatty(fd) != 0; }

}  // namespace terminal::tty
