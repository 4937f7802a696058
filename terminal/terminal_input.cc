#include "terminal/terminal_input.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include "ends/program_end.h"

namespace terminal {

namespace {

// The zero timeout makes this a check that never waits. A hangup also counts as ready, so that the
// read after it finds the end.
bool hasBytes(int fd) {
  pollfd entry{fd, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, 0);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return false;
  }
}

}  // namespace

// A non-blocking terminal is read at once (nothing there reads as EAGAIN), and not at
// all while the last read took every byte and no wait has seen more since; any other
// is asked first, so that its read cannot block.
bool readTyped(Terminal& terminal, std::string& bytes) {
  bytes += std::exchange(terminal.typedAhead, {});
  if (terminal.fd < 0) return true;
  if (terminal.hold.nonBlocking ? terminal.inputDrained : !hasBytes(terminal.fd)) return true;
  char buffer[256];
  ssize_t count;
  do {
    count = ::read(terminal.fd, buffer, sizeof buffer);
  } while (count < 0 && errno == EINTR);
  if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    terminal.inputDrained = true;
    return true;
  }
  if (count <= 0) return false;
  bytes.append(buffer, static_cast<std::size_t>(count));
  terminal.inputDrained = static_cast<std::size_t>(count) < sizeof buffer;
  return true;
}

void endAsHungUp() { ends::endOnSignal(SIGHUP); }

void discardTyped(Terminal& terminal) {
  terminal.typedAhead.clear();
  terminal.inputDrained = false;
  if (terminal.fd >= 0) ::tcflush(terminal.fd, TCIFLUSH);
}

// An interrupted read is reported as `again`, not retried here, so the caller gets control back
// after a signal.
ByteRead readOneByte(int fd, std::uint8_t& byte) {
  const ssize_t count = ::read(fd, &byte, 1);
  if (count == 1) return ByteRead::byte;
  if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
    return ByteRead::again;
  }
  return ByteRead::end;
}

}  // namespace terminal
