// Files named as the frame file that are no frame file. With redirected streams: a FIFO
// and a socket are refused at open with the report alone, before any screen; the null
// device is taken. On a real terminal (tmux): the pane's own terminal, by its path or
// as /dev/tty, is refused before the screen or the terminal's settings change.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/support/run_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terminal_run.h"
#include "tests/support/transcript.h"

namespace testing_support {
namespace {

bool makeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool bound =
      fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);
  return bound;
}

TEST(OddFrameFilesProcess, RefusedBeforeAnyScreenOrTaken) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("pipe.frm").c_str(), 0666), 0);
  ASSERT_TRUE(makeSocket(dir.file("sock.frm")));
  struct Case {
    const char* what;
    std::string typed;
    std::string output;
  };
  const Case cases[] = {
      {"a FIFO", "pipe.frm", reportTranscript("Path/File access error")},
      {"a socket", "sock.frm", reportTranscript("Path/File access error")},
      // A process without a controlling terminal has no /dev/tty to open.
      {"/dev/tty without a terminal", "/dev/tty", reportTranscript("Device unavailable")},
      {"the null device", "/dev/null",
       summaryTranscript("/DEV/NULL", 0) + reportTranscript("Input past end of file")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProcessResult run = runBinary({c.typed}, "", dir.path());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(maskAddresses(run.output), c.output);
  }
}

class OddFrameFilesTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxAvailable()) CUEPATCH_SKIP(SkipCause::missingTool, kNoTmux);
  }
};

TEST_F(OddFrameFilesTerminal, ThePanesOwnTerminalIsRefused) {
  struct Case {
    const char* what;
    std::string link;  // what data.frm is made a link to, in the pane's shell
  };
  const Case cases[] = {{"its own path", "\"$(tty)\""}, {"/dev/tty", "/dev/tty"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalRunOptions options;
    options.before = "rm data.frm && ln -s " + c.link + " data.frm";
    TerminalRun run("", options);
    ASSERT_EQ(run.startError(), "");
    const TmuxSession& tmux = run.tmux();
    ASSERT_TRUE(tmux.waitForRow(4, "Hit any key to return to system")) << tmux.dump();
    EXPECT_EQ(tmux.row(1), "");
    EXPECT_EQ(tmux.row(2).rfind("Device unavailable in module CUEPAT2B at address ", 0), 0u)
        << tmux.dump();
    EXPECT_EQ(tmux.row(3), "");
    ASSERT_TRUE(run.answerUntilEnd()) << tmux.dump();
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.status(), 0);
    EXPECT_EQ(run.settingsAfter(), run.settingsBefore());
    EXPECT_EQ(run.output().find("CUEPATCH"), std::string::npos) << "a screen was drawn";
  }
}

}  // namespace
}  // namespace testing_support
