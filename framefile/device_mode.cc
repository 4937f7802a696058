#include "framefile/device_mode.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framefile/error_mapping.h"
#include "framefile/interrupted.h"
#include "terminal/raw_mode.h"
#include "terminal/terminal_device.h"

namespace framefile {

ends::RunTimeError enterRawMode(int fd, std::string& saved) {
  if (!isatty(fd)) return ends::kNoError;
  termios settings;
  if (tcgetattr(fd, &settings) != 0) return runTimeErrorFor(Operation::deviceMode, errno, true);
  std::string before(sizeof settings, '\0');
  std::memcpy(before.data(), &settings, sizeof settings);
  const termios raw = tty::rawSettings(settings, tty::Output::untranslated);
  // signals: a signal while the output drains interrupts the call (no SA_RESTART)
  if (retryWhileInterrupted([&] { return tcsetattr(fd, TCSADRAIN, &raw); }) != 0) {
    return runTimeErrorFor(Operation::deviceMode, errno, true);
  }
  saved = std::move(before);
  return ends::kNoError;
}

bool isTerminalDevice(int fd, unsigned long device) {
  unsigned long number = 0;
  return isatty(fd) && tty::terminalDevice(fd, number) && number == device;
}

void restoreDeviceMode(int fd, const std::string& saved) {
  if (saved.size() != sizeof(termios)) return;
  termios settings;
  std::memcpy(&settings, saved.data(), sizeof settings);
  retryWhileInterrupted([&] { return tcsetattr(fd, TCSADRAIN, &settings); });  // signals
}

}  // namespace framefile
