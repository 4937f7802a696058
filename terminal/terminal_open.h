// Opening the console terminal and its end: the one place where the console's device is
// found, put in raw mode and given back.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>

#include "model/clock.h"
#include "model/screen_state.h"
#include "terminal/terminal.h"

namespace terminal {

// Opens the console terminal: the controlling terminal as /dev/tty; without one, the
// terminal that standard input and output both are (the same device, as a descriptor of
// its own that is no controlling terminal), so that isRedirected counts neither stream.
// Leaves `terminal` headless when there is neither, or the two streams are not one
// terminal.
// Saves its settings and sets raw mode (no ICANON, ECHO, ISIG, IEXTEN, IXON, ICRNL;
// reads return at least one byte); chooses its modes by `termName`, the TERM the program
// was started with (terminal_modes.h), which the first screen sets, and asks the
// terminal the questions of its family (terminal_answers.h: its cursor shape, the kitty
// keyboard protocol, where needed its default foreground), waiting for the answers on
// `clock` and keeping the keys typed meanwhile. Installs the signal handlers
// and ignores SIGPIPE and SIGXFSZ (also when headless, so that the ending signals still
// close the file).
// Returns the model size by the size rule (terminal_size.h).
void openTerminal(Terminal& terminal, std::string_view termName, model::Clock& clock, int& width,
                  int& height);

// Same, on a given descriptor (tests use a pseudo-terminal). Decides here, once, from
// `termName` whether the terminal erases in the current background (erasesInColour).
void openTerminalOn(Terminal& terminal, int fd, std::string_view termName, model::Clock& clock,
                    int& width, int& height);

// Which of the standard streams were closed at start.
struct ClosedStreams {
  bool input = false, output = false, error = false;
};

// Opens /dev/null on each of standard input, output and error that was closed at start,
// so that nothing the program opens later (the console, the frame file) takes its
// number: a closed input then reads as its end, a closed output loses its text. Returns
// which were closed.
ClosedStreams openClosedStandardStreams();

// True when `fd` is a terminal device other than this console terminal, or not a
// character device at all: such a standard stream counts as redirected.
bool isRedirected(const Terminal& terminal, int fd);

// The device number of the console terminal (for /dev/tty: of the terminal it stands
// for); none when headless. The frame file may not be that terminal.
std::optional<dev_t> consoleDeviceNumber(const Terminal& terminal);

// Where the end leaves the terminal's cursor: at the model's cursor (or on a fresh line
// at the bottom of the visible part when the model's cursor is outside it), or where
// plain bytes written after the screen left it (a report).
enum class EndCursor { atScreenCursor, afterReport };

// The end: at the screen's cursor, draws the last differences and puts the cursor there
// (as EndCursor says; nothing of it before any screen operation). Then, once a screen was
// drawn, gives back the modes and the cursor's shape (terminal_modes.h), resets the
// colours and shows the cursor; restores the saved settings exactly, closes the
// descriptor it opened and puts back the signal dispositions (releaseDevice).
// The terminal is headless afterwards. Idempotent.
void closeTerminal(Terminal& terminal, const model::ScreenState& screen, EndCursor cursor);

// For the program's own end, after which the process exits at once: the signal
// dispositions die with it, so the end does not put them back (tests, which run many
// programs in one process, leave this off).
void leaveHandlersToTheExit(Terminal& terminal);

}  // namespace terminal
