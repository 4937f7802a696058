// The terminal device: the one place where termios, ioctl and signals are used.
// A Terminal is either the console terminal (fd >= 0) or headless (fd < 0), in which
// case nothing is drawn and every call here is a no-op that tests can still observe.
//
// Drawing is by differences: the terminal keeps a copy of what it shows, and each sync
// sends only the cells that changed, in one write (absolute moves, SGR colours, UTF-8
// code page 437 glyphs). No alternate screen is used.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/saved_settings.h"
#include "model/screen_state.h"
#include "terminal/terminal_modes.h"
#include "model/visible_part.h"

namespace terminal {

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
  std::string foregroundBack;    // gives the default foreground back (modes.asksForeground
                                 // and a colour reported at open), else empty
  bool modesSet = false;         // modes.enter and the program's look are in force
  bool handlersInstalled = false;

  DeviceHold() = default;
  DeviceHold(DeviceHold&& other) noexcept;
  DeviceHold& operator=(DeviceHold&& other) noexcept;
  ~DeviceHold();
};

// Gives back what `hold` holds, in the order above, and leaves it empty. Idempotent.
void releaseDevice(DeviceHold& hold);

// Move-only through its hold: whoever holds the Terminal owns the device. The rest is
// plain state, what the terminal shows. A moved-from Terminal is only to be destroyed or
// assigned to.
struct Terminal {
  int fd = -1;                  // the console terminal, or -1 when headless
  DeviceHold hold;              // what the end gives back
  int columns = 80;             // the terminal's real size (may differ from the model's)
  int rows = 25;
  std::vector<model::Cell> shown;      // what the terminal shows now (model-sized), empty = unknown
  int shownRow = 0, shownColumn = 0;  // terminal cursor as last placed
  model::CursorShape shownShape = model::CursorShape::hidden;
  bool cursorKnownHidden = false;
  std::uint8_t shownAttribute = 0xFF;  // attribute in force on the terminal, 0xFF = unknown
  std::uint64_t bytesSent = 0;  // total bytes written to the terminal (benchmarks, tests)
  std::uint64_t writesSent = 0;  // writes of those bytes: one per sync that sends any
  int beeps = 0;                // beeps that fell due (also counted when headless)
  bool bellSounded = false;     // a BEL went out, and nothing was drawn or awaited since
  bool closed = false;          // closeTerminal has run
  bool held = false;            // plain output stands after the screen (holdTerminal)
  bool erasesInColour = true;   // erasing fills with the current background (decided by
                                // TERM at open); else blank cells are sent instead
  model::PlainTextPlace plainText;     // where the next plain output lands (once held)
  std::string typedAhead;       // keys read at open among the terminal's answers, which
                                // readTyped hands out first
};
// shownRow/shownColumn are 0 when the terminal's cursor position is not known (before the
// first move, after a glyph in its last column, after bytes written straight through).
// shownShape is the cursor shape last set (hidden: none set, the terminal's own) and
// cursorKnownHidden whether the cursor is known to be switched off; they are independent.

// Opens the console terminal: the controlling terminal as /dev/tty; without one, the
// terminal that standard input and output both are (the same device, as a descriptor of
// its own that is no controlling terminal), so that isRedirected counts neither stream.
// Leaves `terminal` headless when there is neither, or the two streams are not one
// terminal.
// Saves its settings and sets raw mode (no ICANON, ECHO, ISIG, IEXTEN, IXON, ICRNL;
// reads return at least one byte); chooses its modes by TERM (terminal_modes.h), which
// the first screen sets, and where they need it asks the terminal for its default
// foreground (terminal_answers.h), keeping the keys typed meanwhile. Installs the signal
// handlers and ignores SIGPIPE and SIGXFSZ (also when headless, so that the ending
// signals still close the file).
// Returns the model size by the size rule: exactly 40 or 80 columns and 25, 43 or 50
// rows keep their size, anything else gives 80 x 25.
void openTerminal(Terminal& terminal, int& width, int& height);

// Which of the standard streams were closed at start.
struct ClosedStreams {
  bool input = false, output = false, error = false;
};

// Opens /dev/null on each of standard input, output and error that was closed at start,
// so that nothing the program opens later (the console, the frame file) takes its
// number: a closed input then reads as its end, a closed output loses its text. Returns
// which were closed.
ClosedStreams openClosedStandardStreams();

// Same, on a given descriptor (tests use a pseudo-terminal). Decides here, once, from
// TERM whether the terminal erases in the current background (erasesInColour).
void openTerminalOn(Terminal& terminal, int fd, int& width, int& height);

// Whether a terminal of this TERM name keeps the current background when it erases:
// all do (xterm, tmux, rxvt, VTE terminals, the Linux console) except GNU screen, whose
// names are "screen" and "screen-..." or "screen...." (its "-bce" entries excepted).
// Decided by name, not by terminfo: tmux erases in colour, yet its terminfo entries lack
// bce, so terminfo would cost every redraw in tmux a screen full of blank cells.
bool erasesInColour(std::string_view termName);

// True when `fd` is a terminal device other than this console terminal, or not a
// character device at all: such a standard stream counts as redirected.
bool isRedirected(const Terminal& terminal, int fd);

// The device number of the console terminal (for /dev/tty: of the terminal it stands
// for); none when headless. The frame file may not be that terminal.
std::optional<unsigned long> consoleDeviceNumber(const Terminal& terminal);

// Sends the differences between what the terminal shows and `screen` in one write,
// then puts the terminal cursor at the model's cursor and shows it in the model's
// cursor shape (or hides it): a blinking underline or a blinking block, the forms that
// every common emulator draws. The first sync (and the first after invalidateTerminal)
// sets the terminal's modes where they are not in force (the first, after a stop), hides
// the cursor, sets light grey on black and erases before it draws. Nothing at all
// is sent while no screen operation has run (screen.touched), nor when nothing changed,
// nor once the terminal is held.
// Cells beyond the terminal's real size are not drawn. A wrap-pending cursor (column
// W + 1) is shown on column W of its row; a cursor outside the visible part is hidden
// and shown again once it comes back. On a terminal that does not erase in colour the
// first sync sends every visible cell and no row end is erased.
void syncTerminal(Terminal& terminal, const model::ScreenState& screen);

// Before plain bytes go to the terminal through standard output after the screen (the
// fatal report, "*Break*", "Hit any key to return to system"; the screen synced): where
// they would not stand where the screen puts them (see visible_part.h), the terminal's
// cursor first goes to a fresh line at the bottom of the visible part, in light grey on
// black. Otherwise nothing is sent, so the bytes land at the screen's cursor or after
// the plain bytes before them. Nothing when headless or before any screen operation.
void placePlainText(Terminal& terminal, const model::ScreenState& screen, std::string_view bytes);

// For the end, after the last sync: when the screen's cursor is outside the visible part,
// the terminal's cursor goes to a fresh line at its bottom, so that what follows the
// program (a shell's prompt) does not write over the screen.
void bringCursorIntoView(Terminal& terminal, const model::ScreenState& screen);

// Bytes went to the terminal outside the model (the fatal report or "*Break*" on
// standard output): from now on nothing more is drawn, neither at a sync nor after a
// resize or a continue, so those bytes stay on the screen with the cursor after them.
void holdTerminal(Terminal& terminal);

// Forgets what the terminal shows, so the next sync redraws the visible part whole
// (after a resize or a continue).
void invalidateTerminal(Terminal& terminal);

// Syncs, then sounds BEL. Beeps that fall due within one screen update sound as one
// BEL: while nothing was drawn since the last BEL and no wait came between, a beep is
// counted but not sent again (a long paste refused run by run would send thousands).
void ringBell(Terminal& terminal, const model::ScreenState& screen);

// Writes bytes straight to the terminal (the fatal report when standard output is the
// terminal goes through standard output instead; this is for the device itself).
void writeTerminal(Terminal& terminal, const std::string& bytes);

// Where the end leaves the terminal's cursor: at the model's cursor (or on a fresh line
// at the bottom of the visible part when the model's cursor is outside it), or where
// plain bytes written after the screen left it (a report).
enum class EndCursor { atScreenCursor, afterReport };

// The end: at the screen's cursor, draws the last differences and puts the cursor there
// (as EndCursor says; nothing of it before any screen operation). Then, once a screen was
// drawn, gives back the modes (terminal_modes.h), resets the colours and shows the cursor
// in the terminal's default shape; restores the saved settings exactly, closes the
// descriptor it opened and puts back the signal dispositions (releaseDevice).
// The terminal is headless afterwards. Idempotent.
void closeTerminal(Terminal& terminal, const model::ScreenState& screen, EndCursor cursor);

// Acts on the signals that have arrived, without waiting: resize and continue signals
// redraw the screen (a continue puts the terminal in raw mode again); SIGTSTP, and
// SIGTTIN and SIGTTOU sent from outside, restore the terminal as at an end (and a
// terminal named as the frame file) and stop the process until it is continued; every
// signal that ends a process by default (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1 and
// the rest) ends the program through endOnSignal. The key loop calls it before it hands
// out each key, so that no key typed ahead is handled after an ending signal.
void actOnPendingSignals(Terminal& terminal, const model::ScreenState& screen);

// The milliseconds from now to `deadline`, rounded up; 0 once it has passed. A timeout
// for poll.
int millisecondsLeft(std::chrono::steady_clock::time_point deadline);

// Waits until `fd` is readable or `timeoutMs` passes (-1: no limit), sleeping in poll,
// and acts on the signals that arrive meanwhile (actOnPendingSignals); one that arrived
// just before the wait is acted on as well. Returns true when readable
// (end of file and hangup count as readable), false when the time is up. Works on any
// descriptor, also when the terminal is headless; a negative `fd` with no limit returns
// false at once rather than sleep for ever.
bool waitReadable(Terminal& terminal, const model::ScreenState& screen, int fd, int timeoutMs);

// Sleeps for `timeoutMs`, handling the signals that arrive meanwhile as waitReadable
// does (an ending signal ends the sleep and the program).
void sleepHandlingSignals(Terminal& terminal, const model::ScreenState& screen, int timeoutMs);

// Ends the process by `signalNumber` with its default disposition, after main has
// restored the terminal and closed the file (the end of an outside signal).
[[noreturn]] void killBySignal(int signalNumber);

// The SGR sequence that sets `attribute` on a terminal whose attribute in force is
// `previous` (0xFF: unknown, so everything is set from a reset). Empty when equal.
std::string attributeSgr(std::uint8_t attribute, std::uint8_t previous);

// Appends what has been typed on the console terminal to `bytes` (typedAhead first),
// without waiting (nothing when nothing is waiting, or headless). False when the
// terminal is gone: its end of file, or EIO after a hangup.
bool readTyped(Terminal& terminal, std::string& bytes);

// Drops what has been typed on the console terminal and not read yet (typedAhead too).
void discardTyped(Terminal& terminal);

// One byte of `fd` (redirected standard input), read alone so that whatever follows
// stays in the stream for the next reader. `again`: no byte this time (interrupted, or
// none there yet on a non-blocking descriptor); `end`: the end of the input, or an
// error that ends it.
enum class ByteRead { byte, again, end };
ByteRead readOneByte(int fd, std::uint8_t& byte);

// Writes all of `bytes` to `fd`, retrying after EINTR, partial writes and EAGAIN, and
// waiting for room in poll, where a stop is acted on (the terminals restored). Once an
// ending signal has arrived it waits no more: what `fd` cannot take at once is dropped
// and the result is false, and the next wait or key ends the program. False on an error
// too (EPIPE, EIO, a closed descriptor): the rest is dropped.
bool writeFully(int fd, std::string_view bytes);

}  // namespace terminal
