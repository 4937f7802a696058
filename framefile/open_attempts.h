// Opening the frame file's host path: read and write first, creating a missing file,
// and falling back to writing only and then reading only when access is refused.
#pragma once

#include <string>

#include "ends/run_time_error.h"
#include "framefile/access.h"

namespace framefile {

struct OpenedHandle {
  ends::RunTimeError errorNumber = ends::kNoError;  // when not open: the run-time error
  int fd = -1;
  Access access = Access::readWrite;
  bool characterDevice = false;
  bool regularFile = false;
  bool blockDevice = false;
  // Not open: the file was missing at the lookup, and something appeared at its name
  // before it could be created. The name is to be looked up again.
  bool appeared = false;
};

// Opens the frame file with the first access the host grants. Every answer of the host, the
// fallbacks' included, is treated by the same rules: a missing file is created
// exclusively (empty, mode 0666 before the umask, read-write) and that descriptor is the
// handle; refused access falls back from read-write to write-only to read-only. A
// dangling symbolic link at the name is kFileNotFound: nothing is created through it. Never truncates; the handle is close-on-exec
// and never becomes a controlling terminal. A directory opened for reading is refused
// (kPathFileAccessError): reading it would fail. So are a FIFO and a socket, which have no positions
// to read at; they are refused before they are opened.
// `entry` is opened in the open `directory` (AT_FDCWD: the current directory).
OpenedHandle openWithFallbacks(int directory, const std::string& entry);

}  // namespace framefile
