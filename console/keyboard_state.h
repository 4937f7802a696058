// The keyboard's own state: decoded keys waiting, the decoder, and the keys a
// headless test scripts.
#pragma once

#include <deque>

#include "model/clock.h"
#include "model/key_decoder.h"
#include "model/key_event.h"

namespace console {

struct KeyboardState {
  model::KeyDecoder decoder;
  std::deque<model::KeyEvent> waiting;  // keys typed ahead, not yet taken (decoded ones)
  std::deque<model::KeyEvent> script;   // headless console: the keys typed later, in order
  int inputFd = 0;               // standard input, read byte by byte when redirected
  // When the terminal last sent bytes, by the console's clock: a pending ESC is the Esc
  // key only after a short quiet time.
  model::ClockTime lastBytesAt{};
};

// A headless console ran out of keys while the program waited for one: its script is
// empty, or nothing more was typed on its test terminal (a wait on the driven clock).
struct KeyScriptExhausted {};

}  // namespace console
