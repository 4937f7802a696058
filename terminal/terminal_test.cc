#include "terminal/terminal_open.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iterator>

#include "terminal/terminal_input.h"
#include "terminal/terminal_render.h"
#include "terminal/terminal_signals.h"
#include "terminal/terminal_waits.h"
#include "tests/support/child_process.h"
#include "tests/support/process_status.h"
#include "tests/support/test_pty.h"
#include "tests/support/test_vt.h"
#include "tests/support/unanswered_open.h"
#include "ends/program_end.h"

namespace terminal {
namespace {

using testing::Pty;

termios settingsOf(int fd) {
  termios settings{};
  tcgetattr(fd, &settings);
  return settings;
}

// Compared field by field, since memcmp would also look at padding; the speeds go through their
// accessors, because where termios keeps them is up to the C library.
bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc)) &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// -1 stands for no descriptor. closeWrite resets `write`, so the destructor can call it again
// after a test has closed that end early; a second close of the same number could hit an unrelated
// descriptor that has reused it.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int ends[2];
    if (::pipe(ends) == 0) {
      read = ends[0];
      write = ends[1];
    }
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    closeWrite();
  }
  void closeWrite() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

// Runs `body` in a child process with no core dump; returns its wait status.
template <typename Body>
int inChild(Body body) {
  const pid_t child = testing_support::startChild([&] {
    // The crash signals, and some of the ending ones such as SIGQUIT, dump core by default; the
    // limit of 0 keeps core files out of the working directory.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    body();
    // Leaves without the destructors and exit handlers that the child copied from the test runner.
    // A status of 0 thus means that `body` ran to its end; bodies report a failure by an _exit
    // code of their own.
    _exit(0);
  });
  return testing_support::waitForChild(child, std::chrono::seconds(60)).waitStatus;
}

// A console terminal on a pseudo-terminal, with a screen that has been drawn once.
struct TerminalTest : ::testing::Test {
  Pty pty{80, 25};
  termios original = settingsOf(pty.slave);
  Terminal terminal;
  model::ScreenState screen;
  model::Clock clock;  // the real one: the waits below sleep in poll

  void SetUp() override {
    int width = 0;
    int height = 0;
    testing::openUnanswered(terminal, pty, "xterm", width, height);
    screen = model::makeScreenState(width, height);
    screen.touched = true;
    syncTerminal(terminal, screen);
    pty.readOutput();
  }
  void TearDown() override { closeTerminal(terminal, screen, EndCursor::afterReport); }

  // Reads by count and not until silence: with `before` at 500 and bytesSent at 512 it asks for 12
  // bytes. The output up to `before` must have been read already.
  std::string sentSince(std::uint64_t before) { return pty.readBytes(terminal.bytesSent - before); }
};

TEST_F(TerminalTest, RawModeIsSetAndTheSettingsComeBackExactly) {
  const termios raw = settingsOf(pty.slave);
  // With ISIG off, Ctrl+C arrives as a byte and raises no signal; with ICRNL off below, Enter
  // stays 13 and does not become 10; VMIN of 1 makes a read wait for at least one byte.
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_TRUE(terminal.hold.settings.holds());

  closeTerminal(terminal, screen, EndCursor::atScreenCursor);
  EXPECT_TRUE(sameSettings(settingsOf(pty.slave), original));
  EXPECT_FALSE(terminal.hold.settings.holds());
  // Drains what the first end sent, so that the empty output expected at the bottom speaks for the
  // second end alone.
  pty.readOutput();
  EXPECT_EQ(terminal.fd, -1);
  EXPECT_EQ(fcntl(pty.slave, F_GETFD), 0) << "a descriptor given by the caller stays open";

  // A second end changes nothing, even after the settings were changed again.
  termios changed = original;
  // Makes the settings differ from the saved ones: if the second end restored once more, echo
  // would be back on and the comparison would fail.
  changed.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(pty.slave, TCSANOW, &changed);
  closeTerminal(terminal, screen, EndCursor::atScreenCursor);
  EXPECT_TRUE(sameSettings(settingsOf(pty.slave), changed));
  EXPECT_EQ(pty.readOutput(), "");
}

// `columns` and `rows` are what the terminal reports, `width` and `height` the screen size the
// program is to use.
struct SizeCase {
  int columns;
  int rows;
  int width;
  int height;
};

TEST(TerminalSize, TextConsoleSizesAreKeptOthersGiveEightyByTwentyFive) {
  const SizeCase cases[] = {
      {80, 25, 80, 25}, {80, 24, 80, 25}, {40, 25, 40, 25}, {80, 50, 80, 50},
      {80, 43, 80, 43}, {40, 50, 40, 50}, {120, 40, 80, 25}, {81, 25, 80, 25},
      {40, 24, 80, 25}, {132, 50, 80, 25},
  };
  for (const SizeCase& c : cases) {
    Pty pty(c.columns, c.rows);
    Terminal terminal;
    int width = 0;
    int height = 0;
    testing::openUnanswered(terminal, pty, "xterm", width, height);
    EXPECT_EQ(width, c.width) << c.columns << "x" << c.rows;
    EXPECT_EQ(height, c.height) << c.columns << "x" << c.rows;
    EXPECT_EQ(terminal.columns, c.columns);
    EXPECT_EQ(terminal.rows, c.rows);
    closeTerminal(terminal, model::makeScreenState(width, height), EndCursor::atScreenCursor);
  }
}

TEST_F(TerminalTest, StreamsOtherThanTheConsoleTerminalAreRedirected) {
  // A new descriptor number for the same terminal: the check must compare the devices, not the
  // numbers.
  const int sameDevice = dup(pty.slave);
  EXPECT_FALSE(isRedirected(terminal, sameDevice));
  close(sameDevice);

  Pipe pipe;
  Pty other(80, 25);
  const int devNull = open("/dev/null", O_RDWR);
  // A writable array, since mkstemp puts the chosen name in place of the X's.
  char name[] = "/tmp/terminal_test_XXXXXX";
  const int file = mkstemp(name);
  // The file lives on until its descriptor is closed, so nothing is left in /tmp even when an
  // expectation fails.
  unlink(name);
  EXPECT_TRUE(isRedirected(terminal, pipe.read));
  EXPECT_TRUE(isRedirected(terminal, devNull)) << "a character device but not a terminal";
  EXPECT_TRUE(isRedirected(terminal, other.slave)) << "a terminal, but not the console";
  EXPECT_TRUE(isRedirected(terminal, file));
  EXPECT_TRUE(isRedirected(Terminal{}, pty.slave)) << "headless: there is no console";
  close(devNull);
  close(file);
}

// The program opens /dev/tty, whose own device number differs from the terminal's: a
// standard stream on the controlling terminal must still count as the console.
TEST(TerminalOpen, StreamsOnTheControllingTerminalAreNotRedirected) {
  Pty pty(80, 25);
  Pty other(80, 25);
  const int status = inChild([&] {
    setsid();
    if (ioctl(pty.slave, TIOCSCTTY, 0) != 0) _exit(10);
    Terminal terminal;
    model::Clock clock = model::drivenClock();  // no answer comes: the open only looks
    int width, height;
    openTerminal(terminal, "xterm", clock, width, height);
    if (terminal.fd < 0) _exit(11);
    if (isRedirected(terminal, pty.slave)) _exit(12);
    if (!isRedirected(terminal, other.slave)) _exit(13);
    const int opened = terminal.fd;
    closeTerminal(terminal, model::ScreenState{}, EndCursor::atScreenCursor);
    if (fcntl(opened, F_GETFD) != -1) _exit(14);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no controlling terminal, 11: headless, "
                                       "12: console counted as redirected, 13: other terminal "
                                       "counted as console, 14: /dev/tty left open";
}

// How standard input and output are set up for a program with no controlling terminal.
enum class Streams {
  oneTerminalReadWrite,     // both a copy of the terminal, open for reading and writing
  oneTerminalEachOneWay,    // the terminal opened by name, reading only and writing only
  inputTerminalOutputPipe,  // only standard input is a terminal
  inputPipeOutputTerminal,  // only standard output is a terminal
  twoTerminals,             // each a terminal, but two different ones
};

std::string nameOf(int fd) {
  char name[256];
  return ::ttyname_r(fd, name, sizeof name) == 0 ? name : "";
}

// Replaces descriptors 0 and 1 of the calling process, so it is called only in a child.
void arrangeStreams(Streams streams, const Pty& pty, const Pty& other, const Pipe& pipe) {
  const std::string name = nameOf(pty.slave);
  switch (streams) {
    case Streams::oneTerminalReadWrite:
      dup2(pty.slave, 0);
      dup2(pty.slave, 1);
      break;
    case Streams::oneTerminalEachOneWay:
      // O_NOCTTY matters here: the child leads a session without a controlling terminal, and a
      // plain open of a terminal could make it the controlling one, so that /dev/tty would work
      // and the case under test be gone. Opening by name also gives each stream its own one-way
      // access, where a dup2 of the slave would allow both directions.
      dup2(open(name.c_str(), O_RDONLY | O_NOCTTY), 0);
      dup2(open(name.c_str(), O_WRONLY | O_NOCTTY), 1);
      break;
    case Streams::inputTerminalOutputPipe:
      dup2(pty.slave, 0);
      dup2(pipe.write, 1);
      break;
    case Streams::inputPipeOutputTerminal:
      dup2(pipe.read, 0);
      dup2(pty.slave, 1);
      break;
    case Streams::twoTerminals:
      dup2(pty.slave, 0);
      dup2(other.slave, 1);
      break;
  }
}

// The console of a process without a controlling terminal whose standard streams are
// both `pty`: raw mode, keys read and screens written through it, neither stream
// redirected, and at the end the settings back and only its own descriptor closed.
// Returns what went wrong, or "".
std::string checkConsoleOnStandardStreams(const Pty& pty, const termios& original) {
  Terminal terminal;
  model::Clock clock = model::drivenClock();  // no answer comes: the open only looks
  int width, height;
  testing::openUnansweredWith(pty, "xterm", [&] { openTerminal(terminal, "xterm", clock, width, height); });
  if (terminal.fd < 0) return "headless";
  if (terminal.fd <= 2) return "a standard stream taken as the console's own descriptor";
  if (open("/dev/tty", O_RDWR) >= 0) return "the terminal became the controlling terminal";
  if (isRedirected(terminal, 0) || isRedirected(terminal, 1)) return "a stream counted as redirected";
  if ((settingsOf(pty.slave).c_lflag & (ICANON | ECHO | ISIG)) != 0) return "not in raw mode";
  writeTerminal(terminal, "drawn");
  if (pty.readBytes(5) != "drawn") return "bytes sent to the console did not arrive";
  if (::write(pty.master, "\r", 1) != 1) return "could not type";
  char key = 0;
  if (::read(terminal.fd, &key, 1) != 1 || key != '\r') return "Enter did not arrive as 13";
  const int opened = terminal.fd;
  closeTerminal(terminal, model::ScreenState{}, EndCursor::atScreenCursor);
  if (!sameSettings(settingsOf(pty.slave), original)) return "settings not restored";
  if (fcntl(opened, F_GETFD) != -1) return "the console's descriptor left open";
  if (fcntl(0, F_GETFD) == -1 || fcntl(1, F_GETFD) == -1) return "a standard stream closed";
  return "";
}

// Without a controlling terminal, one terminal on both standard streams is the console;
// anything else stays headless, with both streams counted as redirected.
TEST(TerminalOpen, WithoutAControllingTerminalTheStreamsTerminalIsTheConsole) {
  struct Case {
    const char* name;
    Streams streams;
    bool console;
  };
  const Case cases[] = {
      {"one terminal, read-write", Streams::oneTerminalReadWrite, true},
      {"one terminal, each stream one way", Streams::oneTerminalEachOneWay, true},
      {"only input a terminal", Streams::inputTerminalOutputPipe, false},
      {"only output a terminal", Streams::inputPipeOutputTerminal, false},
      {"two different terminals", Streams::twoTerminals, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty(80, 25);
    Pty other(80, 25);
    const termios original = settingsOf(pty.slave);
    Pipe streamPipe;
    Pipe report;
    const int status = inChild([&] {
      if (setsid() < 0 || open("/dev/tty", O_RDWR) >= 0) _exit(10);
      arrangeStreams(c.streams, pty, other, streamPipe);
      std::string failure;
      if (c.console) {
        failure = checkConsoleOnStandardStreams(pty, original);
      } else {
        Terminal terminal;
        model::Clock clock = model::drivenClock();
        int width, height;
        openTerminal(terminal, "xterm", clock, width, height);
        if (terminal.fd >= 0) failure = "a console";
        if (!isRedirected(terminal, 0) || !isRedirected(terminal, 1)) failure += " stream not redirected";
        if (!sameSettings(settingsOf(pty.slave), original)) failure += " settings changed";
        closeTerminal(terminal, model::ScreenState{}, EndCursor::atScreenCursor);
      }
      if (::write(report.write, failure.data(), failure.size()) < 0) _exit(11);
    });
    report.closeWrite();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: a controlling terminal in the child, 11: no report";
    char text[256];
    const ssize_t length = ::read(report.read, text, sizeof text);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(std::max<ssize_t>(length, 0))), "");
  }
}

// A wait for a key that finds none, on the driven clock: it only looks.
void waitForAKey(Terminal& terminal, const model::ScreenState& screen, int slave) {
  model::Clock driven = model::drivenClock();
  waitReadable(terminal, screen, driven, slave, model::clockNow(driven) + std::chrono::milliseconds(50));
}

TEST_F(TerminalTest, WaitReadableOnAnyDescriptor) {
  Pipe pipe;
  Terminal headless;
  const auto soon = [this] { return model::clockNow(clock) + std::chrono::milliseconds(20); };
  EXPECT_FALSE(waitReadable(terminal, screen, clock, pipe.read, soon()));
  EXPECT_FALSE(waitReadable(headless, screen, clock, pipe.read, soon()));
  EXPECT_FALSE(waitReadable(terminal, screen, clock, pty.slave, soon())) << "nothing typed";
  ASSERT_EQ(::write(pipe.write, "k", 1), 1);
  EXPECT_TRUE(waitReadable(terminal, screen, clock, pipe.read, model::clockNow(clock) + std::chrono::seconds(1)));
  EXPECT_TRUE(waitReadable(headless, screen, clock, pipe.read, std::nullopt));
  EXPECT_TRUE(waitForBytes(headless, screen, pipe.read));
  char byte;
  ASSERT_EQ(::read(pipe.read, &byte, 1), 1);
  pipe.closeWrite();
  EXPECT_TRUE(waitForBytes(headless, screen, pipe.read)) << "the end of input is readable";
  EXPECT_FALSE(waitReadable(headless, screen, clock, -1, std::nullopt)) << "nothing to wait for";
  EXPECT_FALSE(waitForBytes(headless, screen, -1)) << "nothing to wait for";
}

// The waits take their time from the clock they are given: on the driven clock a wait
// only looks, and one that finds nothing shows its deadline, however far off.
TEST_F(TerminalTest, AWaitOnTheDrivenClockLooksOnceAndReachesItsDeadline) {
  Pipe pipe;
  model::Clock driven = model::drivenClock();
  const model::ClockTime deadline = model::clockNow(driven) + std::chrono::hours(1);
  EXPECT_FALSE(waitReadable(terminal, screen, driven, pipe.read, deadline));
  EXPECT_EQ(model::clockNow(driven), deadline);
  sleepHandlingSignals(terminal, screen, driven, deadline + std::chrono::hours(1));
  EXPECT_EQ(model::clockNow(driven), deadline + std::chrono::hours(1));
  ASSERT_EQ(::write(pipe.write, "k", 1), 1);
  EXPECT_TRUE(waitReadable(terminal, screen, driven, pipe.read, deadline + std::chrono::hours(2)));
  EXPECT_EQ(model::clockNow(driven), deadline + std::chrono::hours(1)) << "readable at once";
}

// A resize that arrived before the wait: the wait acts on it, and on the driven clock
// it then finds that no key came without waiting for one.
TEST_F(TerminalTest, ResizeDuringAWaitRedrawsWholeAndDoesNotEnd) {
  screen.at(2, 2).code = 'R';
  syncTerminal(terminal, screen);
  pty.readOutput();
  pty.resize(80, 24);
  const auto before = terminal.bytesSent;
  raise(SIGWINCH);  // arrived before the wait starts
  model::Clock driven = model::drivenClock();
  EXPECT_FALSE(waitReadable(terminal, screen, driven, pty.slave, model::clockNow(driven)))
      << "no key came";
  EXPECT_EQ(terminal.rows, 24);
  EXPECT_EQ(screen.height, 25) << "the model keeps its size";
  const std::string redraw = sentSince(before);
  EXPECT_EQ(redraw.rfind("\x1b[0;37;40m\x1b[H\x1b[J", 0), 0u) << redraw;
  EXPECT_NE(redraw.find('R'), std::string::npos);
}

TEST_F(TerminalTest, HeldTerminalIsNotDrawnOverAfterAResize) {
  holdTerminal(terminal);  // a report was written after the screen
  screen.at(2, 2).code = 'R';
  pty.resize(90, 30);
  const auto before = terminal.bytesSent;
  raise(SIGWINCH);
  model::Clock driven = model::drivenClock();
  EXPECT_FALSE(waitReadable(terminal, screen, driven, pty.slave, model::clockNow(driven)));
  EXPECT_EQ(terminal.rows, 30) << "the wait took the resize";
  syncTerminal(terminal, screen);
  EXPECT_EQ(sentSince(before), "") << "the report would be erased";
}

TEST_F(TerminalTest, ContinueReentersRawModeAndRedraws) {
  tcsetattr(pty.slave, TCSANOW, &original);  // as a shell leaves it after a stop
  const auto before = terminal.bytesSent;
  raise(SIGCONT);
  sleepHandlingSignals(terminal, screen, clock, model::clockNow(clock));
  EXPECT_EQ(settingsOf(pty.slave).c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(sentSince(before).find("\x1b[H\x1b[J"), std::string::npos);
}

// The signal comes while the wait is blocked in poll, with no limit: it ends the wait.
TEST_F(TerminalTest, EndingSignalDuringAWaitEndsTheProgram) {
  testing_support::SignalWhenAsleep sender(::gettid(), SIGTERM);
  try {
    waitReadable(terminal, screen, clock, pty.slave, std::nullopt);
    ADD_FAILURE() << "the wait returned";
  } catch (const ends::ProgramEnd& end) {
    EXPECT_EQ(end.kind, ends::EndKind::signal);
    EXPECT_EQ(end.signalNumber, SIGTERM);
  }
  EXPECT_TRUE(sender.sentIntoTheBlockedCall());
}

// Every signal whose default action ends the process (the real-time ones too).
const int kEndingSignals[] = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,
                              SIGALRM, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT,
                              SIGXCPU, SIGTRAP,   SIGSYS,  SIGRTMIN + 1,     SIGRTMAX};

TEST_F(TerminalTest, EndingSignalsThatCameEarlierEndAtTheNextWait) {
  for (const int signalNumber : kEndingSignals) {
    for (const bool pause : {false, true}) {
      raise(signalNumber);  // handled only by the next wait
      try {
        model::Clock driven = model::drivenClock();  // looks once: the signal is there
        const model::ClockTime later = model::clockNow(driven) + std::chrono::seconds(5);
        if (pause) {
          sleepHandlingSignals(terminal, screen, driven, later);
        } else {
          waitReadable(terminal, screen, driven, pty.slave, later);
        }
        ADD_FAILURE() << "signal " << signalNumber << " did not end the wait";
      } catch (const ends::ProgramEnd& end) {
        EXPECT_EQ(end.kind, ends::EndKind::signal);
        EXPECT_EQ(end.signalNumber, signalNumber);
      }
    }
  }
}

TEST(TerminalSignals, CrashRestoresTheSettingsAndDiesByTheSameSignal) {
  for (const int crash : {SIGSEGV, SIGABRT, SIGFPE}) {
    Pty pty(80, 25);
    const termios original = settingsOf(pty.slave);
    const int status = inChild([&] {
      model::Clock clock = model::drivenClock();  // no answer comes: the open only looks
      Terminal terminal;
      int width, height;
      openTerminalOn(terminal, pty.slave, "xterm", clock, width, height);
      raise(crash);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << crash;
    EXPECT_EQ(WTERMSIG(status), crash);
    EXPECT_TRUE(sameSettings(settingsOf(pty.slave), original)) << crash;
  }
}

TEST(TerminalSignals, KillBySignalEndsTheProcessByThatSignal) {
  for (const int signalNumber : kEndingSignals) {
    Pty pty(80, 25);
    const int status = inChild([&] {
      model::Clock clock = model::drivenClock();  // no answer comes: the open only looks
      Terminal terminal;
      int width, height;
      openTerminalOn(terminal, pty.slave, "xterm", clock, width, height);  // the handlers catch it otherwise
      killBySignal(signalNumber);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << signalNumber;
    EXPECT_EQ(WTERMSIG(status), signalNumber);
  }
}

TEST_F(TerminalTest, BellComesAfterTheScreenIsUpToDate) {
  screen.at(1, 1).code = 'B';
  const auto before = terminal.bytesSent;
  ringBell(terminal, screen);
  const std::string out = sentSince(before);
  // Has to stop the test here, since back() on an empty string is undefined.
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\a');
  EXPECT_NE(out.find('B'), std::string::npos);
  EXPECT_EQ(terminal.beeps, 1);

  Terminal headless;
  ringBell(headless, screen);
  // A beep is counted even without a terminal to send it to.
  EXPECT_EQ(headless.beeps, 1);
  EXPECT_EQ(headless.bytesSent, 0u);
}

// Beeps that fall due within one screen update sound as one BEL, and each counts; a
// change drawn or a pause in the keys between them makes the next one sound. The
// cursor shown for a key and a wait that a key ends at once (a paste) are neither.
TEST_F(TerminalTest, BeepsWithinOneScreenUpdateSoundOnce) {
  const struct {
    const char* what;
    void (*between)(Terminal&, model::ScreenState&, const Pty& pty);
    int bells;
  } cases[] = {
      {"nothing between", [](Terminal&, model::ScreenState&, const Pty&) {}, 1},
      {"a cell drawn between",
       [](Terminal& t, model::ScreenState& s, const Pty&) {
         s.at(2, 2).code = static_cast<std::uint8_t>(s.at(2, 2).code == 'x' ? 'y' : 'x');
         syncTerminal(t, s);
       },
       2},
      {"a sync with nothing to draw", [](Terminal& t, model::ScreenState& s, const Pty&) { syncTerminal(t, s); }, 1},
      {"the cursor shown between",
       [](Terminal& t, model::ScreenState& s, const Pty&) {
         s.cursorShape = model::CursorShape::block;
         syncTerminal(t, s);
         s.cursorShape = model::CursorShape::hidden;
       },
       1},
      {"a wait that a key ends at once",
       [](Terminal& t, model::ScreenState& s, const Pty& pty) {
         ASSERT_EQ(::write(pty.master, "1", 1), 1);
         model::Clock driven = model::drivenClock();
         EXPECT_TRUE(waitReadable(t, s, driven, pty.slave, model::clockNow(driven) + std::chrono::seconds(1)));
         discardTyped(t);
       },
       1},
      {"a pause of 50 ms in the keys between",
       [](Terminal& t, model::ScreenState& s, const Pty& pty) { waitForAKey(t, s, pty.slave); }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = terminal.bytesSent;
    const int beepsBefore = terminal.beeps;
    waitForAKey(terminal, screen, pty.slave);  // each case starts after a pause
    for (int i = 0; i < 3; ++i) {
      ringBell(terminal, screen);
      if (i == 1) c.between(terminal, screen, pty);
    }
    const std::string out = sentSince(before);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), c.bells);
    EXPECT_EQ(terminal.beeps - beepsBefore, 3) << "every beep counts";
  }
}

TEST_F(TerminalTest, EndShowsTheCursorAtTheModelsCursorInTheDefaultShape) {
  screen.row = 4;
  screen.column = 7;
  // Drawing this cell moves the terminal's cursor away from row 4, column 7, so the end must put
  // it back after the last differences.
  screen.at(3, 1).code = 'E';
  const auto before = terminal.bytesSent;
  closeTerminal(terminal, screen, EndCursor::atScreenCursor);
  // A fresh emulator sees only the bytes of the end, so what it shows cannot come from the earlier
  // draw.
  testing::Vt vt(80, 25);
  vt.feed(sentSince(before));
  EXPECT_EQ(vt.at(3, 1).glyph, "E") << "the last differences are drawn";
  EXPECT_EQ(vt.row, 4);
  EXPECT_EQ(vt.column, 7);
  EXPECT_TRUE(vt.cursorVisible);
  EXPECT_EQ(vt.cursorShape, 0);
  EXPECT_EQ(vt.foreground, -1) << "colours back to the terminal's own";
  EXPECT_TRUE(sameSettings(settingsOf(pty.slave), original));
}

TEST_F(TerminalTest, EndAfterAReportLeavesTheCursorWhereTheReportEnded) {
  screen.row = 4;
  const auto before = terminal.bytesSent;
  closeTerminal(terminal, screen, EndCursor::afterReport);
  EXPECT_EQ(sentSince(before), "\x1b[?1l\x1b>\x1b[?1036l\x1b[?1036r\x1b]112\x1b\\\x1b[0 q\x1b[0m\x1b[?25h");
}

TEST(TerminalEnd, EndWithoutAScreenOperationSendsNothing) {
  Pty pty(80, 25);
  const termios original = settingsOf(pty.slave);
  Terminal terminal;
  int width, height;
  EXPECT_EQ(testing::openUnanswered(terminal, pty, "xterm", width, height),
            testing::questionsOf("xterm"))
      << "the open asks its questions, and nothing else";
  closeTerminal(terminal, model::makeScreenState(width, height), EndCursor::atScreenCursor);
  EXPECT_EQ(terminal.bytesSent, 0u);
  EXPECT_EQ(pty.readOutput(), "");
  EXPECT_TRUE(sameSettings(settingsOf(pty.slave), original));
}

}  // namespace
}  // namespace terminal
