// What each key does while a line is typed, and whether it switches insert mode off.
#pragma once

#include "model/key_event.h"

namespace console {

enum class LineAction {
  enter,          // the character is entered
  backspace,
  deleteChar,
  tab,
  toggleInsert,
  toggleFunctionKeys,
  left,
  right,
  home,
  end,
  wordLeft,
  wordRight,
  deleteToEnd,
  clear,
  nothing,        // Ctrl-J, F1..F12: silently ignored
  finish,         // Enter
  breakLine,      // Ctrl-C, the break key
  beep,           // keys without a use that sound the beep
  ignore,         // extended keys that do not count anywhere, glyphs of editing keys
};

struct LineKey {
  LineAction action = LineAction::ignore;
  bool insertOff = false;  // insert mode is switched off before the key acts
};

LineKey classifyLineKey(model::KeyEvent key);

}  // namespace console
