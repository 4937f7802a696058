// The keyboard's own state: decoded keys waiting, the decoder, and the keys a
// headless test scripts.
#pragma once

#include <deque>

#include "console/clock.h"
#include "terminal/key_decoder.h"
#include "terminal/key_event.h"

namespace console {

struct KeyboardState {
  KeyDecoder decoder;
  std::deque<KeyEvent> waiting;  // keys typed ahead, not yet taken (decoded ones)
  std::deque<KeyEvent> script;   // headless console: the keys typed later, in order
  int inputFd = 0;               // standard input, read byte by byte when redirected
  // When the terminal last sent bytes, by the console's clock: a pending ESC is the Esc
  // key only after a short quiet time.
  ClockTime lastBytesAt{};
};

// A headless console ran out of keys while the program waited for one: its script is
// empty, or nothing more was typed on its test terminal (a wait on the driven clock).
struct KeyScriptExhausted {};

}  // namespace console
