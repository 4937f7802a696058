/*
 * Switches a terminal to raw mode by capturing its settings in a local and handing them to the
 * caller only on success.
 */
#include "framefile/device_mode.h"

#include <cerrno>
#include <utility>

#include "framefile/error_mapping.h"
#include "terminal/raw_mode.h"
#include "terminal/terminal_device.h"

namespace framefile {

ends::RunTimeError enterRawMode(int fd, terminal::tty::SavedSettings& saved) {
  if (!terminal::tty::isTerminal(fd)) return ends::kNoError;
  terminal::tty::SavedSettings before = terminal::tty::SavedSettings::of(fd, terminal::tty::Apply::afterOutput);
  if (!before.holds()) return runTimeErrorFor(Operation::deviceMode, errno, true);
  if (!terminal::tty::enterRawMode(before, terminal::tty::Output::untranslated)) {
    // Copied first, since giveBack may change errno; runTimeErrorFor gives 57 for any errno in
    // deviceMode.
    const int error = errno;
    before.giveBack();  // a refused change may still have taken in part
    return runTimeErrorFor(Operation::deviceMode, error, true);
  }
  saved = std::move(before);
  return ends::kNoError;
}

void restoreDeviceMode(terminal::tty::SavedSettings& saved) { saved.giveBack(); }

bool isTerminalDevice(int fd, dev_t device) {
  dev_t number = 0;
  // `number` is compared only once terminalDevice succeeds, so a failed query gives false even
  // when `device` is 0.
  return terminal::tty::isTerminal(fd) && terminal::tty::terminalDevice(fd, number) && number == device;
}

}  // namespace framefile
