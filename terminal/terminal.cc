// The terminal device: opening, raw mode, size, waits and the end.
#include "terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>

#include "terminal/terminal_signals.h"
#include "ends/program_end.h"
#include "terminal/raw_mode.h"
#include "terminal/terminal_answers.h"
#include "terminal/terminal_device.h"

namespace terminal {

namespace {

constexpr int kDefaultWidth = 80;
constexpr int kDefaultHeight = 25;

// Every key arrives as its bytes; output processing stays as it was.
void enterRawMode(const Terminal& terminal) {
  tty::enterRawMode(terminal.hold.settings, tty::Output::keep);
}

void readSize(Terminal& terminal) {
  winsize size{};
  if (::ioctl(terminal.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    terminal.columns = size.ws_col;
    terminal.rows = size.ws_row;
  } else {
    terminal.columns = kDefaultWidth;
    terminal.rows = kDefaultHeight;
  }
}

// The model keeps a text console's own sizes; any other terminal gets 80 x 25.
void applySizeRule(const Terminal& terminal, int& width, int& height) {
  const bool widthKept = terminal.columns == 40 || terminal.columns == 80;
  const bool heightKept = terminal.rows == 25 || terminal.rows == 43 || terminal.rows == 50;
  width = widthKept && heightKept ? terminal.columns : kDefaultWidth;
  height = widthKept && heightKept ? terminal.rows : kDefaultHeight;
}

void send(Terminal& terminal, std::string_view bytes) {
  if (terminal.fd < 0 || bytes.empty()) return;
  writeFully(terminal.fd, bytes);
  terminal.bytesSent += bytes.size();
  ++terminal.writesSent;
}

// The keys typed meanwhile are handed out first by readTyped.
void askForegroundToGiveBack(Terminal& terminal) {
  ForegroundAnswer answer = askForeground(terminal);
  terminal.typedAhead = std::move(answer.typed);
  if (!answer.colour.empty()) terminal.hold.foregroundBack = foregroundGiveBack(answer.colour);
}

void redrawWhole(Terminal& terminal) {
  readSize(terminal);
  invalidateTerminal(terminal);
}

// What a stop and an end give back of the look, once a screen set it: the modes, then
// the default look, in one write.
std::string lookToGiveBack(DeviceHold& hold) {
  if (!hold.modesSet) return {};
  hold.modesSet = false;
  return std::string(hold.modes.leave) + hold.foregroundBack + std::string(kDefaultLook);
}

struct PendingSignals {
  bool resized = false;
  bool resumed = false;
  int ending = 0;  // the first ending signal
};

// The signals other than the stops, which signals::stopIfAsked takes.
void takePendingSignals(PendingSignals& pending) {
  for (int signalNumber = signals::takePending(); signalNumber != 0;
       signalNumber = signals::takePending()) {
    if (signalNumber == SIGWINCH) {
      pending.resized = true;
    } else if (signalNumber == SIGCONT) {
      pending.resumed = true;
    } else if (pending.ending == 0) {
      pending.ending = signalNumber;
    }
  }
}

bool isOpenForReadingAndWriting(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) == O_RDWR;
}

// Standard input and output on one and the same terminal device.
bool standardStreamsShareATerminal() {
  unsigned long inputDevice = 0;
  unsigned long outputDevice = 0;
  return ::isatty(0) && ::isatty(1) && tty::terminalDevice(0, inputDevice) &&
         tty::terminalDevice(1, outputDevice) && inputDevice == outputDevice;
}

// Without a controlling terminal, the terminal of both standard streams is the console.
// A copy of a stream that is open for reading and writing serves, also where its device
// file cannot be opened (another user's terminal after su, a namespace without it);
// only when neither stream is, the device is opened afresh by its name. The copy is the
// program's own descriptor, closed at the end as /dev/tty is.
int openStandardTerminal() {
  if (!standardStreamsShareATerminal()) return -1;
  for (const int stream : {0, 1}) {
    if (isOpenForReadingAndWriting(stream)) return ::fcntl(stream, F_DUPFD_CLOEXEC, 3);
  }
  char name[256];
  if (::ttyname_r(0, name, sizeof name) != 0) return -1;
  // O_NOCTTY: it stays nobody's controlling terminal; O_NONBLOCK only while opening, so
  // that a serial line without carrier cannot hang the open.
  const int fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  const int flags = fd >= 0 ? ::fcntl(fd, F_GETFL) : -1;
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// The controlling terminal, else the terminal of both standard streams; -1 when neither.
int openConsoleDescriptor() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  return fd >= 0 ? fd : openStandardTerminal();
}

}  // namespace

ClosedStreams openClosedStandardStreams() {
  ClosedStreams closed;
  bool* const wasClosed[] = {&closed.input, &closed.output, &closed.error};
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    *wasClosed[fd] = true;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  return closed;
}

void openTerminal(Terminal& terminal, int& width, int& height) {
  const int fd = openConsoleDescriptor();
  if (fd >= 0) {
    openTerminalOn(terminal, fd, width, height);
    if (terminal.fd >= 0) {
      terminal.hold.ownsFd = true;
      return;
    }
    ::close(fd);
  }
  signals::install();  // headless: the ending signals still close the file
  terminal.hold.handlersInstalled = true;
  width = kDefaultWidth;
  height = kDefaultHeight;
}

void openTerminalOn(Terminal& terminal, int fd, int& width, int& height) {
  signals::install();
  terminal.hold.handlersInstalled = true;
  width = kDefaultWidth;
  height = kDefaultHeight;
  tty::SavedSettings saved = tty::SavedSettings::of(fd, tty::Apply::now);
  if (!saved.holds()) {
    terminal.fd = -1;  // not a terminal after all: headless
    return;
  }
  signals::setCrashRestore(fd, saved.settings());
  terminal.fd = terminal.hold.fd = fd;
  terminal.hold.settings = std::move(saved);
  enterRawMode(terminal);
  readSize(terminal);
  applySizeRule(terminal, width, height);
  const char* termName = std::getenv("TERM");
  const std::string_view name = termName == nullptr ? "" : termName;
  terminal.erasesInColour = erasesInColour(name);
  terminal.hold.modes = terminalModes(name);
  if (terminal.hold.modes.asksForeground) askForegroundToGiveBack(terminal);
  signals::setCrashModes(std::string(terminal.hold.modes.leave) + terminal.hold.foregroundBack);
}

bool isRedirected(const Terminal& terminal, int fd) {
  struct stat stream {};
  if (terminal.fd < 0 || ::fstat(fd, &stream) != 0 || !S_ISCHR(stream.st_mode) || !::isatty(fd)) {
    return true;
  }
  unsigned long streamDevice = 0;
  unsigned long consoleDevice = 0;
  return !tty::terminalDevice(fd, streamDevice) || !tty::terminalDevice(terminal.fd, consoleDevice) ||
         streamDevice != consoleDevice;
}

std::optional<unsigned long> consoleDeviceNumber(const Terminal& terminal) {
  unsigned long device = 0;
  if (terminal.fd < 0 || !tty::terminalDevice(terminal.fd, device)) return std::nullopt;
  return device;
}

void ringBell(Terminal& terminal, const model::ScreenState& screen) {
  syncTerminal(terminal, screen);
  ++terminal.beeps;
  if (terminal.bellSounded) return;
  send(terminal, "\a");
  terminal.bellSounded = terminal.fd >= 0;
}

void writeTerminal(Terminal& terminal, const std::string& bytes) {
  send(terminal, bytes);
  // The bytes may have moved the cursor or set colours.
  terminal.shownRow = terminal.shownColumn = 0;
  terminal.shownAttribute = 0xFF;
}

DeviceHold::DeviceHold(DeviceHold&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      ownsFd(std::exchange(other.ownsFd, false)),
      settings(std::move(other.settings)),
      modes(other.modes),
      foregroundBack(std::move(other.foregroundBack)),
      modesSet(std::exchange(other.modesSet, false)),
      handlersInstalled(std::exchange(other.handlersInstalled, false)) {}

DeviceHold& DeviceHold::operator=(DeviceHold&& other) noexcept {
  if (this != &other) {
    releaseDevice(*this);
    fd = std::exchange(other.fd, -1);
    ownsFd = std::exchange(other.ownsFd, false);
    settings = std::move(other.settings);
    modes = other.modes;
    foregroundBack = std::move(other.foregroundBack);
    modesSet = std::exchange(other.modesSet, false);
    handlersInstalled = std::exchange(other.handlersInstalled, false);
  }
  return *this;
}

DeviceHold::~DeviceHold() { releaseDevice(*this); }

void releaseDevice(DeviceHold& hold) {
  if (hold.fd >= 0) {
    writeFully(hold.fd, lookToGiveBack(hold));
    hold.settings.giveBack();
    if (hold.ownsFd) ::close(hold.fd);
    hold.fd = -1;
    hold.ownsFd = false;
  }
  if (hold.handlersInstalled) {
    signals::clearCrashRestore();
    signals::remove();
    hold.handlersInstalled = false;
  }
}

void closeTerminal(Terminal& terminal, const model::ScreenState& screen, EndCursor cursor) {
  if (terminal.closed) return;
  terminal.closed = true;
  // After an ending signal nothing may wait on a terminal that stopped reading: its
  // writes do not block, and the give-back makes room for itself.
  const bool ending = terminal.fd >= 0 && signals::endingArrived();
  const int flags = ending ? ::fcntl(terminal.fd, F_GETFL) : -1;
  if (flags >= 0) ::fcntl(terminal.fd, F_SETFL, flags | O_NONBLOCK);
  if (terminal.fd >= 0 && cursor == EndCursor::atScreenCursor) {
    syncTerminal(terminal, screen);
    bringCursorIntoView(terminal, screen);
  }
  const std::string look = terminal.fd >= 0 ? lookToGiveBack(terminal.hold) : std::string();
  if (ending && !look.empty()) {
    signals::giveBackAtEnd(terminal.fd, look);
    terminal.bytesSent += look.size();
    ++terminal.writesSent;
  } else if (terminal.fd >= 0) {
    writeTerminal(terminal, look);
  }
  // The descriptor may share its file description with the shell's streams.
  if (flags >= 0) ::fcntl(terminal.fd, F_SETFL, flags);
  releaseDevice(terminal.hold);
  terminal.fd = -1;
}

// Acts on the signals that arrived: a stop restores the terminals and stops (an ending
// signal that came with it wins); a resize or a continue redraws; an ending signal ends
// the program (after noting the new size, so the end's sync draws it whole).
void actOnPendingSignals(Terminal& terminal, const model::ScreenState& screen) {
  PendingSignals pending;
  while (signals::stopIfAsked()) {
  }
  takePendingSignals(pending);  // also the continue's own SIGCONT
  // A stop gave the modes back with the default look: the redraw sets them again.
  if (signals::takeModesGivenBack()) terminal.hold.modesSet = false;
  const bool redraw = pending.resized || pending.resumed;
  if (terminal.fd >= 0 && pending.resumed && terminal.hold.settings.holds()) enterRawMode(terminal);
  if (terminal.fd >= 0 && redraw) redrawWhole(terminal);
  if (pending.ending != 0) ends::endOnSignal(pending.ending);
  if (redraw) syncTerminal(terminal, screen);
}

int millisecondsLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Polls `fd` (if any) until it is readable or the time is up, acting on the signals
// that arrive meanwhile.
bool waitReadable(Terminal& terminal, const model::ScreenState& screen, int fd, int timeoutMs) {
  if (timeoutMs != 0) terminal.bellSounded = false;  // a beep after a wait is a new one
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    const int timeout = timeoutMs < 0 ? -1 : millisecondsLeft(deadline);
    if (fd < 0 && timeout < 0) return false;  // nothing to wait for
    const int ready = signals::pollOrSignal(fd, POLLIN, timeout, signals::Wake::any);
    if (ready >= 0) return ready > 0 && fd >= 0;  // a poll error: the reader meets it itself
    actOnPendingSignals(terminal, screen);
  }
}

void sleepHandlingSignals(Terminal& terminal, const model::ScreenState& screen, int timeoutMs) {
  waitReadable(terminal, screen, -1, std::max(timeoutMs, 0));
}

// Each write waits for room first, acting on stops meanwhile; once an ending signal has
// arrived, what finds no room at once is dropped, so that a full pipe or a terminal
// nobody reads cannot hold the end up.
bool writeFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    if (!signals::waitForRoom(fd)) return false;
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      continue;
    } else {
      return false;  // EPIPE, EIO after a hangup, a closed descriptor: the bytes are lost
    }
  }
  return true;
}

}  // namespace terminal
