// The keyboard: the one reader of the console's input source (console.h), which is
// the console terminal's keys (raw mode, decoded), a headless test's key script, or
// redirected standard input, where each byte stands for a key. Waiting never spins: it
// sleeps in poll, and every time limit comes from the console's clock.
// Its two verbs: takeKey takes the next key, waitForAnyKeyPress waits for one press of
// any key. keyIsWaiting only asks, and sleepBetweenPolls is the command-key loop's idle
// sleep.
#pragma once

#include <chrono>
#include <cstdint>

#include "console/console.h"
#include "model/key_event.h"

namespace console {

// A lone ESC (or the start of a sequence) is taken as typed when nothing follows
// within this quiet time: a terminal sends a whole sequence in one go.
inline constexpr auto kEscapeQuietTime = std::chrono::milliseconds(50);

// A terminal string (an answer, a paste of escape text) that gets no byte for this long
// is over, and what follows is keys again: a terminal writes its answer in one go, and
// even pieces of one over a slow remote line follow each other far sooner; a person
// does not notice a fifth of a second after a stray ESC ].
inline constexpr auto kStringQuietTime = std::chrono::milliseconds(200);

// What takeKey found.
enum class Taken : std::uint8_t {
  key,         // a key, in TakenKey::key
  nothingYet,  // no key is waiting (only when takeKey was not to wait)
  end,         // redirected standard input is at its end, or cannot be read
};

struct TakenKey {
  Taken taken = Taken::nothingYet;
  model::KeyEvent key{};
};

enum class Waiting : std::uint8_t { no, forKey };

// Whether a key is waiting, answered without waiting. Redirected standard input always
// has one: its next byte, or its end, is there to be taken.
bool keyIsWaiting(Console& console);

// Takes the next key; each caller decides what the end of the input means.
// - Terminal keys: the keys in the order typed; a pending ESC becomes the Esc key after
//   kEscapeQuietTime, and a terminal string that nothing ended ends after
//   kStringQuietTime. Before a key is taken, the screen is synced; with Waiting::forKey
//   the call sleeps until a key comes (on the driven clock, a wait with nothing typed
//   throws KeyScriptExhausted). A terminal that is gone (end of file, EIO) ends the
//   program as SIGHUP does.
// - Key script: keyboard.waiting (keys typed ahead), then keyboard.script (keys typed
//   later). With Waiting::forKey and no key left it throws KeyScriptExhausted.
// - Redirected bytes: redirected output is flushed, and one byte is read alone, so that
//   the rest stays in the stream; it is the character key of its code (a byte 0 gives
//   the character key 0, which no keyboard delivers). A stream always answers, so this
//   waits for the byte even with Waiting::no. Before a real wait the screen is synced.
TakenKey takeKey(Console& console, Waiting waiting);

// Sleeps until a key may be waiting (the command-key loop calls it between empty polls,
// so an idle editor uses no CPU); the screen is synced first. A headless console with
// no scripted key left throws KeyScriptExhausted; redirected input returns at once.
void sleepBetweenPolls(Console& console);

// Waits for one press of any key and takes it, without syncing the screen: on the
// terminal every complete sequence the terminal sends counts, known or not, and every
// character, with or without a code page 437 code. The end of redirected input ends the
// wait too; a headless console takes one scripted key (KeyScriptExhausted when none).
void waitForAnyKeyPress(Console& console);

// Drops every key typed ahead: decoded keys, the decoder's pending bytes and what the
// terminal holds unread. A headless console keeps its script, which stands for keys
// that are typed later.
void discardTypeAhead(Console& console);

}  // namespace console
