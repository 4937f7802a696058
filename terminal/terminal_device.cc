#include "terminal/terminal_device.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace terminal::tty {

bool terminalDevice(int fd, unsigned long& device) {
#ifdef TIOCGDEV
  // The kernel names the terminal behind /dev/tty.
  unsigned int number = 0;
  if (::ioctl(fd, TIOCGDEV, &number) == 0) {
    device = number;
    return true;
  }
#endif
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  device = status.st_rdev;
  return true;
}

bool isTerminal(int fd) { return ::isatty(fd) != 0; }

}  // namespace terminal::tty
