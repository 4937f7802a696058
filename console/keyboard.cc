#include "console/keyboard.h"

#include <optional>
#include <string>
#include <vector>

#include "terminal/terminal_input.h"
#include "terminal/terminal_waits.h"

namespace console {

namespace {

// --- The terminal's keys ---------------------------------------------------------------

void decode(KeyboardState& keyboard, std::string_view bytes, bool flushing) {
  std::vector<model::KeyEvent> keys;
  if (flushing) {
    model::flushPending(keyboard.decoder, keys);
  } else {
    model::feedBytes(keyboard.decoder, bytes, keys);
  }
  keyboard.waiting.insert(keyboard.waiting.end(), keys.begin(), keys.end());
}

// Reads what the terminal has, without blocking, and decodes it; true when bytes came.
// A terminal that is gone (end of file, EIO after a hangup) ends the program as a hangup
// does, so the settings are restored and the process ends by SIGHUP.
bool readTerminalBytes(Console& console) {
  KeyboardState& keyboard = console.keyboard;
  std::string bytes;
  if (!terminal::readTyped(console.terminal, bytes)) terminal::endAsHungUp();
  if (bytes.empty()) return false;
  keyboard.lastBytesAt = model::clockNow(console.clock);
  decode(keyboard, bytes, false);
  return true;
}

// When pending bytes count as typed, or a terminal string that nothing ended is over;
// none while neither is waiting.
std::optional<model::ClockTime> quietDeadline(const KeyboardState& keyboard) {
  if (model::hasPending(keyboard.decoder)) return keyboard.lastBytesAt + kEscapeQuietTime;
  if (model::inStringSequence(keyboard.decoder)) return keyboard.lastBytesAt + kStringQuietTime;
  return std::nullopt;
}

// Reads and decodes what was typed; pending bytes after the quiet time are decoded as
// far as they go (a lone ESC is the Esc key), and a string after its silence is over.
void takeInTyped(Console& console, bool& bytesCame) {
  bytesCame = readTerminalBytes(console) || bytesCame;
  const std::optional<model::ClockTime> quietAt = quietDeadline(console.keyboard);
  if (!quietAt || model::clockNow(console.clock) < *quietAt) return;
  if (model::hasPending(console.keyboard.decoder)) {
    decode(console.keyboard, {}, true);
  } else {
    model::endStringSequence(console.keyboard.decoder);
  }
}

bool terminalKeyIsWaiting(Console& console) {
  if (!console.keyboard.waiting.empty()) return true;
  bool bytesCame = false;
  takeInTyped(console, bytesCame);
  return !console.keyboard.waiting.empty();
}

// Sleeps until the terminal has bytes or the pending bytes' quiet time is over. Only a
// wait on the driven clock ends with neither: a test terminal on which nothing more
// was typed.
void sleepForTerminalBytes(Console& console) {
  const std::optional<model::ClockTime> quietAt = quietDeadline(console.keyboard);
  if (terminal::waitReadable(console.terminal, console.screen, console.clock, console.terminal.fd, quietAt)) {
    return;
  }
  if (!quietAt) throw KeyScriptExhausted{};
}

model::KeyEvent takeDecodedKey(KeyboardState& keyboard) {
  const model::KeyEvent key = keyboard.waiting.front();
  keyboard.waiting.pop_front();
  return key;
}

TakenKey takeTerminalKey(Console& console, Waiting waiting) {
  // No key typed ahead is handed out after an ending signal or a stop arrived. A key that
  // needs a wait comes after the wait has acted on the signals; one already there (typed
  // ahead) is handed out only once those that came since the last wait are acted on.
  terminal::actOnSignalsBeforeAKey(console.terminal, console.screen, !console.keyboard.waiting.empty());
  if (waiting == Waiting::no && !terminalKeyIsWaiting(console)) return {};
  syncConsole(console);
  while (!terminalKeyIsWaiting(console)) sleepForTerminalBytes(console);
  return {Taken::key, takeDecodedKey(console.keyboard)};
}

// A press is over once bytes came and none are pending: then every byte belonged to a
// complete key, sequence or character, whether it gave a key or was dropped.
void takeTerminalKeyPress(Console& console) {
  KeyboardState& keyboard = console.keyboard;
  bool bytesCame = false;
  for (;;) {
    takeInTyped(console, bytesCame);
    if (!keyboard.waiting.empty() || (bytesCame && !model::hasPending(keyboard.decoder))) break;
    sleepForTerminalBytes(console);
  }
  if (!keyboard.waiting.empty()) keyboard.waiting.pop_front();
}

// --- A headless test's script ------------------------------------------------------------

bool scriptKeyIsWaiting(const KeyboardState& keyboard) {
  return !keyboard.waiting.empty() || !keyboard.script.empty();
}

TakenKey takeScriptKey(KeyboardState& keyboard, Waiting waiting) {
  if (!keyboard.waiting.empty()) return {Taken::key, takeDecodedKey(keyboard)};
  if (keyboard.script.empty()) {
    if (waiting == Waiting::forKey) throw KeyScriptExhausted{};
    return {};
  }
  const model::KeyEvent key = keyboard.script.front();
  keyboard.script.pop_front();
  return {Taken::key, key};
}

// --- Redirected standard input -----------------------------------------------------------

// Input that is there already is read at once; before a real wait the screen is brought
// up to date, as before any wait for a key.
TakenKey takeRedirectedByte(Console& console) {
  flushOutput(console);
  const int fd = console.keyboard.inputFd;
  bool readable = terminal::waitReadable(console.terminal, console.screen, console.clock, fd,
                                         model::clockNow(console.clock));
  if (!readable) syncConsole(console);
  for (;;) {
    if (!readable && !terminal::waitForBytes(console.terminal, console.screen, fd)) continue;
    std::uint8_t byte = 0;
    const terminal::ByteRead read = terminal::readOneByte(fd, byte);
    if (read == terminal::ByteRead::byte) return {Taken::key, model::characterKey(byte)};
    if (read == terminal::ByteRead::end) return {Taken::end, {}};
    readable = false;
  }
}

}  // namespace

bool keyIsWaiting(Console& console) {
  switch (console.source) {
    case InputSource::terminalKeys: return terminalKeyIsWaiting(console);
    case InputSource::keyScript: return scriptKeyIsWaiting(console.keyboard);
    case InputSource::redirectedBytes: return true;
  }
  return false;
}

TakenKey takeKey(Console& console, Waiting waiting) {
  switch (console.source) {
    case InputSource::terminalKeys: return takeTerminalKey(console, waiting);
    case InputSource::keyScript: return takeScriptKey(console.keyboard, waiting);
    case InputSource::redirectedBytes: return takeRedirectedByte(console);
  }
  return {};
}

void sleepBetweenPolls(Console& console) {
  switch (console.source) {
    case InputSource::terminalKeys:
      syncConsole(console);
      sleepForTerminalBytes(console);
      return;
    case InputSource::keyScript:
      if (!scriptKeyIsWaiting(console.keyboard)) throw KeyScriptExhausted{};
      return;
    case InputSource::redirectedBytes: return;
  }
}

void waitForAnyKeyPress(Console& console) {
  if (console.source == InputSource::terminalKeys) {
    takeTerminalKeyPress(console);
  } else {
    takeKey(console, Waiting::forKey);  // a key, or the end of the input: either ends it
  }
}

// Headless, the script stands for keys that are typed later, so it stays.
void discardTypeAhead(Console& console) {
  KeyboardState& keyboard = console.keyboard;
  keyboard.waiting.clear();
  const bool exactKeys = keyboard.decoder.exactKeys;
  keyboard.decoder = model::KeyDecoder{};
  keyboard.decoder.exactKeys = exactKeys;
  terminal::discardTyped(console.terminal);
}

}  // namespace console
