// Files that are no frame file, named as one: those without positions (a FIFO, a
// socket) and the console's own terminal are refused at open; other character devices
// are still taken.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "framefile/frame_file.h"
#include "tests/support/child_process.h"
#include "tests/support/frame_file_support.h"

namespace framefile {
namespace {

using testing::openNamed;
using testing::runTimeErrorOf;
using testing::SkipCause;
using testing::TempDir;

// A pseudo-terminal whose slave side stands for the console terminal.
struct PseudoTerminal {
  int master = -1;
  std::string slavePath;
  dev_t device = 0;
  PseudoTerminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slavePath = ptsname(master);
    struct stat status;
    if (stat(slavePath.c_str(), &status) == 0) device = status.st_rdev;
  }
  ~PseudoTerminal() {
    if (master >= 0) close(master);
  }
  bool ready() const { return !slavePath.empty() && device != 0; }
  // The slave's local modes as they stand now (a raw mode shows in them).
  tcflag_t localModes() const {
    const int fd = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return 0;
    termios settings{};
    tcgetattr(fd, &settings);
    close(fd);
    return settings.c_lflag;
  }
};

bool makeSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);  // the socket file stays
  return bound;
}

// The run-time error of opening `typed` for a console on `consoleDevice`, with the file
// left closed afterwards; 0 when it opened.
int openingError(const std::string& typed, std::optional<dev_t> consoleDevice) {
  FrameFile file;
  const int error = runTimeErrorOf([&] { openNamed(file, typed, consoleDevice); });
  EXPECT_EQ(file.fd >= 0, error == 0) << typed;
  return error;
}

TEST(OddFrameFiles, RefusedAtOpenOrTaken) {
  TempDir dir;
  PseudoTerminal console, other;
  if (!console.ready() || !other.ready()) CUEPATCH_SKIP(SkipCause::other, "no pseudo-terminal");
  ASSERT_EQ(mkfifo((dir / "pipe.frm").c_str(), 0666), 0);
  ASSERT_TRUE(makeSocket(dir / "sock.frm"));
  ASSERT_EQ(symlink(console.slavePath.c_str(), (dir / "tty.frm").c_str()), 0);
  const tcflag_t consoleModes = console.localModes();
  ASSERT_TRUE(consoleModes & ICANON);

  struct Case {
    const char* what;
    std::string typed;
    int errorNumber;
  };
  const Case cases[] = {
      {"a FIFO", dir / "pipe.frm", 75},
      {"a socket", dir / "sock.frm", 75},
      {"the console's terminal by its path", console.slavePath, 68},
      {"the console's terminal through a link", dir / "tty.frm", 68},
      {"another terminal", other.slavePath, 0},
      {"the null device", "/dev/null", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(openingError(c.typed, console.device), c.errorNumber);
    EXPECT_EQ(console.localModes(), consoleModes) << "the console's settings changed";
  }
  // Without a console terminal, its path is a terminal like any other.
  EXPECT_EQ(openingError(console.slavePath, std::nullopt), 0);
}

// /dev/tty is the controlling terminal: refused when that is the console, by the
// terminal it stands for. Run in a session of its own whose controlling terminal is a
// pseudo-terminal; the child's exit code tells which check failed.
TEST(OddFrameFiles, DevTtyIsTheConsoleWhenItIsTheControllingTerminal) {
  PseudoTerminal console, other;
  if (!console.ready() || !other.ready()) CUEPATCH_SKIP(SkipCause::other, "no pseudo-terminal");
  const pid_t child = testing_support::startChild([&] {
    if (setsid() < 0) _exit(10);
    const int controlling = open(console.slavePath.c_str(), O_RDWR);  // becomes the ctty
    if (controlling < 0) _exit(11);
    try {
      if (openingError("/dev/tty", console.device) != 68) _exit(1);
      if (openingError("/dev/tty", other.device) != 0) _exit(2);
      if (openingError("/dev/tty", std::nullopt) != 0) _exit(3);
    } catch (...) {
      _exit(12);
    }
    _exit(0);
  });
  const testing_support::ChildEnd end =
      testing_support::waitForChild(child, std::chrono::seconds(60));
  ASSERT_TRUE(end.exited);
  EXPECT_EQ(end.status, 0);
}

}  // namespace
}  // namespace framefile
