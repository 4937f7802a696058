// A terminal's settings as they were before the program changed them, and the duty to
// give them back. The console's terminal and a terminal named as the frame file both
// keep theirs in one of these and are put in raw mode from it.
#pragma once

#include <termios.h>

#include "terminal/raw_mode.h"

namespace terminal::tty {

// When settings change (raw mode, and the saved ones put back): at once (the console, so that a stop or an end never
// waits on output held up by flow control), or once what was written has gone out (a
// terminal named as the frame file, whose last bytes must reach the line untranslated).
enum class Apply { now, afterOutput };

// Move-only: the one holder puts the settings back when it ends or is assigned over; an
// empty or moved-from one puts back nothing.
class SavedSettings {
 public:
  SavedSettings() = default;
  SavedSettings(SavedSettings&& other) noexcept;
  SavedSettings& operator=(SavedSettings&& other) noexcept;
  SavedSettings(const SavedSettings&) = delete;
  SavedSettings& operator=(const SavedSettings&) = delete;
  ~SavedSettings();

  // The settings of terminal `fd` as they are now; empty, errno set, when they cannot be
  // read (`fd` is no terminal).
  static SavedSettings of(int fd, Apply apply);

  bool holds() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const termios& settings() const { return settings_; }
  Apply apply() const { return apply_; }

  // Puts the settings back and lets them go: nothing is put back later. Idempotent.
  void giveBack();

 private:
  int fd_ = -1;
  termios settings_{};
  Apply apply_ = Apply::now;
};

// Switches the saved terminal to raw mode (rawSettings of the saved settings). False,
// errno set, when the terminal refuses; nothing when `saved` is empty.
bool enterRawMode(const SavedSettings& saved, Output output);

// Puts the saved settings in force again and keeps them for a later end (a stop).
void putBackForNow(const SavedSettings& saved);

}  // namespace terminal::tty
