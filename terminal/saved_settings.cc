#include "terminal/saved_settings.h"

#include <utility>

namespace tty {

namespace {

int actionOf(Apply apply) { return apply == Apply::now ? TCSANOW : TCSADRAIN; }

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
  return ::tcsetattr(saved.fd(), actionOf(saved.apply()), &raw) == 0;
}

void putBackForNow(const SavedSettings& saved) {
  if (!saved.holds()) return;
  ::tcsetattr(saved.fd(), actionOf(saved.apply()), &saved.settings());
}

}  // namespace tty
