#include "terminal/terminal_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/test_pty.h"

namespace terminal::tty {
namespace {

using testing::Pty;

struct StatCase {
  const char* line;
  std::optional<dev_t> device;
};

TEST(ControllingTerminalInStat, ReadsFieldSevenAfterTheCommandName) {
  const StatCase cases[] = {
      // /dev/pts/3: major 136, minor 3.
      {"4242 (cuepatch) S 4200 4242 4200 34819 4242 4194304 90 0", makedev(136, 3)},
      // A command name with blanks and parentheses of its own.
      {"17 (a) b) (c ) R 1 17 17 34819 17 0", makedev(136, 3)},
      // /dev/tty1: major 4, minor 1; a minor above 255 spreads into the upper bits.
      {"1 (login) S 0 1 1 1025 1 0", makedev(4, 1)},
      {"1 (sh) S 0 1 1 1083436 1 0", makedev(136, 300)},
      // No controlling terminal.
      {"99 (daemon) S 1 99 99 0 -1 0", std::nullopt},
      // Not such a line: no command name, too few fields, a field that is no number.
      {"4242 cuepatch S 4200 4242 4200 34819", std::nullopt},
      {"4242 (cuepatch) S 4200 4242", std::nullopt},
      {"4242 (cuepatch) S 4200 4242 4200 34x19 0", std::nullopt},
      {"", std::nullopt},
  };
  for (const StatCase& c : cases) {
    EXPECT_EQ(controllingTerminalInStat(c.line), c.device) << c.line;
  }
}

// Runs `body` in a child process with no core dump; returns its exit status.
template <typename Body>
int exitStatusInChild(Body body) {
  const pid_t child = testing_support::startChild([&] {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    _exit(body());
  });
  const testing_support::ChildEnd end = testing_support::waitForChild(child, std::chrono::seconds(60));
  return end.exited ? end.status : -1;
}

dev_t deviceOf(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 ? status.st_rdev : 0;
}

// /dev/tty has a device number of its own; both ways of asking must give the terminal
// that it stands for, here a pseudo-terminal made the controlling one.
TEST(TerminalDevice, DevTtyIsTheControllingTerminalWithAndWithoutTheIoctl) {
  Pty pty(80, 25);
  Pty other(80, 25);
  ASSERT_GE(pty.slave, 0);
  const dev_t expected = deviceOf(pty.slave);
  const int status = exitStatusInChild([&] {
    if (setsid() < 0 || ioctl(pty.slave, TIOCSCTTY, 0) != 0) return 10;
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) return 11;
    dev_t viaStatus = 0;
    if (!terminalDeviceFromStatus(tty, viaStatus)) return 12;
    if (viaStatus != expected) return 13;
    dev_t either = 0;
    if (!terminalDevice(tty, either) || either != expected) return 14;
    // A terminal named directly is itself.
    dev_t direct = 0;
    if (!terminalDeviceFromStatus(other.slave, direct) || direct != deviceOf(other.slave)) return 15;
    return 0;
  });
  EXPECT_EQ(status, 0) << "10: no controlling terminal, 11: /dev/tty not opened, 12: no device "
                          "without the ioctl, 13: another device without it, 14: with it, "
                          "15: a terminal named directly";
}

// Without a controlling terminal /dev/tty stands for none, and no other terminal is
// taken for it.
TEST(TerminalDevice, WithoutAControllingTerminalTheStatusNamesNone) {
  Pty pty(80, 25);
  ASSERT_GE(pty.slave, 0);
  const int status = exitStatusInChild([&] {
    // /dev/tty, opened while it stood for the terminal, outlives the session it left.
    if (setsid() < 0 || ioctl(pty.slave, TIOCSCTTY, 0) != 0) return 10;
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) return 11;
    // Giving it up hangs up the session leader's foreground group: this process.
    signal(SIGHUP, SIG_IGN);
    if (ioctl(pty.slave, TIOCNOTTY) != 0) return 12;
    dev_t device = 0;
    return terminalDeviceFromStatus(tty, device) ? 13 : 0;
  });
  EXPECT_EQ(status, 0) << "10: no controlling terminal, 11: /dev/tty not opened, "
                          "12: not given up, 13: a device named anyway";
}

}  // namespace
}  // namespace terminal::tty
