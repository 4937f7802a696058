#include "terminal/terminal_modes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>

#include "terminal/terminal_input.h"
#include "terminal/terminal_open.h"
#include "terminal/terminal_render.h"
#include "tests/support/child_process.h"
#include "tests/support/test_pty.h"
#include "tests/support/test_vt.h"
#include "tests/support/unanswered_open.h"

namespace terminal {
namespace {

using testing::Pty;
using testing::Vt;

// What each family's entry sends (infocmp smkx/rmkx, and the modes beyond it).
struct FamilyCase {
  const char* termName;
  bool keypadTransmit;   // ESC = / ESC > (every family that has smkx here)
  bool cursorKeys;       // CSI ? 1 h / l
  bool metaSendsEscape;  // CSI ? 1036 h, saved and restored
  bool cursorColour;     // OSC 12 / OSC 112
  bool reverseVideo = false;  // CSI ? 5 h / l, saved and restored
};

const FamilyCase kFamilies[] = {
    {"xterm", true, true, true, true},
    {"xterm-256color", true, true, true, true},  // also VTE's and konsole's default
    // Without ESC =: there the keypad's editing keys send digit codes while NumLock is off.
    {"mlterm", false, true, true, false},
    {"mlterm-256color", false, true, true, false},
    // Reverse video: its cursor takes the default foreground, which is then the light
    // one of its default background.
    {"rxvt-unicode", false, false, false, false, true},
    {"rxvt-unicode-256color", false, false, false, false, true},
    {"st-256color", false, true, false, false},
    {"stterm-256color", false, true, false, false},
    {"vte-256color", true, true, false, true},
    {"alacritty", true, true, false, true},
    {"konsole-256color", true, true, false, true},
    {"tmux-256color", true, true, false, true},
    {"xterm-kitty", false, true, false, true},
    {"screen", true, true, false, false},
    {"screen.xterm-256color", true, true, false, false},
    {"screen5", true, true, false, false},  // GNU screen 5's own name
    {"linux", false, false, false, false},
    {"", true, true, false, true},  // TERM unset: the xterm form
};

Vt vtWithMeta(bool metaSendsEscape) {
  Vt vt(80, 25);
  vt.metaSendsEscape = metaSendsEscape;
  return vt;
}

TEST(TerminalModes, EachFamilyGetsItsModesAndEveryEndLeavesTheUsersOwnSettings) {
  for (const FamilyCase& c : kFamilies) {
    for (const bool usersMeta : {false, true}) {
      SCOPED_TRACE(std::string("TERM=") + c.termName + (usersMeta ? ", user's meta on" : ""));
      const TerminalModes modes = terminalModes(c.termName);
      Vt vt = vtWithMeta(usersMeta);
      vt.feed(modes.enter);
      EXPECT_EQ(vt.keypadApplication, c.keypadTransmit);
      EXPECT_EQ(vt.cursorKeysApplication, c.cursorKeys);
      EXPECT_EQ(vt.metaSendsEscape, c.metaSendsEscape || usersMeta);
      EXPECT_EQ(vt.cursorColour, c.cursorColour ? "#d0d0d0" : "");
      EXPECT_EQ(vt.reverseVideo, c.reverseVideo);
      vt.feed(modes.leave);
      EXPECT_FALSE(vt.reverseVideo);
      EXPECT_FALSE(vt.keypadApplication);
      EXPECT_FALSE(vt.cursorKeysApplication);
      EXPECT_EQ(vt.metaSendsEscape, usersMeta);
      EXPECT_EQ(vt.cursorColour, "");
      EXPECT_EQ(vt.bells, 0) << "no BEL: the tests count beeps by it";
      EXPECT_EQ(vt.unknown, "");
    }
  }
}

// The exact bytes of the xterm family, as its terminfo entry has smkx and rmkx.
TEST(TerminalModes, XtermBytes) {
  const TerminalModes xterm = terminalModes("xterm-256color");
  EXPECT_EQ(xterm.enter, "\x1b[?1036s\x1b[?1;1036h\x1b=\x1b]12;#d0d0d0\x1b\\");
  EXPECT_EQ(xterm.leave, "\x1b[?1l\x1b>\x1b[?1036l\x1b[?1036r\x1b]112\x1b\\");
  EXPECT_EQ(terminalModes("rxvt-unicode").enter, "\x1b[?5s\x1b[?5h");
  EXPECT_EQ(terminalModes("linux").leave, "");
}

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag;
}

// After an end: `vt`, fed everything the terminal was sent, shows every mode given back
// and the cursor shown, and the settings are those of before.
void expectGivenBack(const Vt& vt, int slave, const termios& original) {
  EXPECT_FALSE(vt.keypadApplication);
  EXPECT_FALSE(vt.cursorKeysApplication);
  EXPECT_FALSE(vt.metaSendsEscape);
  EXPECT_EQ(vt.cursorColour, "");
  EXPECT_TRUE(vt.cursorVisible);
  termios after{};
  ::tcgetattr(slave, &after);
  EXPECT_TRUE(sameSettings(after, original));
}

// A console terminal on a pseudo-terminal under an xterm name, its screen touched.
struct ModesTest : ::testing::Test {
  Pty pty{80, 25};
  termios original{};
  Terminal terminal;
  model::ScreenState screen;

  void SetUp() override {
    ::tcgetattr(pty.slave, &original);
    int width = 0;
    int height = 0;
    testing::openUnanswered(terminal, pty, "xterm", width, height);
    screen = model::makeScreenState(width, height);
    screen.touched = true;
  }
  void TearDown() override { closeTerminal(terminal, screen, EndCursor::afterReport); }

  std::string sent(std::uint64_t before) { return pty.readBytes(terminal.bytesSent - before); }
};

TEST_F(ModesTest, TheFirstScreenSetsThemOnceAndTheEndGivesThemBackOnce) {
  closeTerminal(terminal, model::makeScreenState(80, 25), EndCursor::atScreenCursor);  // untouched
  EXPECT_EQ(pty.readOutput(), "") << "nothing to give back before a screen was drawn";

  Terminal drawn;
  int width = 0;
  int height = 0;
  testing::openUnanswered(drawn, pty, "xterm", width, height);
  Vt vt(80, 25);
  syncTerminal(drawn, screen);
  invalidateTerminal(drawn);  // a resize redraws whole, the modes stay in force
  syncTerminal(drawn, screen);
  const std::string shown = pty.readBytes(drawn.bytesSent);
  EXPECT_TRUE(shown.starts_with(drawn.hold.modes.enter)) << shown;
  EXPECT_EQ(shown.find("\x1b[?1036s", drawn.hold.modes.enter.size()), std::string::npos)
      << "saved once: " << shown;
  vt.feed(shown);
  EXPECT_TRUE(vt.keypadApplication);
  EXPECT_TRUE(vt.metaSendsEscape);

  const auto before = drawn.bytesSent;
  closeTerminal(drawn, screen, EndCursor::afterReport);
  closeTerminal(drawn, screen, EndCursor::afterReport);
  vt.feed(pty.readBytes(drawn.bytesSent - before));
  expectGivenBack(vt, pty.slave, original);
  EXPECT_EQ(vt.cursorShape, 0);
  EXPECT_EQ(vt.unknown, "");
  EXPECT_EQ(pty.readOutput(), "") << "the second end sent nothing more";
}

// Plain RAII: a Terminal that is destroyed without closeTerminal, or assigned over,
// gives its device back; one that was moved from gives back nothing.
TEST_F(ModesTest, OwnershipMovesAndAForgottenEndStillGivesEverythingBack) {
  syncTerminal(terminal, screen);
  Vt vt = vtWithMeta(false);
  vt.feed(pty.readOutput());
  ASSERT_TRUE(vt.keypadApplication);
  {
    Terminal moved = std::move(terminal);
    EXPECT_EQ(moved.hold.fd, pty.slave) << "the new holder has the device";
    terminal = Terminal{};  // the moved-from one, assigned over: it held nothing
    EXPECT_EQ(pty.readOutput(), "");
    termios now{};
    ::tcgetattr(pty.slave, &now);
    EXPECT_EQ(now.c_lflag & ICANON, 0u) << "still in raw mode: the new holder has it";
  }  // the holder ends without closeTerminal
  vt.feed(pty.readOutput());
  expectGivenBack(vt, pty.slave, original);
}

// What the terminal answers at open, by family: its questions (the cursor shape, the
// keyboard protocol, mlterm's and rxvt-unicode's default foreground, then DA1), what the
// first screen sets and what the end gives back. The answers wait on the pseudo-terminal
// before the open, among keys typed meanwhile.
struct AnswerCase {
  const char* what;
  const char* termName;
  const char* answers;
  int questions;
  const char* reported;  // the foreground given back; empty: none set at all
  int shapeAfter;        // the cursor style (CSI n SP q) the end leaves; -1: none sent
  bool exactKeys;        // the keyboard protocol on while the screen is shown
  const char* typed;
};

const AnswerCase kAnswerCases[] = {
    {"mlterm: the foreground reported", "mlterm-256color",
     "\x1b]10;rgb:0000/0000/0000\x1b\\\x1b[?63;1;2c", 4, "rgb:0000/0000/0000", 2, false, ""},
    {"mlterm: keys typed around the answers stay keys", "mlterm",
     "1\x1bP1$r2 q\x1b\\2\x1b]10;rgb:ffff/ffff/ffff\a3\x1b[?1;2c4", 4, "rgb:ffff/ffff/ffff", 2,
     false, "1234"},
    {"mlterm: no report, left alone", "mlterm", "\x1b[?1;2cq", 4, "", 2, false, "q"},
    {"mlterm: a report that is no colour, left alone", "mlterm",
     "\x1b]10;rgb:0/0/0;1\x1b\\\x1b[?1;2c", 4, "", 2, false, ""},
    {"rxvt-unicode: its steady block without a shape report", "rxvt-unicode-256color",
     "\x1b[?1;2c", 3, "", 2, false, ""},
    {"xterm: the shape reported is the shape given back", "xterm", "\x1bP1$r6 q\x1b\\\x1b[?64c",
     3, "", 6, false, ""},
    {"xterm: an invalid shape request's answer, the terminal's own reset", "xterm-256color",
     "\x1bP0$r\x1b\\\x1b[?64c", 3, "", 0, false, ""},
    {"st: its steady block without a report", "st-256color", "\x1b[?6c", 3, "", 2, false, ""},
    {"kitty: the protocol reported, switched on and off; its default shape by its reset",
     "xterm-kitty", "\x1bP1$r1 q\x1b\\\x1b[?0u\x1b[?62;c", 3, "", 0, true, ""},
    {"kitty: a shape of the user's own as reported", "xterm-kitty",
     "\x1bP1$r5 q\x1b\\\x1b[?0u\x1b[?62;c", 3, "", 5, true, ""},
    {"the protocol under another name", "alacritty", "\x1b[?0u\x1b[?6c", 3, "", 0, true, ""},
    {"tmux: nothing reported", "tmux-256color", "\x1b[?1;2c", 3, "", 0, false, ""},
    {"the Linux console: nothing asked, its own cursor given back", "linux", "", 0, "", -1,
     false, ""},
};

// A terminal in raw mode already, so that the waiting answers are neither echoed nor held
// for a line end.
void makeRaw(int fd) {
  termios raw{};
  ::tcgetattr(fd, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(fd, TCSANOW, &raw);
}

// Opens the terminal on `fd` under `termName` and draws a first (blank) screen. On the
// real clock the open waits for the answers (written before it, DA1 among them); on the
// driven clock, where no answer comes, it only looks.
model::ScreenState openAndDrawFirstScreen(Terminal& terminal, int fd, std::string_view termName,
                                          model::Clock clock = model::Clock{}) {
  int width = 0;
  int height = 0;
  openTerminalOn(terminal, fd, termName, clock, width, height);
  model::ScreenState screen = model::makeScreenState(width, height);
  screen.touched = true;
  syncTerminal(terminal, screen);
  return screen;
}

TEST(TerminalModesAnswers, EachFamilyAsksItsQuestionsAndGivesBackWhatWasReported) {
  for (const AnswerCase& c : kAnswerCases) {
    SCOPED_TRACE(c.what);
    Pty pty(80, 25);
    makeRaw(pty.slave);
    termios original{};
    ::tcgetattr(pty.slave, &original);
    const std::string answers = c.answers;
    ASSERT_EQ(::write(pty.master, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    Terminal terminal;
    const model::ScreenState screen = openAndDrawFirstScreen(terminal, pty.slave, c.termName);
    Vt vt(80, 25);
    vt.feed(pty.readOutput());
    EXPECT_EQ(vt.questions, c.questions);
    EXPECT_EQ(vt.defaultForeground, *c.reported == 0 ? "" : "#d0d0d0");
    EXPECT_EQ(vt.keyboardFlags, c.exactKeys ? std::vector<int>{1} : std::vector<int>{});
    EXPECT_EQ(terminal.exactKeys, c.exactKeys);
    std::string typed;
    EXPECT_TRUE(readTyped(terminal, typed));
    EXPECT_EQ(typed, c.typed);

    closeTerminal(terminal, screen, EndCursor::afterReport);
    vt.feed(pty.readOutput());
    EXPECT_EQ(vt.defaultForeground, c.reported);
    EXPECT_EQ(vt.cursorShape, c.shapeAfter);
    EXPECT_EQ(vt.consoleCursor, c.shapeAfter < 0 ? 0 : -1) << "the Linux console's default";
    EXPECT_TRUE(vt.keyboardFlags.empty()) << "the protocol's flags popped off again";
    expectGivenBack(vt, pty.slave, original);
    EXPECT_EQ(vt.unknown, "");
  }
}

// A child opens the terminal under `termName` (its answers waiting on the
// pseudo-terminal), draws, and crashes; returns what it sent.
std::string crashOutput(Pty& pty, const char* termName, const std::string& answers) {
  const pid_t child = fork();
  if (child == 0) {
    if (::write(pty.master, answers.data(), answers.size()) != static_cast<ssize_t>(answers.size())) {
      _exit(1);
    }
    Terminal terminal;
    openAndDrawFirstScreen(terminal, pty.slave, termName);  // the crash comes with the screen drawn
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    ::raise(SIGSEGV);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  return pty.readOutput();
}

TEST(TerminalModesCrash, ACrashGivesTheModesBackWithTheSettings) {
  Pty pty(80, 25);
  makeRaw(pty.slave);
  termios original{};
  ::tcgetattr(pty.slave, &original);
  const std::string output = crashOutput(pty, "xterm", "\x1bP1$r4 q\x1b\\\x1b[?0u\x1b[?1;2c");
  ASSERT_NE(output.find(std::string(terminalModes("xterm").enter) + std::string(kExactKeysOn)),
            std::string::npos)
      << "the first screen set them";
  Vt vt(80, 25);
  vt.feed(output);
  expectGivenBack(vt, pty.slave, original);
  EXPECT_EQ(vt.cursorShape, 4) << "the shape reported at open";
  EXPECT_TRUE(vt.keyboardFlags.empty());
}

TEST(TerminalModesCrash, ACrashGivesMltermsForegroundBack) {
  Pty pty(80, 25);
  makeRaw(pty.slave);
  termios original{};
  ::tcgetattr(pty.slave, &original);
  const std::string output =
      crashOutput(pty, "mlterm", "\x1b]10;rgb:1234/5678/9abc\x1b\\\x1b[?1;2c");
  Vt vt(80, 25);
  vt.feed(output);
  EXPECT_EQ(vt.defaultForeground, "rgb:1234/5678/9abc");
  expectGivenBack(vt, pty.slave, original);
}

// Fills the output queue of the pseudo-terminal `pty` to the brim, as a terminal that
// stopped reading leaves it: writes through a second, non-blocking opening of the slave
// until it takes no more.
void fillUnreadOutput(const Pty& pty) {
  const int fd = ::open(::ptsname(pty.master), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) _exit(2);
  const std::string block(1024, 'x');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  if (errno != EAGAIN) _exit(3);
  ::close(fd);
}

// Everything the master side holds now.
std::string drainMaster(const Pty& pty) {
  std::string bytes;
  char buffer[4096];
  pollfd entry{pty.master, POLLIN, 0};
  while (::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0) {
    const ssize_t got = ::read(pty.master, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// A terminal that nobody reads, its output queue full, when an ending signal or a crash
// comes: the process ends at once, never blocked in a write, and the terminal gets its
// settings and its modes back (the output it had not taken is thrown away for them).
TEST(TerminalModesStalled, AnEndingSignalOrACrashGivesBackATerminalNobodyReads) {
  for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    SCOPED_TRACE(signalNumber);
    Pty pty(80, 25);
    termios original{};
    ::tcgetattr(pty.slave, &original);
    const pid_t child = testing_support::startChild([&] {
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      Terminal terminal;
      model::ScreenState screen =
          openAndDrawFirstScreen(terminal, pty.slave, "xterm", model::drivenClock());
      fillUnreadOutput(pty);
      screen.at(1, 1).code = 'E';  // the end's sync has something to draw too
      ::raise(signalNumber);       // an ending signal is noted, a crash dies here
      closeTerminal(terminal, screen, EndCursor::atScreenCursor);  // as main does at the end
      _exit(0);
    });
    const testing_support::ChildEnd end = testing_support::waitForChild(child, std::chrono::seconds(20));
    ASSERT_FALSE(end.killed) << "the process hung on the terminal";
    if (signalNumber == SIGTERM || signalNumber == SIGHUP || signalNumber == SIGINT) {
      EXPECT_TRUE(end.exited);
    } else {
      EXPECT_EQ(end.signal, signalNumber);
    }
    const std::string output = drainMaster(pty);
    Vt vt(80, 25);
    vt.feed(output);
    expectGivenBack(vt, pty.slave, original);
  }
}

}  // namespace
}  // namespace terminal
