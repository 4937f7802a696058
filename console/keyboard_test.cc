#include "console/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "ends/program_end.h"

namespace console {
namespace {

// A pipe whose ends close with the test.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    closeWriter();
    if (fds[0] >= 0) ::close(fds[0]);
  }
  int reader() const { return fds[0]; }
  void write(const std::string& bytes) const {
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void closeWriter() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
  // The next byte left in the pipe, read directly.
  int readByte() const {
    unsigned char byte = 0;
    return ::read(fds[0], &byte, 1) == 1 ? byte : -1;
  }
};

// A pseudo-terminal in raw mode whose slave side is the console terminal; what the test
// writes on the master side is what the user types.
struct TypingPty {
  int master = -1;
  int slave = -1;
  TypingPty() {
    termios raw{};
    ::cfmakeraw(&raw);
    EXPECT_EQ(::openpty(&master, &slave, nullptr, &raw, nullptr), 0);
  }
  ~TypingPty() {
    closeMaster();
    if (slave >= 0) ::close(slave);
  }
  void closeMaster() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  // Types bytes and waits until the slave side can read them (the kernel hands them over
  // a little after the write returns).
  void type(const std::string& bytes) const {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    pollfd entry{slave, POLLIN, 0};
    ASSERT_EQ(::poll(&entry, 1, 5000), 1);
  }
};

using std::chrono::milliseconds;

// A headless console whose keys come from a terminal (the slave side of a pty), on the
// driven clock.
Console consoleOn(int terminalFd) {
  Console console = makeHeadlessConsole();
  console.terminal.fd = terminalFd;
  console.source = InputSource::terminalKeys;
  return console;
}

// A headless console whose standard input is redirected to `inputFd`.
Console redirectedFrom(int inputFd) {
  Console console = makeHeadlessConsole();
  console.source = InputSource::redirectedBytes;
  console.keyboard.inputFd = inputFd;
  return console;
}

model::KeyEvent next(Console& console) {
  const TakenKey taken = takeKey(console, Waiting::forKey);
  EXPECT_EQ(taken.taken, Taken::key);
  return taken.key;
}

// Every key waiting now, taken without waiting.
std::vector<model::KeyEvent> keysWaiting(Console& console) {
  std::vector<model::KeyEvent> keys;
  while (keyIsWaiting(console)) keys.push_back(next(console));
  return keys;
}

model::ClockDuration sinceStart(const Console& console) { return model::clockNow(console.clock) - model::ClockTime{}; }

TEST(RedirectedInput, TakesOneByteAndLeavesTheRestInTheStream) {
  Pipe input;
  input.write(std::string("A\0BC", 4));
  Console console = redirectedFrom(input.reader());
  EXPECT_TRUE(keyIsWaiting(console)) << "a stream always has its next byte or its end";
  EXPECT_EQ(next(console), model::characterKey('A'));
  EXPECT_EQ(takeKey(console, Waiting::no).key, model::characterKey(0)) << "a byte 0 is a byte like any other";
  EXPECT_EQ(input.readByte(), 'B');  // still there for the next reader
  EXPECT_EQ(next(console), model::characterKey('C'));
}

TEST(RedirectedInput, EndOfInputIsTheEnd) {
  Pipe input;
  input.write("z");
  input.closeWriter();
  Console console = redirectedFrom(input.reader());
  EXPECT_EQ(next(console), model::characterKey('z'));
  EXPECT_EQ(takeKey(console, Waiting::forKey).taken, Taken::end);
  EXPECT_EQ(takeKey(console, Waiting::no).taken, Taken::end);
}

TEST(RedirectedInput, ReadErrorCountsAsTheEnd) {
  const int directory = ::open("/", O_RDONLY | O_DIRECTORY);  // readable, but read fails
  ASSERT_GE(directory, 0);
  Console console = redirectedFrom(directory);
  EXPECT_EQ(takeKey(console, Waiting::forKey).taken, Taken::end);
  ::close(directory);
}

TEST(RedirectedInput, FlushesRedirectedOutputBeforeWaiting) {
  Pipe input, output;
  input.write("1");
  Console console = redirectedFrom(input.reader());
  console.target = OutputTarget::redirectedBytes;
  console.output.fd = output.fds[1];
  console.output.buffer = "?";
  EXPECT_EQ(next(console), model::characterKey('1'));
  EXPECT_TRUE(console.output.buffer.empty());
  EXPECT_EQ(output.readByte(), '?');
}

TEST(HeadlessKeyboard, DeliversKeysTypedAheadThenTheScriptInOrderThenThrows) {
  Console console = makeHeadlessConsole();
  console.keyboard.waiting = {model::characterKey('a')};
  console.keyboard.script = {model::characterKey('q'), model::extendedKey(model::scan::up)};
  EXPECT_TRUE(keyIsWaiting(console));
  EXPECT_EQ(next(console), model::characterKey('a'));
  EXPECT_EQ(next(console), model::characterKey('q'));
  EXPECT_EQ(next(console), model::extendedKey(model::scan::up));
  EXPECT_FALSE(keyIsWaiting(console));
  EXPECT_EQ(takeKey(console, Waiting::no).taken, Taken::nothingYet);
  EXPECT_THROW(takeKey(console, Waiting::forKey), KeyScriptExhausted);
  EXPECT_THROW(sleepBetweenPolls(console), KeyScriptExhausted);
}

TEST(HeadlessKeyboard, DiscardingTypeAheadKeepsTheScript) {
  Console console = makeHeadlessConsole();
  console.keyboard.waiting = {model::characterKey('w')};
  console.keyboard.script = {model::characterKey('x')};
  discardTypeAhead(console);
  EXPECT_EQ(next(console), model::characterKey('x'));
  EXPECT_FALSE(keyIsWaiting(console));
}

TEST(TerminalKeyboard, DecodesWhatWasTyped) {
  TypingPty pty;
  Console console = consoleOn(pty.slave);
  EXPECT_FALSE(keyIsWaiting(console));
  EXPECT_EQ(takeKey(console, Waiting::no).taken, Taken::nothingYet);
  pty.type("a\x1b[A\x7f\xc3\xa9");
  EXPECT_EQ(keysWaiting(console), (std::vector<model::KeyEvent>{model::characterKey('a'), model::extendedKey(model::scan::up),
                                                         model::characterKey(8), model::glyphKey(0x82)}));
}

TEST(TerminalKeyboard, SequenceSplitAcrossReadsIsOneKey) {
  TypingPty pty;
  Console console = consoleOn(pty.slave);
  pty.type("\x1b[");
  EXPECT_FALSE(keyIsWaiting(console));  // taken in, but not yet a key
  pty.type("B");
  EXPECT_EQ(next(console), model::extendedKey(model::scan::down));
  EXPECT_FALSE(keyIsWaiting(console));
}

// The Esc rule on the driven clock: what follows an ESC within 50 ms belongs to it;
// once the keyboard has seen 50 ms of quiet, the ESC is the Esc key.
TEST(TerminalKeyboard, EscQuietTimeIsFiftyMilliseconds) {
  const struct {
    const char* name;
    model::ClockDuration quiet;
    bool escTaken;  // the ESC is a key of its own by the end of the quiet time
    std::string after;
    std::vector<model::KeyEvent> keys;
  } cases[] = {
      {"a sequence 49 ms on", milliseconds(49), false, "[A", {model::extendedKey(model::scan::up)}},
      {"a letter 49 ms on", milliseconds(49), false, "x", {model::extendedKey(model::scan::altX)}},
      {"nothing for 50 ms", milliseconds(50), true, "", {model::characterKey(27)}},
      {"a letter after 50 ms", milliseconds(50), true, "x", {model::characterKey(27), model::characterKey('x')}},
  };
  for (const auto& c : cases) {
    TypingPty pty;
    Console console = consoleOn(pty.slave);
    pty.type("\x1b");
    EXPECT_FALSE(keyIsWaiting(console)) << c.name << ": the ESC may still grow";
    model::advanceClock(console.clock, c.quiet);
    EXPECT_EQ(keyIsWaiting(console), c.escTaken) << c.name;
    if (!c.after.empty()) pty.type(c.after);
    EXPECT_EQ(keysWaiting(console), c.keys) << c.name;
  }
}

// A wait with an ESC pending lasts exactly the quiet time, then the ESC is the Esc key.
TEST(TerminalKeyboard, WaitsWithAnEscPendingLastTheQuietTime) {
  TypingPty pty;
  Console waiting = consoleOn(pty.slave);
  pty.type("\x1b");
  EXPECT_EQ(next(waiting), model::characterKey(27));
  EXPECT_EQ(sinceStart(waiting), milliseconds(50)) << "taking the key";

  Console polling = consoleOn(pty.slave);
  pty.type("\x1b");
  EXPECT_FALSE(keyIsWaiting(polling));
  sleepBetweenPolls(polling);
  EXPECT_EQ(sinceStart(polling), milliseconds(50)) << "the sleep between empty polls";
  EXPECT_EQ(keysWaiting(polling), std::vector<model::KeyEvent>{model::characterKey(27)});
}

// A terminal string that nothing ends is over after 200 ms without a byte, on the
// driven clock; what is typed after that is keys. Every byte sooner belongs to it.
TEST(TerminalKeyboard, AnUnendedStringEndsAfterTwoHundredMillisecondsOfSilence) {
  const struct {
    const char* name;
    std::string start;  // typed at 0 ms
    std::string soon;   // typed at 20 ms, sooner than the Esc quiet time
  } cases[] = {
      {"an OSC", "\x1b]0;x", ""},
      {"a DCS", "\x1bP1$r", ""},
      {"Alt-P, then a digit 20 ms on", "\x1bP", "4"},
      {"an 8-bit OSC in UTF-8", "\xc2\x9d" "0;x", ""},
  };
  for (const auto& c : cases) {
    TypingPty pty;
    Console console = consoleOn(pty.slave);
    pty.type(c.start);
    EXPECT_FALSE(keyIsWaiting(console)) << c.name;
    if (!c.soon.empty()) {
      model::advanceClock(console.clock, milliseconds(20));
      pty.type(c.soon);
      EXPECT_FALSE(keyIsWaiting(console)) << c.name;
    }
    model::advanceClock(console.clock, milliseconds(199));
    pty.type("9");
    EXPECT_FALSE(keyIsWaiting(console)) << c.name << ": 199 ms on, a byte still belongs to the string";
    EXPECT_THROW(takeKey(console, Waiting::forKey), KeyScriptExhausted) << c.name;
    EXPECT_EQ(sinceStart(console), milliseconds(c.soon.empty() ? 399 : 419))
        << c.name << ": the wait lasts the silence after the last byte";
    pty.type("42\r");
    EXPECT_EQ(keysWaiting(console), (std::vector<model::KeyEvent>{model::characterKey('4'), model::characterKey('2'),
                                                            model::characterKey(13)}))
        << c.name;
  }
}

TEST(TerminalKeyboard, EscFollowedByALetterIsTheAltKey) {
  TypingPty pty;
  Console console = consoleOn(pty.slave);
  pty.type("\x1bx");
  EXPECT_EQ(next(console), model::extendedKey(0x2D));
  EXPECT_EQ(sinceStart(console), milliseconds(0)) << "a whole key needs no wait";
}

TEST(TerminalKeyboard, DiscardDropsDecodedKeysPendingBytesAndUnreadInput) {
  TypingPty pty;
  Console console = consoleOn(pty.slave);
  pty.type("ab\x1b");
  ASSERT_TRUE(keyIsWaiting(console));  // a and b decoded and waiting, the ESC pending
  pty.type("cd");  // left unread in the terminal
  discardTypeAhead(console);
  EXPECT_FALSE(keyIsWaiting(console));
  pty.type("q");
  EXPECT_EQ(next(console), model::characterKey('q'));  // not Alt-Q: the ESC went too
}

// The key that ends the fatal report: every press the terminal reports ends the wait,
// also one that gives no key of the system, and it is taken whole. What was typed after
// the press stays for later.
TEST(TerminalKeyboard, AnyKeyPressEndsTheKeyPressWait) {
  const struct {
    const char* name;
    std::string press;
  } cases[] = {
      {"a letter", "a"},
      {"Up", "\x1b[A"},
      {"a lone Esc", "\x1b"},
      {"Shift-Left", "\x1b[1;2D"},
      {"Shift-Home", "\x1b[1;2H"},
      {"Ctrl-Delete", "\x1b[3;5~"},
      {"st's Insert", "\x1b[4h"},
      {"st's Delete", "\x1b[P"},
      {"a glyph with a code page 437 code", "\xc3\xa9"},
      {"a glyph without one", "\xc3\xb8"},
  };
  for (const auto& c : cases) {
    TypingPty pty;
    Console console = consoleOn(pty.slave);
    pty.type(c.press);
    waitForAnyKeyPress(console);
    EXPECT_FALSE(model::hasPending(console.keyboard.decoder)) << c.name << ": the press was taken whole";
    EXPECT_TRUE(console.keyboard.waiting.empty()) << c.name;
    pty.type("z");
    EXPECT_EQ(keysWaiting(console), std::vector<model::KeyEvent>{model::characterKey('z')}) << c.name;
  }
}

TEST(TerminalKeyboard, AKeyPressArrivingInPartsIsAwaitedWhole) {
  TypingPty pty;
  Console console = consoleOn(pty.slave);
  pty.type("\xc3");
  ASSERT_FALSE(keyIsWaiting(console));
  pty.type("\xb8");
  waitForAnyKeyPress(console);
  EXPECT_FALSE(model::hasPending(console.keyboard.decoder));
  EXPECT_EQ(sinceStart(console), milliseconds(0)) << "the second part completed the press";
}

TEST(TerminalKeyboard, HangupEndsTheProgramAsSighup) {
  TypingPty pty;
  Console console = consoleOn(pty.slave);
  pty.closeMaster();
  try {
    takeKey(console, Waiting::forKey);
    FAIL() << "takeKey returned after the terminal went away";
  } catch (const ends::ProgramEnd& end) {
    EXPECT_EQ(end.kind, ends::EndKind::signal);
    EXPECT_EQ(end.signalNumber, SIGHUP);
  }
}

}  // namespace
}  // namespace console
