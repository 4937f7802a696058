// Signal handlers of the terminal device. These are the program's only globals: a
// handler can reach nothing else.
#include "console/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "console/terminal.h"

namespace console {

namespace {

// Signals handled in the normal flow, through the pipe.
constexpr std::array<int, 6> kNotified = {SIGWINCH, SIGCONT, SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Signals of a crash: the terminal is restored in the handler, then the process dies.
constexpr std::array<int, 5> kCrash = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

int gPipe[2] = {-1, -1};
bool gInstalled = false;
std::array<struct sigaction, kNotified.size()> gOldNotified{};
std::array<struct sigaction, kCrash.size()> gOldCrash{};

termios gCrashSettings{};
volatile sig_atomic_t gCrashFd = -1;
volatile sig_atomic_t gCursorHidden = 0;

// Shows the cursor in the default shape and the default colours.
constexpr char kShowCursor[] = "\x1b[0m\x1b[0 q\x1b[?25h";

extern "C" void notifyHandler(int signalNumber) {
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  const ssize_t written = ::write(gPipe[1], &byte, 1);  // a full pipe loses only a repeat
  static_cast<void>(written);
  errno = savedErrno;
}

extern "C" void crashHandler(int signalNumber) {
  const int fd = gCrashFd;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the settings are read after fd
  if (fd >= 0) {
    if (gCursorHidden) {
      const ssize_t written = ::write(fd, kShowCursor, sizeof kShowCursor - 1);
      static_cast<void>(written);
    }
    ::tcsetattr(fd, TCSANOW, &gCrashSettings);
  }
  // SA_RESETHAND has put back the default; the signal is blocked here, so the raise
  // takes effect when the handler returns.
  ::raise(signalNumber);
}

void setHandler(int signalNumber, void (*handler)(int), int flags, struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signalNumber, &action, old);
}

}  // namespace

namespace signals {

void install() {
  if (gInstalled) return;
  if (gPipe[0] < 0 && ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) gPipe[0] = gPipe[1] = -1;
  while (takePending() != 0) {
  }
  setHandler(SIGPIPE, SIG_IGN, 0, nullptr);
  setHandler(SIGXFSZ, SIG_IGN, 0, nullptr);
  for (std::size_t i = 0; i < kNotified.size(); ++i) {
    setHandler(kNotified[i], notifyHandler, SA_RESTART, &gOldNotified[i]);
  }
  for (std::size_t i = 0; i < kCrash.size(); ++i) {
    setHandler(kCrash[i], crashHandler, SA_RESETHAND, &gOldCrash[i]);
  }
  gInstalled = true;
}

void remove() {
  if (!gInstalled) return;
  for (std::size_t i = 0; i < kNotified.size(); ++i) {
    ::sigaction(kNotified[i], &gOldNotified[i], nullptr);
  }
  for (std::size_t i = 0; i < kCrash.size(); ++i) ::sigaction(kCrash[i], &gOldCrash[i], nullptr);
  gInstalled = false;
}

int pipeFd() { return gPipe[0]; }

int takePending() {
  if (gPipe[0] < 0) return 0;
  unsigned char byte = 0;
  for (;;) {
    const ssize_t count = ::read(gPipe[0], &byte, 1);
    if (count == 1) return byte;
    if (count < 0 && errno == EINTR) continue;
    return 0;
  }
}

void setCrashRestore(int fd, const termios& settings) {
  // A handler never sees half-written settings: the fences keep the plain stores of the
  // copy between the two stores of fd, which the handler reads first.
  gCrashFd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gCrashSettings = settings;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gCrashFd = fd;
}

void clearCrashRestore() {
  gCrashFd = -1;
  gCursorHidden = 0;
}

void setCursorHidden(bool hidden) { gCursorHidden = hidden ? 1 : 0; }

}  // namespace signals

void killBySignal(int signalNumber) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signalNumber, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(signalNumber);
  std::_Exit(128 + signalNumber);  // only if the signal did not end the process
}

}  // namespace console
