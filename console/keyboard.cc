#include "console/keyboard.h"

#include <csignal>
#include <chrono>
#include <vector>

#include "terminal/terminal.h"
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

// Reads what the terminal has, without blocking, and decodes it. A terminal that is gone
// (end of file, EIO after a hangup) ends the program as a hangup does, so the settings
// are restored and the process ends by SIGHUP.
void readTerminalBytes(Console& console) {
  KeyboardState& keyboard = console.keyboard;
  std::string bytes;
  if (!readTyped(console.terminal, bytes)) ends::endOnSignal(SIGHUP);
  if (bytes.empty()) return;
  keyboard.lastBytesAt = Clock::now();
  decode(keyboard, bytes, false);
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
    // signals: no key typed ahead is handed out after an ending signal or a stop arrived
    actOnPendingSignals(console.terminal, console.screen);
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
    std::uint8_t byte = 0;
    const ByteRead read = readOneByte(fd, byte);
    if (read == ByteRead::byte) return byte;
    if (read == ByteRead::end) return std::nullopt;
    readable = false;
  }
}

// Headless, the script stands for keys that are typed later, so nothing is dropped.
void discardTypeAhead(Console& console) {
  if (isHeadless(console)) return;
  KeyboardState& keyboard = console.keyboard;
  keyboard.waiting.clear();
  keyboard.decoder = KeyDecoder{};
  discardTyped(console.terminal);
}

}  // namespace console
