// Signal handlers of the terminal device. These are the program's only globals: a
// handler can reach nothing else.
#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>

#include "ends/program_end.h"
#include "model/clock.h"
#include "terminal/raw_mode.h"

// The waits' deadlines are times past 2038 too on 32-bit targets (_TIME_BITS=64).
static_assert(sizeof(time_t) == 8, "build with _TIME_BITS=64");

namespace terminal {

namespace {

// Signals handled in the normal flow: resize, continue, the stops, and every signal
// whose default action ends the process (the real-time signals are added at run time,
// since the C library fixes their range then). SIGTRAP, SIGSYS and SIGXCPU dump core by
// default, but here they only come from outside (kill, the soft CPU-time limit; the
// program sets no breakpoint and no system-call filter), so they end in the ordered
// way, as SIGQUIT does.
constexpr std::array kNotified = {
    SIGWINCH, SIGCONT, SIGTSTP,   SIGTTIN, SIGTTOU,  // the ones that do not end
    SIGTERM,  SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
    SIGIO,    SIGPWR,  SIGSTKFLT, SIGXCPU, SIGTRAP, SIGSYS};
constexpr std::array kStops = {SIGTSTP, SIGTTIN, SIGTTOU};
// Signals of a crash: the terminal is restored in the handler, then the process dies.
constexpr std::array kCrash = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::array<volatile sig_atomic_t, NSIG> gArrived{};  // by signal number, until taken
// Set after any flag of gArrived, so that a look at the flags with none set (every key's
// wait) costs one load; cleared only by somethingArrived, when it finds none.
volatile sig_atomic_t gSomeArrived = 0;
volatile sig_atomic_t gEnding = 0;     // the first ending signal since install, 0: none
volatile sig_atomic_t gContinued = 0;  // a SIGCONT came since stopProcess began
volatile sig_atomic_t gStopping = 0;  // stopProcess has SIGTSTP at its default
bool gInstalled = false;
// The notified signals but SIGTTIN and SIGTTOU, blocked from install on and opened only
// inside the waits (and around the few calls that may block outside them), so that a
// signal arriving just before a wait is never missed and the normal flow pays no mask
// change per wait. SIGTTIN and SIGTTOU stay open: blocked, the terminal would let a
// background read fail with EIO and a background write or settings change through,
// instead of stopping the process.
sigset_t gBlockedSet;
sigset_t gOpenMask;  // the mask before install: the one in force inside the waits
std::array<struct sigaction, NSIG> gOld{};  // by signal number

termios gCrashSettings{};
volatile sig_atomic_t gCrashFd = -1;
volatile sig_atomic_t gScreenHeld = 0;  // a drawn screen holds the terminal's look
volatile sig_atomic_t gDrawn = 0;       // a screen was drawn since the open
// Set at open, before the first draw; a copy, so that the handlers
// never read storage that the normal flow moves or frees.
std::array<char, 512> gLookGivenBack{};
volatile sig_atomic_t gLookGivenBackSize = 0;
bool gModesGivenBack = false;  // a stop sent gLookGivenBack (normal flow only)

// A terminal named as the frame file, given back at a stop (normal flow only).
int gDeviceFd = -1;
termios gDeviceSettings{};

bool isStop(int signalNumber) {
  return signalNumber == SIGTSTP || signalNumber == SIGTTIN || signalNumber == SIGTTOU;
}

// Of the notified signals, those that end the process by default.
bool isEnding(int signalNumber) {
  return signalNumber != SIGWINCH && signalNumber != SIGCONT && !isStop(signalNumber);
}

void setHandler(int signalNumber, void (*handler)(int), int flags, struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signalNumber, &action, old);
}

// Raises `signalNumber` under its default disposition (the one before kept in `old`),
// also where it is blocked (in its own handler): its default action (a stop, the end)
// takes effect here.
void raiseByDefault(int signalNumber, struct sigaction* old) {
  setHandler(signalNumber, SIG_DFL, 0, old);
  ::raise(signalNumber);  // pending while blocked
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &own, nullptr);
}

// The terminal sent SIGTTIN or SIGTTOU because the program touched it from the
// background: the process stops here, as by the default, and the interrupted call is
// made again (SA_RESTART) once it is continued.
void stopAsTheTerminalAsks(int signalNumber) {
  struct sigaction mine {};
  raiseByDefault(signalNumber, &mine);
  ::sigaction(signalNumber, &mine, nullptr);
}

// The type of an SA_SIGINFO handler is fixed: `info` cannot point to const.
// cppcheck-suppress constParameterCallback
extern "C" void notifyHandler(int signalNumber, siginfo_t* info, void* /*context*/) {
  const int savedErrno = errno;
  if ((signalNumber == SIGTTIN || signalNumber == SIGTTOU) && info != nullptr &&
      info->si_code == SI_KERNEL) {
    stopAsTheTerminalAsks(signalNumber);
  } else if (signalNumber == SIGTTIN || signalNumber == SIGTTOU) {
    // Sent from outside, a stop like SIGTSTP. These two are not blocked, so one that
    // comes between a wait's look at the flags and its sleep would not wake it: a
    // SIGTSTP made pending (blocked outside the waits) wakes the next wait at once.
    gArrived[static_cast<std::size_t>(signalNumber)] = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gSomeArrived = 1;
    if (gStopping == 0) ::raise(SIGTSTP);
  } else {
    if (signalNumber == SIGCONT) gContinued = 1;
    if (isEnding(signalNumber) && gEnding == 0) gEnding = signalNumber;
    gArrived[static_cast<std::size_t>(signalNumber)] = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gSomeArrived = 1;
  }
  errno = savedErrno;
}

// How long a crash waits for a terminal to take the give-back: a terminal that reads
// takes it at once, and one that stopped reading must not hold the death up.
constexpr int kCrashRoomWaitMs = 100;

// The modes' give-back and the default look (lookGivenBack of terminal.h), as a
// handler can send them: what a crash and a stop leave the console with.
std::string_view lookGivenBack() {
  return {gLookGivenBack.data(), static_cast<std::size_t>(gLookGivenBackSize)};
}

// At a crash: the give-back goes out without ever blocking. The terminal gets a short
// while to make room; where the bytes still do not fit, the output that it has not
// taken is thrown away (it is the screen's, and the terminal's modes matter more).
void giveBackAtCrash(int fd) {
  const std::string_view look = lookGivenBack();
  pollfd entry{fd, POLLOUT, 0};
  ::poll(&entry, 1, kCrashRoomWaitMs);
  if (!signals::writeWithoutBlocking(fd, look)) {
    ::tcflush(fd, TCOFLUSH);
    signals::writeWithoutBlocking(fd, look);
  }
}

extern "C" void crashHandler(int signalNumber) {
  const int fd = gCrashFd;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the settings are read after fd
  if (fd >= 0) {
    if (gScreenHeld) giveBackAtCrash(fd);
    ::tcsetattr(fd, TCSANOW, &gCrashSettings);
  }
  // SA_RESETHAND has put back the default; the signal is blocked here, so the raise
  // takes effect when the handler returns.
  ::raise(signalNumber);
}

// No SA_RESTART, so that a blocking call is interrupted for the signal; but a stop the
// terminal asks for makes its call again (see stopAsTheTerminalAsks).
void setNotifyHandler(int signalNumber, struct sigaction* old) {
  struct sigaction action {};
  action.sa_sigaction = notifyHandler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  if (signalNumber == SIGTTIN || signalNumber == SIGTTOU) action.sa_flags |= SA_RESTART;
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

bool arrived(int signalNumber) { return gArrived[static_cast<std::size_t>(signalNumber)] != 0; }

// Whether any flag is set. The mark is cleared before the look, so that a handler that
// runs meanwhile sets it again.
bool somethingArrived() {
  if (gSomeArrived == 0) return false;
  gSomeArrived = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (arrived(signalNumber)) {
      gSomeArrived = 1;
      return true;
    }
  }
  return false;
}

bool take(int signalNumber) {
  if (!arrived(signalNumber)) return false;
  gArrived[static_cast<std::size_t>(signalNumber)] = 0;
  return true;
}

bool wakes(int signalNumber, signals::Wake wake) {
  switch (wake) {
    case signals::Wake::any: return true;
    case signals::Wake::stop: return isStop(signalNumber);
    case signals::Wake::stopOrEnding: return isStop(signalNumber) || isEnding(signalNumber);
  }
  return true;
}

bool anyArrived(signals::Wake wake) {
  if (!somethingArrived()) return false;
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (arrived(signalNumber) && wakes(signalNumber, wake)) return true;
  }
  return false;
}

bool takeStops() {
  if (!somethingArrived()) return false;
  bool any = false;
  for (const int signalNumber : kStops) any = take(signalNumber) || any;
  return any;
}

// Another process group has the terminal: it is not this program's to give back.
bool inBackground(int fd) {
  const pid_t foreground = ::tcgetpgrp(fd);
  return foreground > 0 && foreground != ::getpgrp();
}

// At a stop: the terminals as they were before the program. The default look goes out
// only where the console takes it at once, so that a console nobody reads cannot hold
// the stop up.
void giveBackTerminals() {
  const int fd = gCrashFd;
  if (fd >= 0 && !inBackground(fd)) {
    pollfd entry{fd, POLLOUT, 0};
    if (gDrawn != 0 && ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLOUT) != 0) {
      signals::writeWithoutBlocking(fd, lookGivenBack());
      gModesGivenBack = true;
    }
    ::tcsetattr(fd, TCSANOW, &gCrashSettings);
    gScreenHeld = 0;
  }
  if (gDeviceFd >= 0) ::tcsetattr(gDeviceFd, TCSANOW, &gDeviceSettings);
}

// At the continue: raw mode again at once, also where the program goes on blocked in a
// write (the console's waits redraw once it gets there).
void putTerminalsInRawMode() {
  const int fd = gCrashFd;
  if (fd >= 0) {
    const termios raw = tty::rawSettings(gCrashSettings, tty::Output::keep);
    ::tcsetattr(fd, TCSANOW, &raw);
  }
  if (gDeviceFd >= 0) {
    const termios raw = tty::rawSettings(gDeviceSettings, tty::Output::untranslated);
    ::tcsetattr(gDeviceFd, TCSANOW, &raw);
  }
}

// A ppoll limit of `milliseconds` (0 or more).
timespec pollLimit(int milliseconds) {
  return {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
}

}  // namespace

}  // namespace terminal

namespace terminal::signals {

void install() {
  if (gInstalled) return;
  for (volatile sig_atomic_t& flag : gArrived) flag = 0;
  gEnding = 0;
  setHandler(SIGPIPE, SIG_IGN, 0, nullptr);
  setHandler(SIGXFSZ, SIG_IGN, 0, nullptr);
  sigemptyset(&gBlockedSet);
  forEachNotified([](int signalNumber) {
    setNotifyHandler(signalNumber, oldDisposition(signalNumber));
    if (signalNumber != SIGTTIN && signalNumber != SIGTTOU) sigaddset(&gBlockedSet, signalNumber);
  });
  for (const int signalNumber : kCrash) {
    setHandler(signalNumber, crashHandler, SA_RESETHAND, oldDisposition(signalNumber));
  }
  // The program starts no other program, so no child inherits this mask; at the exit
  // it dies with the process and is not given back.
  ::sigprocmask(SIG_BLOCK, &gBlockedSet, &gOpenMask);
  gInstalled = true;
}

void remove() {
  if (!gInstalled) return;
  // Signals still pending go to the handlers (and are forgotten below), not to the
  // dispositions put back.
  ::sigprocmask(SIG_SETMASK, &gOpenMask, nullptr);
  const auto putBack = [](int signalNumber) {
    ::sigaction(signalNumber, oldDisposition(signalNumber), nullptr);
  };
  forEachNotified(putBack);
  for (const int signalNumber : kCrash) putBack(signalNumber);
  for (volatile sig_atomic_t& flag : gArrived) flag = 0;
  gEnding = 0;
  gInstalled = false;
}

int takePending() {
  if (!somethingArrived()) return 0;
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (!isStop(signalNumber) && take(signalNumber)) return signalNumber;
  }
  return 0;
}

bool endingArrived() {
  deliverPending();
  return gEnding != 0;
}

int takeEnding() {
  if (!somethingArrived()) return 0;
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (isEnding(signalNumber) && take(signalNumber)) return signalNumber;
  }
  return 0;
}

int pollOrSignal(int fd, short events, int timeoutMs, Wake wake) {
  // A wait that a signal interrupts without ending it goes on until the same deadline,
  // on the real form of the one clock.
  const model::Clock clock{};
  std::optional<model::ClockTime> deadline;
  if (timeoutMs > 0) deadline = model::clockNow(clock) + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (anyArrived(wake)) return -1;
    timespec limit = pollLimit(deadline ? model::sleepMilliseconds(clock, deadline) : 0);
    pollfd entry{fd, events, 0};
    // The signals are opened only inside the wait, so none is missed before it.
    const int ready = ::ppoll(&entry, 1, timeoutMs < 0 ? nullptr : &limit, gInstalled ? &gOpenMask : nullptr);
    if (ready >= 0) return std::min(ready, 1);
    if (errno != EINTR) return 1;
    // A signal that does not end this wait (a resize while a transfer waits, a stop the
    // terminal asked for and that was answered): the wait goes on for the time left.
  }
}

OpenToSignals::OpenToSignals() : opened_(gInstalled) {
  if (opened_) ::sigprocmask(SIG_SETMASK, &gOpenMask, &saved_);
}

OpenToSignals::~OpenToSignals() {
  if (opened_) ::sigprocmask(SIG_SETMASK, &saved_, nullptr);
}

void deliverPending() {
  if (!gInstalled) return;
  sigset_t pending;
  if (::sigpending(&pending) != 0) return;
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (sigismember(&gBlockedSet, signalNumber) == 1 && sigismember(&pending, signalNumber) == 1) {
      const OpenToSignals open;  // the handlers run as the mask opens
      return;
    }
  }
}

bool stopIfAsked() {
  if (!takeStops()) return false;
  if (gEnding != 0) return false;  // the end comes first
  giveBackTerminals();
  stopProcess();
  takeStops();  // answered by this stop, also one that giving the settings back caused
  putTerminalsInRawMode();
  return true;
}

bool waitForRoom(int fd) {
  if (fd < 0) return false;
  for (;;) {
    stopIfAsked();
    const bool ending = gEnding != 0;
    const Wake wake = ending ? Wake::stop : Wake::stopOrEnding;
    const int ready = pollOrSignal(fd, POLLOUT, ending ? 0 : -1, wake);
    if (ready > 0) return true;
    if (ready == 0) return false;
  }
}

void waitForDevice(int fd, Transfer transfer) {
  const short events = transfer == Transfer::read ? POLLIN : POLLOUT;
  for (;;) {
    stopIfAsked();
    if (const int ending = takeEnding(); ending != 0) ends::endOnSignal(ending);
    if (pollOrSignal(fd, events, -1, Wake::stopOrEnding) > 0) return;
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
  gScreenHeld = 0;
  gDrawn = 0;
}

void setScreenDrawn() {
  gScreenHeld = 1;
  gDrawn = 1;
}

void setDeviceRestore(int fd, const termios& settings) {
  gDeviceSettings = settings;
  gDeviceFd = fd;
}

void clearDeviceRestore() { gDeviceFd = -1; }

void setLookGivenBack(std::string_view look) {
  gLookGivenBackSize = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::size_t size = std::min(look.size(), gLookGivenBack.size());
  std::copy_n(look.begin(), size, gLookGivenBack.begin());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gLookGivenBackSize = static_cast<sig_atomic_t>(size);
}

bool takeModesGivenBack() { return std::exchange(gModesGivenBack, false); }

bool writeEveryByte(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

bool writeWithoutBlocking(int fd, std::string_view bytes) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const bool whole = writeEveryByte(fd, bytes);  // false: no room (EAGAIN), or the terminal is gone
  // The descriptor may share its file description with the shell's streams.
  if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags);
  return whole;
}

bool giveBackAtEnd(int fd, std::string_view bytes) {
  if (writeWithoutBlocking(fd, bytes)) return true;
  ::tcflush(fd, TCOFLUSH);
  return writeWithoutBlocking(fd, bytes);
}

void stopProcess() {
  gContinued = 0;
  gStopping = 1;
  setHandler(SIGTSTP, SIG_DFL, 0, nullptr);
  ::raise(SIGTSTP);  // pending where blocked; stops as the default does once open
  {
    // SIGTSTP open for the stop, SIGCONT for its handler to note the continue.
    sigset_t stopAndContinue;
    sigemptyset(&stopAndContinue);
    sigaddset(&stopAndContinue, SIGTSTP);
    sigaddset(&stopAndContinue, SIGCONT);
    sigset_t saved;
    ::sigprocmask(SIG_UNBLOCK, &stopAndContinue, &saved);
    setNotifyHandler(SIGTSTP, nullptr);
    // In an orphaned process group the kernel drops a default SIGTSTP, since no shell
    // could continue the job; the stop was asked for from outside all the same.
    if (gContinued == 0) ::raise(SIGSTOP);
    ::sigprocmask(SIG_SETMASK, &saved, nullptr);
  }
  gStopping = 0;
}

}  // namespace terminal::signals

namespace terminal {

void killBySignal(int signalNumber) {
  raiseByDefault(signalNumber, nullptr);
  std::_Exit(128 + signalNumber);  // only if the signal did not end the process
}

}  // namespace terminal
