#include "terminal/terminal_answers.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "terminal/terminal_input.h"
#include "tests/support/test_pty.h"

namespace terminal {
namespace {

TEST(TerminalQuestions, EachAskedInItsOrderAndDa1Last) {
  EXPECT_EQ(questionBytes({}), "\x1b[c");
  EXPECT_EQ(questionBytes({true, true, true}), "\x1bP$q q\x1b\\\x1b[?u\x1b]10;?\x1b\\\x1b[c");
  EXPECT_EQ(questionBytes({true, false, false}), "\x1bP$q q\x1b\\\x1b[c");
  EXPECT_EQ(questionBytes({false, true, false}), "\x1b[?u\x1b[c");
}

struct SortCase {
  const char* what;
  std::string received;
  bool complete;
  std::string colour;
  std::string typed;
  std::string cursorShape{};
  bool keyboardProtocol = false;
};

const SortCase kSortCases[] = {
    {"the report, then DA1", "\x1b]10;rgb:0000/0000/0000\x1b\\\x1b[?63;1;2c", true,
     "rgb:0000/0000/0000", ""},
    {"ended by BEL", "\x1b]10;rgb:ffff/fafa/f0f0\a\x1b[?1;2c", true, "rgb:ffff/fafa/f0f0", ""},
    {"1 to 4 digits a group", "\x1b]10;rgb:f/ee/ddd\x1b\\\x1b[?6c", true, "rgb:f/ee/ddd", ""},
    {"keys before, between and after stay keys, in order",
     "1\x1b[A\x1b]10;rgb:00/00/00\x1b\\x\x1b[?1;2c\x1bOM", true, "rgb:00/00/00",
     "1\x1b[Ax\x1bOM"},
    {"no report: DA1 alone (a terminal that keeps its colour to itself)", "\x1b[?1;2c", true,
     "", ""},
    {"DA1 not yet: the wait goes on", "\x1b]10;rgb:00/00/00\x1b\\", false, "rgb:00/00/00", ""},
    {"a report cut off counts as typed", "a\x1b]10;rgb:00", false, "", "a\x1b]10;rgb:00"},
    {"a DA1 cut off counts as typed", "\x1b[?63;1", false, "", "\x1b[?63;1"},
    {"a report that is no colour is dropped whole", "\x1b]10;rgb:00/00/00;7\x1b\\\x1b[?1;2c",
     true, "", ""},
    {"a report broken by another sequence is left to the keys, as a string they drop",
     "\x1b]10;rgb:00/00/00\x1b[2J\x1b\\\x1b[?1;2c", true, "",
     "\x1b]10;rgb:00/00/00\x1b[2J\x1b\\"},
    {"a named colour is not sent back", "\x1b]10;black\x1b\\\x1b[?1;2c", true, "", ""},
    {"five digits", "\x1b]10;rgb:00000/0/0\x1b\\\x1b[?1;2c", true, "", ""},
    {"two groups", "\x1b]10;rgb:00/00\x1b\\\x1b[?1;2c", true, "", ""},
    {"an Up key is no DA1", "\x1b[A", false, "", "\x1b[A"},
    // The cursor's shape (DECRQSS: DCS 1 $ r Ps SP q ST).
    {"the steady block", "\x1bP1$r2 q\x1b\\\x1b[?1;2c", true, "", "", "2"},
    {"every answer, in the order asked, keys between them",
     "\x1bP1$r1 q\x1b\\a\x1b[?0ub\x1b]10;rgb:0/0/0\x1b\\\x1b[?62c", true, "rgb:0/0/0", "ab",
     "1", true},
    {"an invalid request's answer gives nothing back", "\x1bP0$r\x1b\\\x1b[?1;2c", true, "", ""},
    {"a style beyond 6 is none", "\x1bP1$r7 q\x1b\\\x1b[?1;2c", true, "", ""},
    {"two digits up to 6", "\x1bP1$r06 q\x1b\\\x1b[?1;2c", true, "", "", "06"},
    {"three digits are none", "\x1bP1$r002 q\x1b\\\x1b[?1;2c", true, "", ""},
    {"another setting's answer is none", "\x1bP1$r0m\x1b\\\x1b[?1;2c", true, "", ""},
    {"a parameter with bytes after it is none", "\x1bP1$r2;2 q\x1b\\\x1b[?1;2c", true, "", ""},
    {"an escape sequence in the answer is nothing sent back",
     "\x1bP1$r2\x1b[31m q\x1b\\\x1b[?1;2c", true, "", "\x1bP1$r2\x1b[31m q\x1b\\"},
    {"an answer cut off counts as typed", "\x1bP1$r2 q", false, "", "\x1bP1$r2 q"},
    // The keyboard protocol's flags (CSI ? flags u).
    {"the protocol's flags: spoken", "\x1b[?0u\x1b[?62;22c", true, "", "", "", true},
    {"flags with a parameter more are no report", "\x1b[?0;1u\x1b[?62c", true, "",
     "\x1b[?0;1u"},
    {"no flags are no report", "\x1b[?u\x1b[?62c", true, "", "\x1b[?u"},
};

TEST(TerminalAnswers, SortsTheAnswersAndDa1FromTheKeysTypedMeanwhile) {
  for (const SortCase& c : kSortCases) {
    SCOPED_TRACE(c.what);
    const TerminalAnswers answers = sortAnswers(c.received);
    EXPECT_EQ(answers.complete, c.complete);
    EXPECT_EQ(answers.colour, c.colour);
    EXPECT_EQ(answers.typed, c.typed);
    EXPECT_EQ(answers.cursorShape, c.cursorShape);
    EXPECT_EQ(answers.keyboardProtocol, c.keyboardProtocol);
  }
}

// Whether all of `count` bytes written on the master side can be read on `fd`: the
// kernel hands them over to the slave side on its own time.
bool bytesArrived(int fd, int count) {
  for (int round = 0; round < 200; ++round) {
    int waiting = 0;
    if (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting >= count) return true;
    pollfd entry{fd, POLLIN, 0};
    ::poll(&entry, 1, 10);  // wakes when the first bytes come
  }
  return false;
}

struct LateCase {
  const char* what;
  std::chrono::milliseconds comesAfter;  // since the question, on the driven clock
  bool taken;                            // as the answer, else left to the keyboard
};

// The answer is read on the one clock: the driven clock stands for a slow link on which
// the answer comes that long after the question. Within the limit it is the answer;
// after it, nothing is read and its bytes are left for the keyboard, which drops them.
const LateCase kLateCases[] = {
    {"at once", std::chrono::milliseconds(0), true},
    {"late, but within the limit", std::chrono::milliseconds(900), true},
    {"just before the limit", kAnswerTimeLimit - std::chrono::milliseconds(1), true},
    {"at the limit", kAnswerTimeLimit, false},
    {"long after", std::chrono::seconds(5), false},
};

TEST(TerminalAnswers, ALateAnswerWithinTheLimitIsTakenAsTheAnswer) {
  const std::string answer = "\x1b]10;rgb:1234/5678/9abc\x1b\\\x1b[?63;1;2c";
  for (const LateCase& c : kLateCases) {
    SCOPED_TRACE(c.what);
    testing::Pty pty(80, 25);
    termios raw{};
    ::tcgetattr(pty.slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(pty.slave, TCSANOW, &raw);
    Terminal terminal;
    terminal.fd = pty.slave;  // not opened here: nothing is given back
    model::Clock clock = model::drivenClock();
    const model::ClockTime asked = model::clockNow(clock);
    model::advanceClock(clock, c.comesAfter);
    ASSERT_EQ(::write(pty.master, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    ASSERT_TRUE(bytesArrived(pty.slave, static_cast<int>(answer.size())));

    const TerminalAnswers got = readAnswers(terminal, clock, asked);
    EXPECT_EQ(got.complete, c.taken);
    EXPECT_EQ(got.colour, c.taken ? "rgb:1234/5678/9abc" : "");
    EXPECT_EQ(got.typed, "") << "no byte of the answer counts as typed";
    std::string left;
    EXPECT_TRUE(readTyped(terminal, left));
    EXPECT_EQ(left, c.taken ? "" : answer) << "read after the limit, by the keyboard";
  }
}

// Nothing comes: on the driven clock the wait ends at once, at the limit.
TEST(TerminalAnswers, NoAnswerEndsTheWaitAtTheLimit) {
  testing::Pty pty(80, 25);
  Terminal terminal;
  terminal.fd = pty.slave;
  model::Clock clock = model::drivenClock();
  const model::ClockTime asked = model::clockNow(clock);
  const TerminalAnswers got = readAnswers(terminal, clock, asked);
  EXPECT_FALSE(got.complete);
  EXPECT_EQ(model::clockNow(clock) - asked, kAnswerTimeLimit);
}

}  // namespace
}  // namespace terminal
