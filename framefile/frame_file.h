// The frame file: opening it once, and positional binary reads and writes at 1-based
// Long positions. Every failure is a numbered run-time error (ends::raiseRunTimeError); no
// copy of the file's bytes is held.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "terminal/saved_settings.h"

namespace framefile {

enum class Access { readWrite, writeOnly, readOnly };

struct FrameFile {
  int number = 0;        // file number, 0 while nothing is open
  int fd = -1;
  bool characterDevice = false;
  bool regularFile = false;  // regular files are positioned with pread/pwrite and synced
  Access access = Access::readWrite;
  // A terminal named as the frame file: its settings before raw mode.
  tty::SavedSettings savedTerminalSettings;

  FrameFile() = default;
  FrameFile(const FrameFile&) = delete;
  FrameFile& operator=(const FrameFile&) = delete;
  ~FrameFile();
};

// Opens (or creates) the frame file by `name`, as given on the command line, and returns
// its file number (1). Raises 52 (empty name), 64 (bad name), 68 (device prefix, drive,
// no current directory), 76 (missing directory), 53, 67, 70, 75 (also for a FIFO or a
// socket, which have no positions) or a device error. A file that `file` already holds
// is closed first. A relative name starts in the host's current directory.
int openFrameFile(FrameFile& file, std::string_view name,
                  std::source_location where = std::source_location::current());

// The same, for a program whose console is the terminal with the device number
// `consoleDevice` (none: no console terminal). That terminal is refused as the frame
// file with 68, like a device name, before its settings are touched: typed values would
// be written into the screen, and raw mode would be taken from the keyboard. /dev/tty
// is refused as the terminal it stands for.
int openFrameFile(FrameFile& file, std::string_view name, std::optional<unsigned long> consoleDevice,
                  std::source_location where = std::source_location::current());

// Reads `count` bytes at `position` (1-based) into `destination`; bytes past the end of
// the file read as zero. Raises 63 for a position below 1, before the file is touched,
// and for a transfer that runs past position 2147483647 (after it); 52 for a file number
// that is not the open file's. A character device is read from where it stands.
void readAt(FrameFile& file, int fileNumber, std::int32_t position, void* destination, int count,
            std::source_location where = std::source_location::current());

// Writes `count` bytes of `source` at `position` (1-based), extending the file when the
// position lies past its end, and makes them durable (fdatasync) before returning. The
// checks are those of readAt. A short write closes the file and raises 61 (57 on a
// character device); the bytes taken stay in the file.
void writeAt(FrameFile& file, int fileNumber, std::int32_t position, const void* source,
             int count, std::source_location where = std::source_location::current());

// Closes the file (idempotent); a terminal named as the frame file gets its settings back.
void closeFrameFile(FrameFile& file);

}  // namespace framefile
