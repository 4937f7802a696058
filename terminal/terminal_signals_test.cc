#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "ends/program_end.h"
#include "terminal/terminal_waits.h"
#include "terminal/write_fully.h"
#include "tests/support/process_status.h"

namespace terminal {
namespace {

// A pipe that nobody reads, filled to the brim: a write to it blocks.
struct FullPipe {
  int read = -1;
  int write = -1;
  FullPipe() {
    int ends[2];
    if (::pipe(ends) != 0) return;
    read = ends[0];
    write = ends[1];
    ::fcntl(write, F_SETFL, O_NONBLOCK);
    while (::write(write, "x", 1) == 1) {
    }
    ::fcntl(write, F_SETFL, 0);
  }
  ~FullPipe() {
    ::close(read);
    ::close(write);
  }
  FullPipe(const FullPipe&) = delete;
  FullPipe& operator=(const FullPipe&) = delete;
};

// The handlers installed for one test, taken away after it.
struct SignalsTest : ::testing::Test {
  void SetUp() override { signals::install(); }
  void TearDown() override { signals::remove(); }
};

// Blocked in a write to a full pipe, the program learns of the signal at once: the write
// gives up, and the next wait ends the program by it.
TEST_F(SignalsTest, AWriteToAFullPipeGivesUpWhenAnEndingSignalArrives) {
  FullPipe pipe;
  testing_support::SignalWhenAsleep sender(::gettid(), SIGTERM);
  EXPECT_FALSE(writeFully(pipe.write, std::string(100, 'y')));
  EXPECT_TRUE(sender.sentIntoTheBlockedCall()) << "the write was blocked when the signal came";
  EXPECT_TRUE(signals::endingArrived());
  EXPECT_FALSE(writeFully(pipe.write, "z")) << "no wait for room once the program is ending";
  Terminal headless;
  model::Clock driven = model::drivenClock();  // the signal is there: the wait only looks
  try {
    sleepHandlingSignals(headless, model::ScreenState{}, driven, model::clockNow(driven) + std::chrono::seconds(5));
    ADD_FAILURE() << "the wait returned";
  } catch (const ends::ProgramEnd& end) {
    EXPECT_EQ(end.kind, ends::EndKind::signal);
    EXPECT_EQ(end.signalNumber, SIGTERM);
  }
}

// A pipe with room for part of the write: the write takes that part and blocks outside
// any wait, where the handled signals are otherwise blocked; the signal still reaches it.
TEST_F(SignalsTest, AWriteThatBlocksAfterPartOfItsBytesIsInterruptedByAnEndingSignal) {
  FullPipe pipe;
  char page[4096];
  ASSERT_EQ(::read(pipe.read, page, sizeof page), static_cast<ssize_t>(sizeof page));
  testing_support::SignalWhenAsleep sender(::gettid(), SIGTERM);
  EXPECT_FALSE(writeFully(pipe.write, std::string(100000, 'y')));
  EXPECT_TRUE(sender.sentIntoTheBlockedCall()) << "the write was blocked when the signal came";
  EXPECT_TRUE(signals::endingArrived());
}

// Once the program is ending, a write still goes out where there is room.
TEST_F(SignalsTest, WhileEndingAWriteGoesOutWhereThereIsRoom) {
  raise(SIGHUP);
  ASSERT_TRUE(signals::endingArrived());
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_TRUE(writeFully(ends[1], "abc"));
  char bytes[4] = {};
  EXPECT_EQ(::read(ends[0], bytes, sizeof bytes), 3);
  EXPECT_STREQ(bytes, "abc");
  EXPECT_EQ(signals::takeEnding(), SIGHUP);
  EXPECT_EQ(signals::takeEnding(), 0) << "taken once";
  EXPECT_TRUE(signals::endingArrived()) << "the program is still ending";
  ::close(ends[0]);
  ::close(ends[1]);
}

// A wait sees a signal that came before it, with no descriptor of its own for it.
TEST_F(SignalsTest, ASignalBeforeTheWaitIsNotMissed) {
  raise(SIGWINCH);
  EXPECT_EQ(signals::pollOrSignal(-1, 0, -1, signals::Wake::any), -1);
  EXPECT_EQ(signals::takePending(), SIGWINCH);
  EXPECT_EQ(signals::pollOrSignal(-1, 0, 10, signals::Wake::any), 0) << "the time is up";
  raise(SIGWINCH);
  EXPECT_EQ(signals::pollOrSignal(-1, 0, 10, signals::Wake::stopOrEnding), 0)
      << "a resize does not end a wait for a transfer";
}

// A stop that comes with an ending signal does not stop: the end comes first. Run in a
// child, which the test continues should it stop after all.
TEST(TerminalSignals, AStopWithAnEndingSignalDoesNotStop) {
  const pid_t child = fork();
  if (child == 0) {
    signals::install();
    raise(SIGTSTP);
    raise(SIGTERM);
    signals::deliverPending();  // blocked outside the waits: the handlers see them now
    const bool stopped = signals::stopIfAsked();
    _exit(stopped ? 1 : signals::takeEnding() == SIGTERM ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  if (WIFSTOPPED(status)) {
    ADD_FAILURE() << "stopped";
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return;
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace terminal
