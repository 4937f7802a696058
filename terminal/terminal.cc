// The console terminal's hold: what its end gives back, once.
#include "terminal/terminal.h"

#include <unistd.h>

#include <utility>

#include "terminal/terminal_signals.h"
#include "terminal/write_fully.h"

namespace terminal {

std::string lookGivenBack(const DeviceHold& hold) {
  // On st with no shape reported, leave is ESC[?1l ESC[2 q, so the result is ESC[?1l ESC[2 q
  // ESC[0m ESC[?25h.
  return hold.modeBytes.leave + std::string(kDefaultLook);
}

std::string takeLookToGiveBack(DeviceHold& hold) {
  if (!hold.modesSet) return {};
  // Cleared here, so a release after a stop gets an empty string unless the modes were set again.
  hold.modesSet = false;
  return lookGivenBack(hold);
}

// The source keeps fd -1 and false flags, so its destructor writes, closes and removes nothing;
// its leftover modes do no harm.
DeviceHold::DeviceHold(DeviceHold&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      ownsFd(std::exchange(other.ownsFd, false)),
      settings(std::move(other.settings)),
      modes(other.modes),
      modeBytes(std::move(other.modeBytes)),
      modesSet(std::exchange(other.modesSet, false)),
      handlersInstalled(std::exchange(other.handlersInstalled, false)),
      handlersDieWithProcess(std::exchange(other.handlersDieWithProcess, false)),
      nonBlocking(std::exchange(other.nonBlocking, false)) {}

DeviceHold& DeviceHold::operator=(DeviceHold&& other) noexcept {
  if (this != &other) {
    // Must precede the assignments: overwriting fd first would lose the old descriptor unrestored.
    // Without the self test, this would empty the very hold being kept.
    releaseDevice(*this);
    fd = std::exchange(other.fd, -1);
    ownsFd = std::exchange(other.ownsFd, false);
    settings = std::move(other.settings);
    modes = other.modes;
    modeBytes = std::move(other.modeBytes);
    modesSet = std::exchange(other.modesSet, false);
    handlersInstalled = std::exchange(other.handlersInstalled, false);
    handlersDieWithProcess = std::exchange(other.handlersDieWithProcess, false);
    nonBlocking = std::exchange(other.nonBlocking, false);
  }
  return *this;
}

DeviceHold::~DeviceHold() { releaseDevice(*this); }

void releaseDevice(DeviceHold& hold) {
  if (hold.fd >= 0) {
    // The result is ignored, so a failed write still lets the settings and descriptor go back.
    writeToTerminal(hold.fd, hold.nonBlocking, takeLookToGiveBack(hold));
    hold.settings.giveBack();
    if (hold.ownsFd) ::close(hold.fd);
    // Makes a repeated call, such as the destructor's after an explicit release, skip this block.
    hold.fd = -1;
    hold.ownsFd = false;
  }
  // Outside the fd test, so handlers are handled even for a hold without a device.
  if (hold.handlersInstalled) {
    signals::clearCrashRestore();
    if (!hold.handlersDieWithProcess) signals::remove();
    hold.handlersInstalled = false;
  }
}

}  // namespace terminal
