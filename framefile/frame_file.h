// The frame file: opening it once, and positional binary reads and writes at 1-based
// Long positions. Every failure is a numbered run-time error (ends::raiseRunTimeError); no
// copy of the file's bytes is held.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "framefile/access.h"
#include "framefile/file_name.h"
#include "framefile/open_directory.h"
#include "terminal/saved_settings.h"

namespace framefile {

struct FrameFile {
  int number = 0;        // file number, 0 while nothing is open
  int fd = -1;
  bool characterDevice = false;
  bool regularFile = false;  // regular files are positioned with pread/pwrite and synced
  bool blockDevice = false;  // so are block devices
  Access access = Access::readWrite;
  // Where the name led at the open: its directory, held open, and the entry in it. Each
  // write first checks that they still lead to this file.
  OpenDirectory directory;
  std::string entry;
  // A terminal named as the frame file: its settings before raw mode.
  terminal::tty::SavedSettings savedTerminalSettings;

  FrameFile() = default;
  FrameFile(const FrameFile&) = delete;
  FrameFile& operator=(const FrameFile&) = delete;
  ~FrameFile();
};

// Opens (or creates) the frame file by `name`, as given on the command line, and returns
// its file number (1). Raises kBadFileNameOrNumber (empty name), kBadFileName (bad
// name), kDeviceUnavailable (device prefix, drive, no current directory), kPathNotFound
// (missing directory), kFileNotFound, kTooManyFiles, kPermissionDenied,
// kPathFileAccessError (also for a FIFO or a socket, which have no positions),
// kOutOfMemory (no room to look the name up or open it) or a device error. A file that
// `file` already holds is closed first. A relative name starts in the host's current
// directory and is opened relative to it, so that it opens however deep that is.
// `name` holds the codes that the name rules check and count, and the spelling that is
// looked up and created on the host (a name typed in UTF-8 differs in the two). The
// program's console is the terminal with the device number `consoleDevice` (none: no
// console terminal); that terminal is refused as the frame file with kDeviceUnavailable,
// like a device name, before its settings are touched: typed values would be written
// into the screen, and raw mode would be taken from the keyboard. /dev/tty is refused as
// the terminal it stands for. A missing file is created and opened in one step; when
// something appears at its name before the create, the name is looked up again.
int openFrameFile(FrameFile& file, const TypedName& name,
                  std::optional<dev_t> consoleDevice,
                  std::source_location where = std::source_location::current());

// Reads `count` bytes at `position` (1-based) into `destination`; bytes past the end of
// the file read as zero. Raises kBadRecordNumber for a position below 1, before the file
// is touched, and for a transfer that runs past position 2147483647 (after it);
// kBadFileNameOrNumber for a file number that is not the open file's. A character device
// is read from where it stands.
void readAt(FrameFile& file, int fileNumber, std::int32_t position, void* destination, int count,
            std::source_location where = std::source_location::current());

// Writes `count` bytes of `source` at `position` (1-based), extending the file when the
// position lies past its end. On a regular file or a block device the bytes reach the
// device (fdatasync) before it returns; a sync that fails raises what its failure means
// (kDiskFull, kDeviceIoError, ...). The checks are those of readAt. A short write closes
// the file and raises kDiskFull (kDeviceIoError on a character device); the bytes taken
// stay in the file. Before anything is written, the name must still lead to the open
// file, through the directory the open went through: nothing is written, and
// kFileNotFound is raised, when it leads nowhere or the file has no name left (deleted);
// kPathFileAccessError when another file stands at the name (replaced by a rename).
// Another program may replace or delete an open file here, so an edit would otherwise
// land in a file that nobody can reach.
void writeAt(FrameFile& file, int fileNumber, std::int32_t position, const void* source,
             int count, std::source_location where = std::source_location::current());

// Closes the file (idempotent); a terminal named as the frame file gets its settings back.
void closeFrameFile(FrameFile& file);

}  // namespace framefile
