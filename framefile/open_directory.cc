/*
 * Wraps openat so that one owner at a time closes the descriptor, and a refused open carries its
 * errno in the same object.
 */
#include "framefile/open_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "framefile/interrupted.h"

namespace framefile {

// The source is left at -1, so its destructor closes nothing.
OpenDirectory::OpenDirectory(OpenDirectory&& other) noexcept
    : fd(std::exchange(other.fd, -1)), err(other.err) {}

OpenDirectory& OpenDirectory::operator=(OpenDirectory&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    fd = std::exchange(other.fd, -1);
    err = other.err;
  }
  return *this;
}

OpenDirectory::~OpenDirectory() {
  // AT_FDCWD is negative too, so the current directory never reaches close.
  if (fd >= 0) ::close(fd);
}

OpenDirectory currentDirectory() { return OpenDirectory(AT_FDCWD); }

bool isOpen(const OpenDirectory& directory) {
  return directory.fd >= 0 || directory.fd == AT_FDCWD;
}

OpenDirectory openDirectoryAt(int directory, const char* name) {
  OpenDirectory opened(retryWhileInterrupted(
      [&] { return ::openat(directory, name, O_PATH | O_DIRECTORY | O_CLOEXEC); }));
  // Read only on failure, when errno is meaningful; success leaves err 0.
  if (opened.fd < 0) opened.err = errno;
  return opened;
}

}  // namespace framefile
