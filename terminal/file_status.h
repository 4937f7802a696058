// The status of an open descriptor, as fstat gives it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

namespace terminal {

// fstat by fstatat with an empty name of the program's own: the C library's fstat passes
// an empty name from the library's read-only data, whose page nothing else of the
// program reads, so asking this way keeps that page out of the process's memory. False
// with errno set where the descriptor has no status.
inline bool statusOf(int fd, struct stat& status) {
  return ::fstatat(fd, "", &status, AT_EMPTY_PATH) == 0;
}

}  // namespace terminal
