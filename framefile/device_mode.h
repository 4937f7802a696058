// A terminal named as the frame file is switched to raw mode, so that its bytes pass
// untranslated, and gets its settings back when the file is closed. The console's own
// terminal is told apart by its device number.
#pragma once

#include <sys/types.h>

#include "ends/run_time_error.h"
#include "terminal/saved_settings.h"

namespace framefile {

// Switches the terminal `fd` to raw mode and keeps its settings before that in `saved`,
// which puts them back when it ends (or at restoreDeviceMode). Other character devices
// pass untranslated already and are left alone. Returns kNoError, or the run-time error
// when the terminal refuses (57).
ends::RunTimeError enterRawMode(int fd, terminal::tty::SavedSettings& saved);

// Gives the terminal its settings kept in `saved` back, before its descriptor is closed
// (nothing when `saved` holds none).
void restoreDeviceMode(terminal::tty::SavedSettings& saved);

// True when `fd` is the terminal whose device number is `device`. /dev/tty counts as
// the terminal it stands for, so it is that terminal too when it is the controlling one.
bool isTerminalDevice(int fd, dev_t device);

}  // namespace framefile
