#include "console/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <vector>

#include "console/terminal.h"
#include "ends/program_end.h"

namespace console {

namespace {

using Clock = std::chrono::steady_clock;

// A lone ESC, or the start of a sequence, is taken as typed when nothing follows within
// this quiet time (a terminal sends a whole sequence in one go).
constexpr auto kEscapeQuiet = std::chrono::milliseconds(50);

bool isHeadless(const Console& console) { return console.terminal.fd < 0; }

void decode(KeyboardState& keyboard, std::string_view bytes, bool flushing) {
  std::vector<KeyEvent> keys;
  if (flushing) {
    flushPending(keyboard.decoder, keys);
  } else {
    feedBytes(keyboard.decoder, bytes, keys);
  }
  keyboard.waiting.insert(keyboard.waiting.end(), keys.begin(), keys.end());
}

bool terminalHasBytes(int fd) {
  pollfd entry{fd, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, 0);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return false;
  }
}

// Reads what the terminal has, without blocking, and decodes it. A terminal that is gone
// (end of file, EIO after a hangup) ends the program as a hangup does, so the settings
// are restored and the process ends by SIGHUP.
void readTerminalBytes(Console& console) {
  KeyboardState& keyboard = console.keyboard;
  const int fd = console.terminal.fd;
  if (!terminalHasBytes(fd)) return;
  char buffer[256];
  ssize_t count;
  do {
    count = ::read(fd, buffer, sizeof buffer);
  } while (count < 0 && errno == EINTR);
  if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (count <= 0) ends::endOnSignal(SIGHUP);
  keyboard.lastBytesAt = Clock::now();
  decode(keyboard, std::string_view(buffer, static_cast<std::size_t>(count)), false);
}

// Time left before pending bytes count as typed; zero or less when it has passed.
Clock::duration quietTimeLeft(const KeyboardState& keyboard) {
  return keyboard.lastBytesAt + kEscapeQuiet - Clock::now();
}

// Pending bytes after the quiet time: a lone ESC is the Esc key, the rest is decoded as
// far as it goes.
void flushIfQuiet(KeyboardState& keyboard) {
  if (hasPending(keyboard.decoder) && quietTimeLeft(keyboard) <= Clock::duration::zero()) {
    decode(keyboard, {}, true);
  }
}

KeyEvent takeWaiting(KeyboardState& keyboard) {
  const KeyEvent key = keyboard.waiting.front();
  keyboard.waiting.pop_front();
  return key;
}

int timeoutMs(Clock::duration left) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms < 1 ? 1 : static_cast<int>(ms);
}

}  // namespace

bool keyWaiting(Console& console) {
  KeyboardState& keyboard = console.keyboard;
  if (isHeadless(console)) return !keyboard.script.empty();
  if (!keyboard.waiting.empty()) return true;
  readTerminalBytes(console);
  flushIfQuiet(keyboard);
  return !keyboard.waiting.empty();
}

KeyEvent nextKey(Console& console) {
  KeyboardState& keyboard = console.keyboard;
  if (isHeadless(console)) {
    if (keyboard.script.empty()) throw KeyScriptExhausted{};
    const KeyEvent key = keyboard.script.front();
    keyboard.script.pop_front();
    return key;
  }
  syncConsole(console);
  for (;;) {
    if (keyWaiting(console)) return takeWaiting(keyboard);
    // Sleep until bytes arrive; with bytes pending, only until the quiet time is over.
    const int timeout =
        hasPending(keyboard.decoder) ? timeoutMs(quietTimeLeft(keyboard)) : -1;
    waitReadable(console.terminal, console.screen, console.terminal.fd, timeout);
  }
}

std::optional<std::uint8_t> readInputByte(Console& console) {
  flushOutput(console);
  const int fd = console.keyboard.inputFd;
  // Input that is there already is read at once; before a real wait the screen is
  // brought up to date, as before any wait for a key.
  bool readable = waitReadable(console.terminal, console.screen, fd, 0);
  if (!readable) syncConsole(console);
  for (;;) {
    if (!readable && !waitReadable(console.terminal, console.screen, fd, -1)) continue;
    unsigned char byte = 0;
    // One byte per read, so whatever follows stays in the stream for the next reader.
    const ssize_t count = ::read(fd, &byte, 1);
    if (count == 1) return byte;
    if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      readable = false;
      continue;
    }
    return std::nullopt;  // the end of the input, or an error that ends it
  }
}

// Headless, the script stands for keys that are typed later, so nothing is dropped.
void discardTypeAhead(Console& console) {
  if (isHeadless(console)) return;
  KeyboardState& keyboard = console.keyboard;
  keyboard.waiting.clear();
  keyboard.decoder = KeyDecoder{};
  ::tcflush(console.terminal.fd, TCIFLUSH);
}

}  // namespace console
