// Signal handlers of the terminal device. These are the program's only globals: a
// handler can reach nothing else.
#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "terminal/terminal.h"

namespace console {

namespace {

// Signals handled in the normal flow, through the pipe: resize, continue, stop, and every
// signal whose default action ends the process (the real-time signals are added at run
// time, since the C library fixes their range then). SIGTRAP, SIGSYS and SIGXCPU
// dump core by default, but here they only come from outside (kill, the soft CPU-time
// limit; the program sets no breakpoint and no system-call filter), so they end in the
// ordered way, as SIGQUIT does.
constexpr std::array kNotified = {
    SIGWINCH, SIGCONT, SIGTSTP,  // the ones that do not end
    SIGTERM,  SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
    SIGIO,    SIGPWR,  SIGSTKFLT, SIGXCPU, SIGTRAP, SIGSYS};
// Signals of a crash: the terminal is restored in the handler, then the process dies.
constexpr std::array kCrash = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

int gPipe[2] = {-1, -1};
bool gInstalled = false;
std::array<struct sigaction, NSIG> gOld{};  // by signal number

termios gCrashSettings{};
volatile sig_atomic_t gCrashFd = -1;
volatile sig_atomic_t gCursorHidden = 0;
std::string_view gCrashModes;  // set at open, before the cursor is first switched off
volatile sig_atomic_t gContinued = 0;  // a SIGCONT came since stopProcess began


extern "C" void notifyHandler(int signalNumber) {
  const int savedErrno = errno;
  if (signalNumber == SIGCONT) gContinued = 1;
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
      const ssize_t modes = ::write(fd, gCrashModes.data(), gCrashModes.size());
      const ssize_t written = ::write(fd, kDefaultLook.data(), kDefaultLook.size());
      static_cast<void>(modes);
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

// Where install keeps the disposition that was in force before.
struct sigaction* oldDisposition(int signalNumber) {
  return &gOld[static_cast<std::size_t>(signalNumber)];
}

template <typename Action>
void forEachNotified(Action action) {
  for (const int signalNumber : kNotified) action(signalNumber);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) action(signalNumber);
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
  forEachNotified([](int signalNumber) {
    setHandler(signalNumber, notifyHandler, SA_RESTART, oldDisposition(signalNumber));
  });
  for (const int signalNumber : kCrash) {
    setHandler(signalNumber, crashHandler, SA_RESETHAND, oldDisposition(signalNumber));
  }
  gInstalled = true;
}

void remove() {
  if (!gInstalled) return;
  const auto putBack = [](int signalNumber) {
    ::sigaction(signalNumber, oldDisposition(signalNumber), nullptr);
  };
  forEachNotified(putBack);
  for (const int signalNumber : kCrash) putBack(signalNumber);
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

void setCrashModes(std::string_view leave) { gCrashModes = leave; }

void stopProcess() {
  gContinued = 0;
  setHandler(SIGTSTP, SIG_DFL, 0, nullptr);
  ::raise(SIGTSTP);  // stops here as the default does; returns once continued
  setHandler(SIGTSTP, notifyHandler, SA_RESTART, nullptr);
  // In an orphaned process group the kernel drops a default SIGTSTP, since no shell
  // could continue the job; the stop was asked for from outside all the same.
  if (gContinued == 0) ::raise(SIGSTOP);
}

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
