#include "terminal/terminal_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "terminal/file_status.h"
#include "terminal/raw_mode.h"
#include "terminal/terminal_answers.h"
#include "terminal/terminal_device.h"
#include "terminal/terminal_render.h"
#include "terminal/terminal_signals.h"
#include "terminal/terminal_size.h"

namespace terminal {

namespace {

// Every key arrives as its bytes; output processing stays as it was.
void enterRawMode(const Terminal& terminal) {
  tty::enterRawMode(terminal.hold.settings, tty::Output::keep);
}

// The family's questions, where it has any; the keys typed meanwhile are handed out
// first by readTyped.
void askFamilysQuestions(Terminal& terminal, model::Clock& clock) {
  const TerminalModes& modes = terminal.hold.modes;
  const Questions questions{modes.asksCursorShape, modes.asksKeyboardProtocol, modes.asksForeground};
  TerminalAnswers answers;
  if (questions.cursorShape || questions.keyboardProtocol || questions.foreground) {
    answers = askTerminal(terminal, questions, clock);
  }
  terminal.typedAhead = std::move(answers.typed);
  terminal.exactKeys = answers.keyboardProtocol;
  terminal.hold.modeBytes = modeBytes(modes, answers);
}

bool isOpenForReadingAndWriting(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) == O_RDWR;
}

// Standard input and output on one and the same terminal device.
bool standardStreamsShareATerminal() {
  dev_t inputDevice = 0;
  dev_t outputDevice = 0;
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
// /dev/tty is an open of the program's own, so it is made non-blocking (a copy of a
// standard stream shares its state with the shell, and stays as it is).
int openConsoleDescriptor(bool& nonBlocking) {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  nonBlocking = fd >= 0;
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

void openTerminal(Terminal& terminal, std::string_view termName, model::Clock& clock, int& width,
                  int& height) {
  bool nonBlocking = false;
  const int fd = openConsoleDescriptor(nonBlocking);
  if (fd >= 0) {
    terminal.hold.nonBlocking = nonBlocking;  // also for the question asked at open
    openTerminalOn(terminal, fd, termName, clock, width, height);
    if (terminal.fd >= 0) {
      terminal.hold.ownsFd = true;
      return;
    }
    terminal.hold.nonBlocking = false;
    ::close(fd);
  }
  signals::install();  // headless: the ending signals still close the file
  terminal.hold.handlersInstalled = true;
  width = kDefaultWidth;
  height = kDefaultHeight;
}

void openTerminalOn(Terminal& terminal, int fd, std::string_view termName, model::Clock& clock,
                    int& width, int& height) {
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
  if (dev_t device = 0; tty::terminalDevice(fd, device)) terminal.device = device;
  enterRawMode(terminal);
  readSize(terminal);
  applySizeRule(terminal, width, height);
  terminal.erasesInColour = erasesInColour(termName);
  terminal.erasesInPen = erasesInPen(termName);
  terminal.hold.modes = terminalModes(termName);
  askFamilysQuestions(terminal, clock);
  signals::setLookGivenBack(lookGivenBack(terminal.hold));
}

// The console's own number was asked at open; only the stream's is asked here.
bool isRedirected(const Terminal& terminal, int fd) {
  struct stat stream {};
  if (terminal.fd < 0 || !terminal.device || !statusOf(fd, stream) ||
      !S_ISCHR(stream.st_mode) || !::isatty(fd)) {
    return true;
  }
  dev_t streamDevice = 0;
  return !tty::terminalDevice(fd, streamDevice) || streamDevice != *terminal.device;
}

std::optional<dev_t> consoleDeviceNumber(const Terminal& terminal) {
  if (terminal.fd < 0) return std::nullopt;
  return terminal.device;
}

void leaveHandlersToTheExit(Terminal& terminal) { terminal.hold.handlersDieWithProcess = true; }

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
  const std::string look = terminal.fd >= 0 ? takeLookToGiveBack(terminal.hold) : std::string();
  if (ending && !look.empty()) {
    signals::giveBackAtEnd(terminal.fd, look);
    terminal.bytesSent += look.size();
  } else if (terminal.fd >= 0) {
    writeTerminal(terminal, look);
  }
  // The descriptor may share its file description with the shell's streams.
  if (flags >= 0) ::fcntl(terminal.fd, F_SETFL, flags);
  releaseDevice(terminal.hold);
  terminal.fd = -1;
}

}  // namespace terminal
