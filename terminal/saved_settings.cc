#include "terminal/saved_settings.h"

#include <cerrno>
#include <utility>

#include "terminal/terminal_signals.h"

namespace terminal::tty {

namespace {

// Handlers run without SA_RESTART, so a signal interrupts a wait for output to drain;
// the change is then made at once rather than waiting again, so that a terminal that
// never drains cannot hold up a stop or an end.
// The wait for output to drain is a blocking call outside the waits: it is made open
// to signals.
int setSettings(const SavedSettings& saved, const termios& settings) {
  const int changed = [&] {
    if (saved.apply() == Apply::now) return ::tcsetattr(saved.fd(), TCSANOW, &settings);
    const signals::OpenToSignals open;
    return ::tcsetattr(saved.fd(), TCSADRAIN, &settings);
  }();
  if (changed == 0) return 0;
  if (errno != EINTR) return -1;
  int result = 0;
  do {
    result = ::tcsetattr(saved.fd(), TCSANOW, &settings);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

SavedSettings::SavedSettings(SavedSettings&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), settings_(other.settings_), apply_(other.apply_) {}

SavedSettings& SavedSettings::operator=(SavedSettings&& other) noexcept {
  if (this != &other) {
    giveBack();
    fd_ = std::exchange(other.fd_, -1);
    settings_ = other.settings_;
    apply_ = other.apply_;
  }
  return *this;
}

SavedSettings::~SavedSettings() { giveBack(); }

SavedSettings SavedSettings::of(int fd, Apply apply) {
  SavedSettings saved;
  if (::tcgetattr(fd, &saved.settings_) != 0) return saved;
  saved.fd_ = fd;
  saved.apply_ = apply;
  return saved;
}

void SavedSettings::giveBack() {
  if (fd_ < 0) return;
  putBackForNow(*this);
  fd_ = -1;
}

bool enterRawMode(const SavedSettings& saved, Output output) {
  if (!saved.holds()) return false;
  const termios raw = rawSettings(saved.settings(), output);
  return setSettings(saved, raw) == 0;
}

void putBackForNow(const SavedSettings& saved) {
  if (!saved.holds()) return;
  setSettings(saved, saved.settings());
}

}  // namespace terminal::tty
