// Signal handling of the terminal device (internal to terminal/; used by the frame
// file's device transfers, and by the console for the process's end by a signal).
//
// Handlers only note which signal arrived, in a flag per signal number; they need no
// descriptor, so they work when none is free (ulimit -n). These signals stay blocked
// from install on, and every wait of the program sleeps in a ppoll that opens them for
// the sleep only, so a signal arriving just before a wait is never missed and the
// normal flow changes no mask per wait; the waits act on the flags. A call that may
// block outside the waits (a write to a pipe, a drain of a terminal) opens them around
// itself (OpenToSignals), and the handlers are installed without SA_RESTART, so that it
// is interrupted for a signal too. Crash signals are never blocked: their handler
// restores the terminal settings at once and dies by the same signal.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace terminal {

// Ends the process by `signalNumber` with its default disposition, after main has
// restored the terminal and closed the file (the end of an outside signal).
[[noreturn]] void killBySignal(int signalNumber);

}  // namespace terminal

namespace terminal::signals {

// Installs the handlers (resize, continue, the stops SIGTSTP, SIGTTIN and SIGTTOU, every
// signal that ends a process by default, the crash signals) and ignores SIGPIPE and
// SIGXFSZ, so that a write to a closed output fails with EPIPE and one past the
// file-size limit with EFBIG. Signals that arrived before are forgotten. Calling it
// again changes nothing.
// SIGTTIN and SIGTTOU that the terminal itself sends (the program touched it from the
// background) stop the process at once, as their default does, and the call that
// caused them is made again once the process is continued; sent from outside, they are
// stops like SIGTSTP.
void install();

// Puts back the dispositions that were in force before install (not SIGPIPE, SIGXFSZ),
// and forgets the signals that arrived.
void remove();

// The next signal number that arrived and was not taken yet (lowest first), or 0.
int takePending();

// Whether a signal whose default action ends the process has arrived since install,
// taken or not (one still blocked counts: it is delivered first): the program is ending
// then, so writes no longer wait for room.
bool endingArrived();

// Lets the handlers see the signals that arrived while blocked (outside a wait).
void deliverPending();

// Opens the blocked signals while it lives, around a call that may block outside the
// waits, so that a signal interrupts it (EINTR); nothing before install.
class OpenToSignals {
 public:
  OpenToSignals();
  ~OpenToSignals();
  OpenToSignals(const OpenToSignals&) = delete;
  OpenToSignals& operator=(const OpenToSignals&) = delete;

 private:
  bool opened_;
  sigset_t saved_{};
};

// Takes the first ending signal that arrived and was not taken yet; 0 when none.
int takeEnding();

// Which arrived signals end a wait of pollOrSignal.
enum class Wake {
  any,           // every signal that is handled in the normal flow
  stop,          // a stop only
  stopOrEnding,  // a stop, or an ending signal not taken yet
};

// Polls `fd` (-1: none) for `events` until it is ready, `timeoutMs` passes (-1: no
// limit) or a signal of `wake` has arrived (also before the call). Returns 1 when ready
// (also on a poll error, which the caller's transfer meets itself), 0 when the time is
// up, -1 when a signal arrived.
int pollOrSignal(int fd, short events, int timeoutMs, Wake wake);

// When a stop has arrived and no ending signal: takes it, gives the console (its
// settings and, once drawn on, its default look) and a terminal named as the frame file
// their settings back, and stops the process; once continued, both are in raw mode
// again, and the SIGCONT is left for the console's waits, which redraw. Stops that
// arrived before the continue are answered by this stop. Returns whether it stopped.
bool stopIfAsked();

// Waits until `fd` can take a write without blocking, acting on stops meanwhile. Once an
// ending signal has arrived it waits no more: false when `fd` has no room now.
bool waitForRoom(int fd);

// Waits until the device `fd` is ready for the transfer, acting on stops meanwhile; an
// ending signal ends the program (ends::endOnSignal) instead.
enum class Transfer { read, write };
void waitForDevice(int fd, Transfer transfer);

// The settings that a crash and a stop restore on the console `fd` (-1: none, the
// terminal is closed), and whether a screen was drawn on it, so that a crash gives its
// look back. From the first draw on a stop gives the console its default look too.
void setCrashRestore(int fd, const termios& settings);
void clearCrashRestore();
void setScreenDrawn();
// The bytes that give the terminal's look back (lookGivenBack of terminal.h: the modes'
// give-back and the default look; copied, up to 512), which a crash sends while a drawn
// screen holds the terminal, and a stop once the screen was drawn.
void setLookGivenBack(std::string_view look);
// Whether a stop gave the modes back since the last call (then the next screen sets them
// again).
bool takeModesGivenBack();

// Writes `bytes` to `fd` as far as it takes them, retrying after EINTR and partial
// writes; true when all of them went out, false at the first refusal (no room on a
// non-blocking descriptor, an error). Async-signal-safe.
bool writeEveryByte(int fd, std::string_view bytes);

// Writes `bytes` to `fd` without ever blocking (O_NONBLOCK for the write, the
// descriptor's flags given back after); true when all of them went out.
// Async-signal-safe.
bool writeWithoutBlocking(int fd, std::string_view bytes);

// At an end after an ending signal: `bytes`, the terminal's give-back, written without
// blocking; where they do not fit, the output that the terminal has not taken (the
// screen's) is thrown away (tcflush TCOFLUSH) and they are written again, so that a
// terminal nobody reads still gets its modes back. True when they went out whole.
bool giveBackAtEnd(int fd, std::string_view bytes);

// A terminal named as the frame file (`settings`: its termios before raw mode, as bytes):
// a stop gives those settings back and puts it in raw mode again on the continue.
void setDeviceRestore(int fd, const termios& settings);
void clearDeviceRestore();

// Stops the process as SIGTSTP does by default (by SIGSTOP where the kernel would drop
// that, in an orphaned process group); returns once it is continued. The SIGCONT that
// continues it is left pending.
void stopProcess();

}  // namespace terminal::signals
