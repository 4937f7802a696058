// The keyboard: key events from the console terminal (raw mode, decoded), from a
// headless test's script, and bytes from redirected standard input. Waiting never
// spins: it sleeps in poll.
#pragma once

#include <cstdint>
#include <optional>

#include "console/console.h"
#include "terminal/key_event.h"

namespace console {

// Whether a key is waiting, answered without waiting.
bool keyWaiting(Console& console);

// Takes the next key, waiting for one (the screen is synced first). A headless console
// takes it from keyboard.script and throws KeyScriptExhausted when that is empty. A
// terminal that is gone (end of file, EIO) ends the program as SIGHUP does; so does
// keyWaiting.
KeyEvent nextKey(Console& console);

// One byte of redirected standard input, read alone so that the rest stays in the
// stream; nullopt at its end or on a read error. Redirected output is flushed first.
std::optional<std::uint8_t> readInputByte(Console& console);

// Drops every key typed ahead: decoded keys, the decoder's pending bytes and what the
// terminal holds unread. A headless console keeps its script, which stands for keys
// that are typed later.
void discardTypeAhead(Console& console);

}  // namespace console
