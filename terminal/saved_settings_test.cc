/*
 * Exercises the ownership of saved terminal settings on pseudo-terminals, by reading back from the
 * slave whether it is in line mode. Raw mode is entered from a holder, which may then be moved,
 * assigned over, put back for a while or ended; the terminal must return to line mode exactly when
 * the current holder says so.
 */
#include "terminal/saved_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <utility>

#include "tests/support/test_pty.h"

namespace terminal::tty {
namespace {

using terminal::testing::Pty;

termios settingsOf(int fd) {
  // Zeroed first, so if tcgetattr fails the flags read as 0 and cooked() gives false.
  termios settings{};
  ::tcgetattr(fd, &settings);
  return settings;
}

bool cooked(int fd) { return (settingsOf(fd).c_lflag & ICANON) != 0; }

TEST(SavedSettings, TheOneHolderGivesThemBackWhenItEnds) {
  for (const Apply apply : {Apply::now, Apply::afterOutput}) {
    Pty pty(80, 25);
    ASSERT_TRUE(cooked(pty.slave));
    {
      SavedSettings saved = SavedSettings::of(pty.slave, apply);
      ASSERT_TRUE(saved.holds());
      ASSERT_TRUE(enterRawMode(saved, Output::keep));
      EXPECT_FALSE(cooked(pty.slave));
      SavedSettings holder = std::move(saved);
      EXPECT_FALSE(saved.holds());  // NOLINT(bugprone-use-after-move): moved-from is empty
      // Assignment first calls giveBack() on the left side, which returns at once because the move
      // left its fd at -1.
      saved = SavedSettings{};      // the moved-from one, ended: gives nothing back
      EXPECT_FALSE(cooked(pty.slave)) << "only the holder gives them back";

      putBackForNow(holder);  // a stop
      EXPECT_TRUE(cooked(pty.slave));
      // Works a second time because putBackForNow leaves the holder its fd and saved settings.
      ASSERT_TRUE(enterRawMode(holder, Output::keep));  // the continue
      EXPECT_FALSE(cooked(pty.slave));
    }
    EXPECT_TRUE(cooked(pty.slave)) << "the holder ended";
  }
}

TEST(SavedSettings, AssignedOverItGivesItsOwnBackFirstAndGiveBackIsOnce) {
  Pty first(80, 25);
  Pty second(80, 25);
  SavedSettings saved = SavedSettings::of(first.slave, Apply::now);
  ASSERT_TRUE(enterRawMode(saved, Output::untranslated));
  SavedSettings other = SavedSettings::of(second.slave, Apply::now);
  ASSERT_TRUE(enterRawMode(other, Output::keep));
  // The first terminal is restored before the second's fd is taken over; the second stays raw,
  // since its duty only changes hands.
  saved = std::move(other);
  EXPECT_TRUE(cooked(first.slave));
  EXPECT_FALSE(cooked(second.slave));
  saved.giveBack();
  EXPECT_TRUE(cooked(second.slave));
  // Line mode is switched off behind the holder's back, so a second giveBack() that still acted
  // would turn it on again.
  termios changed = settingsOf(second.slave);
  changed.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  ::tcsetattr(second.slave, TCSANOW, &changed);
  saved.giveBack();
  EXPECT_FALSE(cooked(second.slave)) << "given back once only";
}

// tcgetattr fails on /dev/null, so of() returns before storing the fd and enterRawMode refuses.
TEST(SavedSettings, NoTerminalHoldsNothing) {
  const int devNull = ::open("/dev/null", O_RDWR);
  const SavedSettings none = SavedSettings::of(devNull, Apply::now);
  EXPECT_FALSE(none.holds());
  EXPECT_FALSE(enterRawMode(none, Output::keep));
  ::close(devNull);
}

}  // namespace
}  // namespace terminal::tty
