// How a refusal of the host (an errno value) becomes a run-time error number. This is
// the one place where errno values turn into error numbers.
#pragma once

#include "ends/run_time_error.h"

namespace framefile {

enum class Operation {
  open,      // the last open attempt, after every fallback (or a refusal with no fallback)
  create,    // creating the missing file (O_CREAT | O_EXCL)
  nameCheck,  // following the name to the file: a dangling link, or the check before a write
  deviceMode,  // putting a terminal named as the frame file into raw mode
  read,      // pread / read
  write,     // pwrite / write
  sync,      // fdatasync after a write
};

// The run-time error for `err` (an errno value) refused in `operation`; `characterDevice`
// tells whether the handle is a character device. Returns 0 where the refusal is no
// failure (kNoError): a sync that the file system does not offer (the write has already reached it).
ends::RunTimeError runTimeErrorFor(Operation operation, int err, bool characterDevice);

}  // namespace framefile
