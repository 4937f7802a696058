#include "console/keyboard.h"

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "ends/program_end.h"
#include "terminal/terminal.h"

namespace console {

namespace {

// --- The terminal's keys ---------------------------------------------------------------

void decode(KeyboardState& keyboard, std::string_view bytes, bool flushing) {
  std::vector<KeyEvent> keys;
  if (flushing) {
    flushPending(keyboard.decoder, keys);
  } else {
    feedBytes(keyboard.decoder, bytes, keys);
  }
  keyboard.waiting.insert(keyboard.waiting.end(), keys.begin(), keys.end());
}

// Reads what the terminal has, without blocking, and decodes it; true when bytes came.
// A terminal that is gone (end of file, EIO after a hangup) ends the program as a hangup
// does, so the settings are restored and the process ends by SIGHUP.
bool readTerminalBytes(Console& console) {
  KeyboardState& keyboard = console.keyboard;
  std::string bytes;
  if (!readTyped(console.terminal, bytes)) ends::endOnSignal(SIGHUP);
  if (bytes.empty()) return false;
  keyboard.lastBytesAt = clockNow(console.clock);
  decode(keyboard, bytes, false);
  return true;
}

// When pending bytes count as typed; none while nothing is pending.
std::optional<ClockTime> quietDeadline(const KeyboardState& keyboard) {
  if (!hasPending(keyboard.decoder)) return std::nullopt;
  return keyboard.lastBytesAt + kEscapeQuietTime;
}

// Reads and decodes what was typed; pending bytes after the quiet time are decoded as
// far as they go (a lone ESC is the Esc key).
void takeInTyped(Console& console, bool& bytesCame) {
  bytesCame = readTerminalBytes(console) || bytesCame;
  const std::optional<ClockTime> quietAt = quietDeadline(console.keyboard);
  if (quietAt && clockNow(console.clock) >= *quietAt) decode(console.keyboard, {}, true);
}

bool terminalKeyWaiting(Console& console) {
  if (!console.keyboard.waiting.empty()) return true;
  bool bytesCame = false;
  takeInTyped(console, bytesCame);
  return !console.keyboard.waiting.empty();
}

// Sleeps until the terminal has bytes or the pending bytes' quiet time is over. Only a
// wait on the driven clock ends with neither: a test terminal on which nothing more
// was typed.
void awaitTerminal(Console& console) {
  const std::optional<ClockTime> quietAt = quietDeadline(console.keyboard);
  const int sleep = sleepMilliseconds(console.clock, quietAt);
  if (waitReadable(console.terminal, console.screen, console.terminal.fd, sleep)) return;
  if (!quietAt) throw KeyScriptExhausted{};
  reachDeadline(console.clock, *quietAt);
}

KeyEvent takeWaiting(KeyboardState& keyboard) {
  const KeyEvent key = keyboard.waiting.front();
  keyboard.waiting.pop_front();
  return key;
}

TakenKey takeFromTerminal(Console& console, Waiting waiting) {
  // No key typed ahead is handed out after an ending signal or a stop arrived.
  actOnPendingSignals(console.terminal, console.screen);
  if (waiting == Waiting::no && !terminalKeyWaiting(console)) return {};
  syncConsole(console);
  while (!terminalKeyWaiting(console)) awaitTerminal(console);
  return {Taken::key, takeWaiting(console.keyboard)};
}

// A press is over once bytes came and none are pending: then every byte belonged to a
// complete key, sequence or character, whether it gave a key or was dropped.
void awaitTerminalPress(Console& console) {
  KeyboardState& keyboard = console.keyboard;
  bool bytesCame = false;
  for (;;) {
    takeInTyped(console, bytesCame);
    if (!keyboard.waiting.empty() || (bytesCame && !hasPending(keyboard.decoder))) break;
    awaitTerminal(console);
  }
  if (!keyboard.waiting.empty()) keyboard.waiting.pop_front();
}

// --- A headless test's script ------------------------------------------------------------

bool scriptKeyWaiting(const KeyboardState& keyboard) {
  return !keyboard.waiting.empty() || !keyboard.script.empty();
}

TakenKey takeFromScript(KeyboardState& keyboard, Waiting waiting) {
  if (!keyboard.waiting.empty()) return {Taken::key, takeWaiting(keyboard)};
  if (keyboard.script.empty()) {
    if (waiting == Waiting::forKey) throw KeyScriptExhausted{};
    return {};
  }
  const KeyEvent key = keyboard.script.front();
  keyboard.script.pop_front();
  return {Taken::key, key};
}

// --- Redirected standard input -----------------------------------------------------------

// Input that is there already is read at once; before a real wait the screen is brought
// up to date, as before any wait for a key.
TakenKey takeInputByte(Console& console) {
  flushOutput(console);
  const int fd = console.keyboard.inputFd;
  bool readable = waitReadable(console.terminal, console.screen, fd, 0);
  if (!readable) syncConsole(console);
  for (;;) {
    if (!readable && !waitReadable(console.terminal, console.screen, fd, -1)) continue;
    std::uint8_t byte = 0;
    const ByteRead read = readOneByte(fd, byte);
    if (read == ByteRead::byte) return {Taken::key, characterKey(byte)};
    if (read == ByteRead::end) return {Taken::end, {}};
    readable = false;
  }
}

}  // namespace

bool keyWaiting(Console& console) {
  switch (console.source) {
    case InputSource::terminalKeys: return terminalKeyWaiting(console);
    case InputSource::keyScript: return scriptKeyWaiting(console.keyboard);
    case InputSource::redirectedBytes: return true;
  }
  return false;
}

TakenKey takeKey(Console& console, Waiting waiting) {
  switch (console.source) {
    case InputSource::terminalKeys: return takeFromTerminal(console, waiting);
    case InputSource::keyScript: return takeFromScript(console.keyboard, waiting);
    case InputSource::redirectedBytes: return takeInputByte(console);
  }
  return {};
}

void waitForKeyboard(Console& console) {
  switch (console.source) {
    case InputSource::terminalKeys:
      syncConsole(console);
      awaitTerminal(console);
      return;
    case InputSource::keyScript:
      if (!scriptKeyWaiting(console.keyboard)) throw KeyScriptExhausted{};
      return;
    case InputSource::redirectedBytes: return;
  }
}

void waitForKeyPress(Console& console) {
  if (console.source == InputSource::terminalKeys) {
    awaitTerminalPress(console);
  } else {
    takeKey(console, Waiting::forKey);  // a key, or the end of the input: either ends it
  }
}

// Headless, the script stands for keys that are typed later, so it stays.
void discardTypeAhead(Console& console) {
  KeyboardState& keyboard = console.keyboard;
  keyboard.waiting.clear();
  keyboard.decoder = KeyDecoder{};
  discardTyped(console.terminal);
}

}  // namespace console
