#include "terminal/write_fully.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "terminal/file_status.h"
#include "terminal/terminal_signals.h"

namespace terminal {

// Each write waits for room first, acting on stops meanwhile; once an ending signal has
// arrived, what finds no room at once is dropped, so that a full pipe or a terminal
// nobody reads cannot hold the end up.
namespace {

// A blocking descriptor may take part of the bytes and then block (a pipe with less room
// than the write), so the write is made open to signals; a non-blocking one never waits.
ssize_t writeOnce(int fd, bool nonBlocking, std::string_view bytes) {
  if (nonBlocking) return ::write(fd, bytes.data(), bytes.size());
  const signals::OpenToSignals open;
  return ::write(fd, bytes.data(), bytes.size());
}

bool writeAfterRoom(int fd, bool nonBlocking, std::string_view bytes) {
  while (!bytes.empty()) {
    if (!signals::waitForRoom(fd)) return false;
    const ssize_t written = writeOnce(fd, nonBlocking, bytes);
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      continue;
    } else {
      return false;  // EPIPE, EIO after a hangup, a closed descriptor: the bytes are lost
    }
  }
  return true;
}

}  // namespace

bool writeFully(int fd, std::string_view bytes) { return writeAfterRoom(fd, false, bytes); }

// A non-blocking terminal takes the bytes at once unless it is full; only then does the
// write wait for room, where signals are acted on.
bool writeToTerminal(int fd, bool nonBlocking, std::string_view bytes) {
  if (nonBlocking && !bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) bytes.remove_prefix(static_cast<std::size_t>(written));
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
  }
  return bytes.empty() || writeAfterRoom(fd, nonBlocking, bytes);
}

// Linux's memory devices (major 1: /dev/null, /dev/zero, /dev/full) take or refuse every
// write at once too.
bool writesNeverWait(int fd) {
  constexpr unsigned kMemoryDevices = 1;
  struct stat status {};
  if (!statusOf(fd, status)) return false;
  return S_ISREG(status.st_mode) || (S_ISCHR(status.st_mode) && major(status.st_rdev) == kMemoryDevices);
}

bool writeToFile(int fd, std::string_view bytes) { return signals::writeEveryByte(fd, bytes); }

}  // namespace terminal
