// The console terminal as the program holds it: the device and what its end gives back
// (DeviceHold), and a copy of what the terminal shows. A Terminal is either the console
// terminal (fd >= 0) or headless (fd < 0), in which case nothing is drawn and every call
// of terminal/ is a no-op that tests can still observe. Opening and ending it are in
// terminal_open.h, drawing in terminal_render.h, reading keys in terminal_input.h, the
// waits in terminal_waits.h.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/screen_state.h"
#include "model/visible_part.h"
#include "terminal/saved_settings.h"
#include "terminal/terminal_modes.h"

namespace terminal {

// The terminal's default colours and the cursor shown: what every end, a stop and a
// crash leave behind, after the modes' own give-back, which gives the cursor's shape back.
inline constexpr std::string_view kDefaultLook = "\x1b[0m\x1b[?25h";

// What an open console terminal must give back, in this order: the modes it set and
// the terminal's own look (once the first screen was drawn), the settings saved at
// start, the descriptor when it was opened here, the signal dispositions when they were
// installed here. Move-only: the one holder gives it all back once, when closeTerminal
// ends the terminal, or else when it ends or is assigned over; a moved-from one holds
// nothing.
struct DeviceHold {
  int fd = -1;                   // the console terminal, or -1 when headless
  bool ownsFd = false;           // opened here (/dev/tty or a copy), so closed at the end
  tty::SavedSettings settings;   // as at start, so raw mode is left at every end
  TerminalModes modes;           // decided by TERM at open
  ModeBytes modeBytes;           // what sets the modes and gives them back, made of the
                                 // modes and the answers at open (terminal_modes.h)
  bool modesSet = false;         // modeBytes.enter and the program's look are in force
  bool handlersInstalled = false;
  bool handlersDieWithProcess = false;  // the process ends right after: not put back
  // fd is the program's own open of the terminal, non-blocking: writes are tried at once
  // and wait only when the terminal is full, reads never block.
  bool nonBlocking = false;

  DeviceHold() = default;
  DeviceHold(DeviceHold&& other) noexcept;
  DeviceHold& operator=(DeviceHold&& other) noexcept;
  ~DeviceHold();
};

// The bytes that give the terminal's look back: the modes' give-back (modeBytes.leave:
// with the default foreground as reported at open and the cursor's shape), then
// kDefaultLook. Also what a crash and a
// stop send.
std::string lookGivenBack(const DeviceHold& hold);

// What a stop and an end give back of the look, once a screen set it (modesSet, which
// it clears): lookGivenBack; else nothing.
std::string takeLookToGiveBack(DeviceHold& hold);

// Gives back what `hold` holds, in the order above, and leaves it empty. Idempotent.
void releaseDevice(DeviceHold& hold);

// Move-only through its hold: whoever holds the Terminal owns the device. The rest is
// plain state, what the terminal shows. A moved-from Terminal is only to be destroyed or
// assigned to.
enum class CursorVisibility : std::uint8_t { unknown, hidden, shown };

struct Terminal {
  int fd = -1;                  // the console terminal, or -1 when headless
  DeviceHold hold;              // what the end gives back
  int columns = 80;             // the terminal's real size (may differ from the model's)
  int rows = 25;
  std::vector<model::Cell> shown;      // what the terminal shows now (model-sized), empty = unknown
  int shownRow = 0, shownColumn = 0;  // terminal cursor as last placed
  model::CursorShape shownShape = model::CursorShape::hidden;
  CursorVisibility cursorVisibility = CursorVisibility::unknown;
  std::uint8_t shownAttribute = 0xFF;  // attribute in force on the terminal, 0xFF = unknown
  std::uint64_t bytesSent = 0;  // total bytes written to the terminal (benchmarks, tests)
  int beeps = 0;                // beeps that fell due (also counted when headless)
  bool bellSounded = false;     // a BEL went out, and no cell was drawn nor pause waited since
  bool closed = false;          // closeTerminal has run
  bool held = false;            // plain output stands after the screen (holdTerminal)
  bool erasesInColour = true;   // erasing fills with the current background (decided by
                                // TERM at open); else blank cells are sent instead
  bool erasesInPen = true;      // and with the current foreground too, so that erased
                                // blanks are those cells exactly (decided by TERM at open)
  model::PlainTextPlace plainText;     // where the next plain output lands (once held)
  std::string typedAhead;       // keys read at open among the terminal's answers, which
                                // readTyped hands out first
  std::optional<dev_t> device;  // the console's device number, asked once at open
  bool inputDrained = false;  // the last read took every byte there; none came since by a
                              // wait's word, so the next check for keys needs no call
  bool exactKeys = false;       // the terminal reports keys by the kitty keyboard protocol
                                // while the modes are in force (decided at open)
};
// shownRow/shownColumn are 0 when the terminal's cursor position is not known (before the
// first move, after a glyph in its last column, after bytes written straight through).
// shownShape is the cursor shape last set (hidden: none set, the terminal's own) and
// cursorVisibility whether the cursor is known to be switched off or on; they are
// independent.

}  // namespace terminal
