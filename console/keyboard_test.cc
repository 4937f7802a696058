#include "console/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>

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

Console consoleOn(int terminalFd) {
  Console console = makeHeadlessConsole();
  console.terminal.fd = terminalFd;
  return console;
}

TEST(ReadInputByte, TakesOneByteAndLeavesTheRestInTheStream) {
  Pipe input;
  input.write(std::string("A\0BC", 4));
  Console console = makeHeadlessConsole();
  console.keyboard.inputFd = input.reader();
  EXPECT_EQ(readInputByte(console), 'A');
  EXPECT_EQ(readInputByte(console), 0);  // a byte 0 is a byte like any other
  EXPECT_EQ(input.readByte(), 'B');      // still there for the next reader
  EXPECT_EQ(readInputByte(console), 'C');
}

TEST(ReadInputByte, EndOfInputGivesNothing) {
  Pipe input;
  input.write("z");
  input.closeWriter();
  Console console = makeHeadlessConsole();
  console.keyboard.inputFd = input.reader();
  EXPECT_EQ(readInputByte(console), 'z');
  EXPECT_EQ(readInputByte(console), std::nullopt);
  EXPECT_EQ(readInputByte(console), std::nullopt);
}

TEST(ReadInputByte, ReadErrorCountsAsEndOfInput) {
  const int directory = ::open("/", O_RDONLY | O_DIRECTORY);  // readable, but read fails
  ASSERT_GE(directory, 0);
  Console console = makeHeadlessConsole();
  console.keyboard.inputFd = directory;
  EXPECT_EQ(readInputByte(console), std::nullopt);
  ::close(directory);
}

TEST(ReadInputByte, FlushesRedirectedOutputBeforeWaiting) {
  Pipe input, output;
  input.write("1");
  Console console = makeHeadlessConsole();
  console.keyboard.inputFd = input.reader();
  console.stdoutRedirected = true;
  console.output.fd = output.fds[1];
  console.output.buffer = "?";
  EXPECT_EQ(readInputByte(console), '1');
  EXPECT_TRUE(console.output.buffer.empty());
  EXPECT_EQ(output.readByte(), '?');
}

TEST(HeadlessKeyboard, DeliversTheScriptInOrderThenThrows) {
  Console console = makeHeadlessConsole();
  console.keyboard.script = {characterKey('q'), extendedKey(0x48)};
  EXPECT_TRUE(keyWaiting(console));
  EXPECT_EQ(nextKey(console), characterKey('q'));
  EXPECT_EQ(nextKey(console), extendedKey(0x48));
  EXPECT_FALSE(keyWaiting(console));
  EXPECT_THROW(nextKey(console), KeyScriptExhausted);
}

TEST(HeadlessKeyboard, DiscardingTypeAheadKeepsTheScript) {
  Console console = makeHeadlessConsole();
  console.keyboard.script = {characterKey('x')};
  discardTypeAhead(console);
  EXPECT_EQ(nextKey(console), characterKey('x'));
}

TEST(TerminalKeyboard, DecodesWhatWasTyped) {
  TypingPty pty;
  Console console = consoleOn(pty.slave);
  EXPECT_FALSE(keyWaiting(console));
  pty.type("a\x1b[A\x7f\xc3\xa9");
  EXPECT_TRUE(keyWaiting(console));
  EXPECT_EQ(nextKey(console), characterKey('a'));
  EXPECT_EQ(nextKey(console), extendedKey(0x48));
  EXPECT_EQ(nextKey(console), characterKey(8));
  EXPECT_EQ(nextKey(console), glyphKey(0x82));
  EXPECT_FALSE(keyWaiting(console));
}

TEST(TerminalKeyboard, SequenceSplitAcrossReadsIsOneKey) {
  TypingPty pty;
  Console console = consoleOn(pty.slave);
  pty.type("\x1b[");
  EXPECT_FALSE(keyWaiting(console));  // taken in, but not yet a key
  pty.type("B");
  EXPECT_EQ(nextKey(console), extendedKey(0x50));
  EXPECT_FALSE(keyWaiting(console));
}

TEST(TerminalKeyboard, LoneEscIsTheEscKeyOnceNothingFollows) {
  TypingPty pty;
  Console console = consoleOn(pty.slave);
  pty.type("\x1b");
  EXPECT_EQ(nextKey(console), characterKey(27));
  EXPECT_FALSE(keyWaiting(console));
}

TEST(TerminalKeyboard, EscFollowedByALetterIsTheAltKey) {
  TypingPty pty;
  Console console = consoleOn(pty.slave);
  pty.type("\x1bx");
  EXPECT_EQ(nextKey(console), extendedKey(0x2D));
}

TEST(TerminalKeyboard, DiscardDropsDecodedKeysPendingBytesAndUnreadInput) {
  TypingPty pty;
  Console console = consoleOn(pty.slave);
  pty.type("ab\x1b");
  ASSERT_TRUE(keyWaiting(console));  // a and b decoded and waiting, the ESC pending
  pty.type("cd");  // left unread in the terminal
  discardTypeAhead(console);
  EXPECT_FALSE(keyWaiting(console));
  pty.type("q");
  EXPECT_EQ(nextKey(console), characterKey('q'));  // not Alt-Q: the ESC went too
}

TEST(TerminalKeyboard, HangupEndsTheProgramAsSighup) {
  TypingPty pty;
  Console console = consoleOn(pty.slave);
  pty.closeMaster();
  try {
    nextKey(console);
    FAIL() << "nextKey returned after the terminal went away";
  } catch (const ends::ProgramEnd& end) {
    EXPECT_EQ(end.kind, ends::EndKind::signal);
    EXPECT_EQ(end.signalNumber, SIGHUP);
  }
}

}  // namespace
}  // namespace console
