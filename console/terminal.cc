// The terminal device: opening, raw mode, size, waits and the end.
#include "console/terminal.h"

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
#include <cstring>

#include "console/terminal_signals.h"
#include "editor/program_end.h"

namespace console {

namespace {

constexpr int kDefaultWidth = 80;
constexpr int kDefaultHeight = 25;

termios savedTermios(const Terminal& terminal) {
  termios settings{};
  std::memcpy(&settings, terminal.savedSettings.data(),
              std::min(sizeof settings, terminal.savedSettings.size()));
  return settings;
}

// Every key arrives as its bytes: no line editing, echo, signal keys, flow control or
// CR translation. Output processing stays as it was.
termios rawFrom(const termios& saved) {
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void enterRawMode(Terminal& terminal) {
  const termios raw = rawFrom(savedTermios(terminal));
  terminal.rawMode = ::tcsetattr(terminal.fd, TCSANOW, &raw) == 0 || terminal.rawMode;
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
}

// The device behind a terminal descriptor. /dev/tty has a device number of its own, so
// the kernel is asked for the terminal it stands for.
bool terminalDevice(int fd, unsigned long& device) {
#ifdef TIOCGDEV
  unsigned int number = 0;
  if (::ioctl(fd, TIOCGDEV, &number) == 0) {
    device = number;
    return true;
  }
#endif
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  device = status.st_rdev;
  return true;
}

void redrawWhole(Terminal& terminal) {
  readSize(terminal);
  invalidateTerminal(terminal);
}

// Acts on the signals that arrived: a resize or a continue redraws, an ending signal
// ends the program (after noting the new size, so the end's sync draws it whole).
void handleSignals(Terminal& terminal, const ScreenState& screen) {
  bool resized = false;
  bool resumed = false;
  int ending = 0;
  for (int signalNumber = signals::takePending(); signalNumber != 0;
       signalNumber = signals::takePending()) {
    if (signalNumber == SIGWINCH) {
      resized = true;
    } else if (signalNumber == SIGCONT) {
      resumed = true;
    } else if (ending == 0) {
      ending = signalNumber;
    }
  }
  if (terminal.fd >= 0 && resumed && terminal.rawMode) enterRawMode(terminal);
  if (terminal.fd >= 0 && (resized || resumed)) redrawWhole(terminal);
  if (ending != 0) editor::endOnSignal(ending);
  if (resized || resumed) syncTerminal(terminal, screen);
}

int millisecondsLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Polls `fd` (if any) and the signal pipe until `fd` is readable or the time is up.
bool waitFor(Terminal& terminal, const ScreenState& screen, int fd, int timeoutMs) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    const int timeout = timeoutMs < 0 ? -1 : millisecondsLeft(deadline);
    if (fd < 0 && timeout < 0) return false;  // nothing to wait for
    pollfd entries[2] = {{fd, POLLIN, 0}, {signals::pipeFd(), POLLIN, 0}};
    const int ready = ::poll(entries, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return fd >= 0;  // let the reader meet the error itself
    }
    if (entries[1].revents != 0) handleSignals(terminal, screen);
    if (fd >= 0 && entries[0].revents != 0) return true;
    if (ready == 0) return false;
  }
}

}  // namespace

void openClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

void openTerminal(Terminal& terminal, int& width, int& height) {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    openTerminalOn(terminal, fd, width, height);
    if (terminal.fd >= 0) {
      terminal.ownsFd = true;
      return;
    }
    ::close(fd);
  }
  signals::install();  // headless: the ending signals still close the file
  width = kDefaultWidth;
  height = kDefaultHeight;
}

void openTerminalOn(Terminal& terminal, int fd, int& width, int& height) {
  signals::install();
  width = kDefaultWidth;
  height = kDefaultHeight;
  termios saved{};
  if (::tcgetattr(fd, &saved) != 0) {
    terminal.fd = -1;  // not a terminal after all: headless
    return;
  }
  terminal.fd = fd;
  terminal.savedSettings.assign(reinterpret_cast<const char*>(&saved), sizeof saved);
  signals::setCrashRestore(fd, saved);
  enterRawMode(terminal);
  readSize(terminal);
  applySizeRule(terminal, width, height);
  const char* termName = std::getenv("TERM");
  terminal.erasesInColour = erasesInColour(termName == nullptr ? "" : termName);
}

bool isRedirected(const Terminal& terminal, int fd) {
  struct stat stream {};
  if (terminal.fd < 0 || ::fstat(fd, &stream) != 0 || !S_ISCHR(stream.st_mode) || !::isatty(fd)) {
    return true;
  }
  unsigned long streamDevice = 0;
  unsigned long consoleDevice = 0;
  return !terminalDevice(fd, streamDevice) || !terminalDevice(terminal.fd, consoleDevice) ||
         streamDevice != consoleDevice;
}

void resizeTerminal(Terminal& terminal, const ScreenState& screen) {
  if (terminal.fd < 0) return;
  redrawWhole(terminal);
  syncTerminal(terminal, screen);
}

void resumeTerminal(Terminal& terminal, const ScreenState& screen) {
  if (terminal.fd < 0) return;
  if (terminal.rawMode) enterRawMode(terminal);
  redrawWhole(terminal);
  syncTerminal(terminal, screen);
}

void ringBell(Terminal& terminal, const ScreenState& screen) {
  syncTerminal(terminal, screen);
  ++terminal.beeps;
  send(terminal, "\a");
}

void writeTerminal(Terminal& terminal, const std::string& bytes) {
  send(terminal, bytes);
  // The bytes may have moved the cursor or set colours.
  terminal.shownRow = terminal.shownColumn = 0;
  terminal.shownAttribute = 0xFF;
}

void closeTerminal(Terminal& terminal, const ScreenState& screen, bool touched, bool keepCursor) {
  if (terminal.closed) return;
  terminal.closed = true;
  if (terminal.fd >= 0) {
    if (touched) {
      if (!keepCursor) {
        syncTerminal(terminal, screen);
        bringCursorIntoView(terminal, screen);
      }
      writeTerminal(terminal, "\x1b[0m\x1b[0 q\x1b[?25h");  // default colours and cursor
    }
    if (terminal.rawMode) {
      const termios saved = savedTermios(terminal);
      ::tcsetattr(terminal.fd, TCSANOW, &saved);
      terminal.rawMode = false;
    }
    if (terminal.ownsFd) ::close(terminal.fd);
    terminal.fd = -1;
  }
  signals::clearCrashRestore();
  signals::remove();
}

bool waitReadable(Terminal& terminal, const ScreenState& screen, int fd, int timeoutMs) {
  return waitFor(terminal, screen, fd, timeoutMs);
}

void pauseBriefly(Terminal& terminal, const ScreenState& screen, int timeoutMs) {
  waitFor(terminal, screen, -1, std::max(timeoutMs, 0));
}

bool writeFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd entry{fd, POLLOUT, 0};
      if (::poll(&entry, 1, -1) < 0 && errno != EINTR) return false;
    } else {
      return false;  // EPIPE, EIO after a hangup, a closed descriptor: the bytes are lost
    }
  }
  return true;
}

}  // namespace console
