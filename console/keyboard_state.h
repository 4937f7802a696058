// The keyboard's own state: decoded keys waiting, the decoder, and the keys a
// headless test scripts.
#pragma once

#include <chrono>
#include <deque>

#include "terminal/key_decoder.h"
#include "terminal/key_event.h"

namespace console {

struct KeyboardState {
  KeyDecoder decoder;
  std::deque<KeyEvent> waiting;  // decoded keys not yet taken
  std::deque<KeyEvent> script;   // headless console: the keys to deliver, in order
  int inputFd = 0;               // standard input, read byte by byte when redirected
  // When the terminal last sent bytes: a pending ESC is the Esc key only after a
  // short quiet time.
  std::chrono::steady_clock::time_point lastBytesAt{};
};

// A headless console ran out of scripted keys while the program waited for one.
struct KeyScriptExhausted {};

}  // namespace console
