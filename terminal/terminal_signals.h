// Signal handling of the terminal device (internal to console/terminal*.cc).
//
// Handlers only write the signal number as one byte into a pipe; the waits of the
// terminal poll that pipe and act in the normal flow. Crash signals are the exception:
// their handler restores the terminal settings at once and dies by the same signal.
#pragma once

#include <termios.h>

#include <string_view>

namespace console {

// The terminal's default colours and its own cursor shape, the cursor shown: what every
// end, a stop and a crash leave behind.
inline constexpr std::string_view kDefaultLook = "\x1b[0m\x1b[0 q\x1b[?25h";

}  // namespace console

namespace console::signals {

// Installs the handlers (resize, continue, stop, every signal that ends a process by
// default, the crash signals) and ignores SIGPIPE and SIGXFSZ, so that a write to a
// closed output fails with EPIPE and one past the file-size limit with EFBIG.
// Signals that arrived before are forgotten. Calling it again changes nothing.
void install();

// Puts back the dispositions that were in force before install (not SIGPIPE, SIGXFSZ).
void remove();

// The read end of the signal pipe, or -1 when the handlers were never installed.
int pipeFd();

// The next signal number waiting in the pipe, or 0 when none is waiting.
int takePending();

// The settings that a crash restores on `fd` (-1: none, the terminal is closed), and
// whether the terminal's cursor is switched off, so that a crash shows it again.
void setCrashRestore(int fd, const termios& settings);
void clearCrashRestore();
void setCursorHidden(bool hidden);
// The bytes that give the terminal's modes back (terminal_modes.h: static storage),
// which a crash sends before kDefaultLook while the cursor is switched off.
void setCrashModes(std::string_view leave);

// Stops the process as SIGTSTP does by default (by SIGSTOP where the kernel would drop
// that, in an orphaned process group); returns once it is continued. The SIGCONT that
// continues it is left in the pipe.
void stopProcess();

}  // namespace console::signals
