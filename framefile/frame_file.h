// The frame file: opening it once, and positional binary reads and writes at 1-based
// Long positions. Every failure is a numbered run-time error (raiseRunTimeError); no
// copy of the file's bytes is held.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace framefile {

enum class Access { readWrite, writeOnly, readOnly };

struct FrameFile {
  int number = 0;        // file number, 0 while nothing is open
  int fd = -1;
  bool characterDevice = false;
  Access access = Access::readWrite;
  std::string hostPath;  // the path that was opened
  std::string savedTerminalSettings;  // a terminal named as the frame file: its settings before raw mode

  FrameFile() = default;
  FrameFile(const FrameFile&) = delete;
  FrameFile& operator=(const FrameFile&) = delete;
  ~FrameFile();
};

// Opens (or creates) the frame file by `name`, as given on the command line, and returns
// its file number (1). Raises 52, 53, 57, 64, 67, 68, 70, 75 or 76 on failure.
int openFrameFile(FrameFile& file, std::string_view name,
                  std::source_location where = std::source_location::current());

// Reads `count` bytes at `position` (1-based) into `destination`; bytes past the end of
// the file read as zero. Raises 63 for a position below 1, before the file is touched.
void readAt(FrameFile& file, int fileNumber, std::int32_t position, void* destination, int count,
            std::source_location where = std::source_location::current());

// Writes `count` bytes of `source` at `position` (1-based), extending the file when the
// position lies past its end, and makes them durable (fdatasync) before returning.
void writeAt(FrameFile& file, int fileNumber, std::int32_t position, const void* source,
             int count, std::source_location where = std::source_location::current());

// Closes the file (idempotent); a terminal named as the frame file gets its settings back.
void closeFrameFile(FrameFile& file);

}  // namespace framefile
