#include "console/key_poll.h"

#include "console/keyboard.h"
#include "ends/program_end.h"

namespace console {

namespace {

// A lone ESC becomes the Esc key only after a short quiet time: wake up for it.
constexpr int kEscapeWaitMs = 60;

}  // namespace

std::string pollKey(Console& console) {
  if (console.stdinRedirected) {
    const auto byte = readInputByte(console);
    if (!byte) ends::endProgram();
    return std::string(1, static_cast<char>(*byte));
  }
  while (keyWaiting(console)) {
    const KeyEvent key = nextKey(console);
    switch (key.kind) {
      // A glyph is its character here too: no command is a control code.
      case KeyKind::character:
      case KeyKind::glyph: return std::string(1, static_cast<char>(key.code));
      case KeyKind::extended:
        if (!isKnownScanCode(key.code)) return {};
        return std::string{'\0', static_cast<char>(key.code)};
      case KeyKind::breakKey: continue;  // used up without a result
    }
  }
  return {};
}

void waitForKeyboard(Console& console) {
  if (console.terminal.fd < 0) {
    if (console.keyboard.script.empty()) throw KeyScriptExhausted{};
    return;
  }
  syncConsole(console);
  const int timeout = hasPending(console.keyboard.decoder) ? kEscapeWaitMs : -1;
  waitReadable(console.terminal, console.screen, console.terminal.fd, timeout);
}

void waitForAnyKey(Console& console) {
  KeyboardState& keyboard = console.keyboard;
  if (console.terminal.fd < 0) {
    if (keyboard.script.empty()) throw KeyScriptExhausted{};
    keyboard.script.pop_front();
    return;
  }
  while (!keyWaiting(console)) {
    const int timeout = hasPending(keyboard.decoder) ? kEscapeWaitMs : -1;
    waitReadable(console.terminal, console.screen, console.terminal.fd, timeout);
  }
  keyboard.waiting.pop_front();
}

std::string toLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return lower;
}

}  // namespace console
