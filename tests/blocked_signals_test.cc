// Signals from outside while the program is blocked: in the first read of a terminal
// named as the frame file (another terminal, /dev/ptmx), in a write to a full pipe whose
// reader is alive, in a write to a console terminal that nobody reads while keys are
// typed ahead; and with no descriptor to spare (ulimit -n 5). Every ending signal ends
// the program by that signal, the terminals given back, no queued key handled after it;
// a stop gives the terminals back while stopped and takes them again on the continue.
// Each case waits until the program is seen asleep at its blocking point
// (/proc/<pid>/stat) before the signal goes out.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/frame_bytes.h"
#include "tests/support/expected_screens.h"
#include "tests/support/skip.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace testing_support {
namespace {

const std::vector<CueFields> kFrames = {{100, 200, 10, 1, 2}};
constexpr std::size_t kSoundOffset = 36 + 4;  // frame 1's Sound in the file

// How the program is started: in a session of its own, without a core dump, with the
// given standard input and output, or with a terminal (by its path) as its controlling
// terminal and all three streams; at most `openFiles` descriptors.
struct Start {
  std::string frameFile;
  std::string directory;
  int input = -1;
  int output = -1;
  std::string console;
  rlim_t openFiles = RLIM_INFINITY;
};

// The state letter of /proc/<pid>/stat: 'S' asleep, 'T' stopped.
char processState(pid_t pid) {
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t nameEnd = stat.rfind(')');
  return nameEnd != std::string::npos && nameEnd + 2 < stat.size() ? stat[nameEnd + 2] : '?';
}

// In the forked child: only calls that are safe between fork and exec.
[[noreturn]] void becomeProgram(const Start& start, char* const* argv) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  setsid();
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  if (!start.console.empty()) {
    const int terminal = open(start.console.c_str(), O_RDWR);  // the controlling terminal now
    if (terminal < 0) _exit(127);
    for (int stream = 0; stream <= 2; ++stream) dup2(terminal, stream);
  } else {
    const int error = open("/dev/null", O_WRONLY);
    if (error < 0) _exit(127);
    dup2(start.input, 0);
    dup2(start.output, 1);
    dup2(error, 2);
  }
  close_range(3, ~0U, 0);
  const rlimit files{start.openFiles, start.openFiles};
  if (start.openFiles != RLIM_INFINITY && setrlimit(RLIMIT_NOFILE, &files) != 0) _exit(127);
  if (chdir(start.directory.c_str()) != 0) _exit(127);
  execv(argv[0], argv);
  _exit(127);
}

// The running program; killed at the end of the test if it is still there.
class Program {
 public:
  explicit Program(const Start& start)
      : binary_(CUEPATCH_BINARY), name_(start.frameFile), pid_(fork()) {
    if (pid_ == 0) {
      char* argv[] = {binary_.data(), name_.data(), nullptr};
      becomeProgram(start, argv);
    }
  }
  ~Program() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return pid_; }
  bool signal(int signalNumber) const {
    return pid_ > 0 && !ended_ && kill(pid_, signalNumber) == 0;
  }

  char state() const { return processState(pid_); }
  bool asleep() const { return state() == 'S'; }
  bool waitUntilStopped() const { return pollUntil([&] { return state() == 'T'; }); }

  // Whether one of its descriptors is the file at `path` (the same inode).
  bool holdsOpen(const std::string& path) const {
    struct stat wanted {};
    if (stat(path.c_str(), &wanted) != 0) return false;
    std::error_code ignored;
    const std::string folder = "/proc/" + std::to_string(pid_) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
      struct stat held {};
      if (stat(entry.path().c_str(), &held) == 0 && held.st_dev == wanted.st_dev &&
          held.st_ino == wanted.st_ino) {
        return true;
      }
    }
    return false;
  }

  // Waits for the end, doing `meanwhile` between looks; the signal that ended the
  // program, 0 for an exit, -1 for a program that outlived the limit (then killed).
  int waitForEndSignal(const std::function<void()>& meanwhile = [] {}) {
    int status = 0;
    const bool ended = pollUntil(
        [&] {
          meanwhile();
          return waitpid(pid_, &status, WNOHANG) == pid_;
        },
        std::chrono::seconds(20));
    if (!ended) return -1;
    ended_ = true;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

 private:
  std::string binary_;
  std::string name_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

// A pseudo-terminal held by the test; its slave stands for another terminal.
struct TestTerminal {
  int master = -1;
  int slave = -1;
  std::string path;
  TestTerminal() {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    if (openpty(&master, &slave, nullptr, nullptr, &size) == 0) path = ttyname(slave);
  }
  ~TestTerminal() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  TestTerminal(const TestTerminal&) = delete;
  TestTerminal& operator=(const TestTerminal&) = delete;

  std::string settings() const {
    termios now{};
    if (tcgetattr(slave, &now) != 0) return "unknown";
    return std::string(reinterpret_cast<const char*>(&now), sizeof now);
  }
  // Reads what the program wrote, as far as it is there now.
  void drain() const {
    char buffer[65536];
    pollfd entry{master, POLLIN, 0};
    while (poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0 &&
           read(master, buffer, sizeof buffer) > 0) {
    }
  }
  // Types `keys` as far as the terminal takes them without waiting; the count typed.
  std::size_t type(const std::string& keys) const {
    const int flags = fcntl(master, F_GETFL);
    fcntl(master, F_SETFL, flags | O_NONBLOCK);
    const ssize_t typed = write(master, keys.data(), keys.size());
    fcntl(master, F_SETFL, flags);
    return typed > 0 ? static_cast<std::size_t>(typed) : 0;
  }
};

// A pipe whose reader is alive but never reads, filled to the brim.
struct FullPipe {
  int reader = -1;
  int writer = -1;
  FullPipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    reader = ends[0];
    writer = ends[1];
    fcntl(writer, F_SETFL, O_NONBLOCK);
    const std::string block(4096, 'x');
    while (write(writer, block.data(), block.size()) > 0) {
    }
    while (write(writer, "x", 1) == 1) {
    }
    fcntl(writer, F_SETFL, 0);
  }
  ~FullPipe() {
    close(reader);
    close(writer);
  }
  FullPipe(const FullPipe&) = delete;
  FullPipe& operator=(const FullPipe&) = delete;
};

std::int16_t soundIn(const std::string& bytes) {
  if (bytes.size() < kSoundOffset + 2) return -1;
  return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[kSoundOffset]) |
                                   static_cast<unsigned char>(bytes[kSoundOffset + 1]) << 8);
}

// Frame 1 chosen, then Sound set to 1, 2, 3 ... each followed by N and frame 1 again, so
// that every edit draws two whole screens: a console nobody reads fills up at once.
std::string editsTypedAhead(int count) {
  std::string keys = "1\r";
  for (int value = 1; value <= count; ++value) keys += "s" + std::to_string(value) + "\rn1\r";
  return keys;
}

std::string signalName(int signalNumber) {
  if (signalNumber >= SIGRTMIN) return "SIGRTMIN+" + std::to_string(signalNumber - SIGRTMIN);
  const char* name = sigabbrev_np(signalNumber);
  return name != nullptr ? std::string("SIG") + name : std::to_string(signalNumber);
}

// The places where the program blocks, and what each case has at hand there.
enum class Point {
  deviceRead,
  masterRead,
  fullOutputPipe,
  unreadConsole,
  consoleReadAfterSignal,
  fiveDescriptors,
};

bool typesAhead(Point point) {
  return point == Point::unreadConsole || point == Point::consoleReadAfterSignal;
}

bool onConsole(Point point) { return typesAhead(point) || point == Point::fiveDescriptors; }

const char* pointName(Point point) {
  switch (point) {
    case Point::deviceRead: return "the first read of another terminal named as the frame file";
    case Point::masterRead: return "the first read of /dev/ptmx named as the frame file";
    case Point::fullOutputPipe: return "a write to a full pipe whose reader is alive";
    case Point::unreadConsole: return "a write to a console nobody reads, keys typed ahead";
    case Point::consoleReadAfterSignal: return "the same, the console read again after the signal";
    case Point::fiveDescriptors: return "the frame prompt, with ulimit -n 5";
  }
  return "?";
}

// One program blocked at one point, with what the case has at hand there.
struct BlockedRun {
  // Starts the program so that it blocks at `point`, and waits until it does.
  explicit BlockedRun(Point point) : point_(point) {}

  void startBlocked() {
    writeFile(dir_ / "data.frm", frameFileBytes(1, kFrames));
    ASSERT_FALSE(terminal_.path.empty()) << "no pseudo-terminal";
    settingsBefore_ = terminal_.settings();
    Start start;
    start.directory = dir_.path();
    start.frameFile = "data.frm";
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    start.input = nothing;
    start.output = point_ == Point::fullOutputPipe ? pipe_.writer : nothing;
    if (point_ == Point::deviceRead) start.frameFile = terminal_.path;
    if (point_ == Point::masterRead) start.frameFile = "/dev/ptmx";
    if (onConsole(point_)) start.console = terminal_.path;
    if (point_ == Point::fiveDescriptors) start.openFiles = 5;
    program_ = std::make_unique<Program>(start);
    close(nothing);
    const std::string held = point_ == Point::deviceRead   ? terminal_.path
                             : point_ == Point::masterRead ? "/dev/ptmx"
                                                           : dir_ / "data.frm";
    ASSERT_TRUE(pollUntil([&] { return program_->holdsOpen(held) && program_->asleep(); }))
        << "never blocked with the frame file open";
    if (typesAhead(point_)) typeAheadUntilBlocked();
  }

  // At the frame prompt, types edits ahead and reads nothing more: the program blocks in
  // a write with keys left over.
  void typeAheadUntilBlocked() {
    terminal_.drain();
    const std::string keys = editsTypedAhead(kEditsTyped);
    ASSERT_EQ(terminal_.type(keys), keys.size()) << "the terminal did not take the keys";
    ASSERT_TRUE(pollUntil([&] {
      return program_->asleep() && soundIn(readFile(dir_ / "data.frm")) != kFrames[0].sound;
    })) << "never blocked after an edit";
    soundAtSignal_ = soundIn(readFile(dir_ / "data.frm"));
    ASSERT_LT(soundAtSignal_, kEditsTyped) << "every edit went through: nothing blocked";
  }

  static constexpr int kEditsTyped = 1000;
  const Point point_;
  TempDir dir_;
  TestTerminal terminal_;
  FullPipe pipe_;
  std::string settingsBefore_;
  std::unique_ptr<Program> program_;
  std::int16_t soundAtSignal_ = 0;
};

class BlockedSignals : public ::testing::Test {};

TEST_F(BlockedSignals, EveryEndingSignalEndsTheProgramWhereverItBlocks) {
  const Point points[] = {Point::deviceRead,    Point::masterRead,
                          Point::fullOutputPipe, Point::unreadConsole,
                          Point::consoleReadAfterSignal, Point::fiveDescriptors};
  const int endingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGRTMIN};
  for (const Point point : points) {
    for (const int signalNumber : endingSignals) {
      SCOPED_TRACE(signalName(signalNumber) + " in " + pointName(point));
      BlockedRun run(point);
      run.startBlocked();
      if (HasFailure()) return;
      ASSERT_TRUE(run.program_->signal(signalNumber));
      // Read again, a program that went on would handle every key typed ahead.
      const auto readOn = [&] {
        if (point == Point::consoleReadAfterSignal) run.terminal_.drain();
      };
      EXPECT_EQ(run.program_->waitForEndSignal(readOn), signalNumber) << "not ended by it";
      EXPECT_EQ(run.terminal_.settings(), run.settingsBefore_) << "the terminal not given back";
      const std::string bytes = readFile(run.dir_ / "data.frm");
      if (typesAhead(point)) {
        EXPECT_LE(soundIn(bytes) - run.soundAtSignal_, 1) << "queued edits handled after it";
      } else {
        EXPECT_EQ(bytes, frameFileBytes(1, kFrames));
      }
      if (HasFailure()) return;
    }
  }
}

// SIGPIPE from outside is ignored (the program ignores it so that a write to a closed
// pipe is an error it sees): the SIGTERM after it is the one that ends the program.
TEST_F(BlockedSignals, SigpipeFromOutsideIsIgnoredWhereverItBlocks) {
  for (const Point point : {Point::deviceRead, Point::fullOutputPipe, Point::unreadConsole}) {
    SCOPED_TRACE(pointName(point));
    BlockedRun run(point);
    run.startBlocked();
    if (HasFailure()) return;
    ASSERT_TRUE(run.program_->signal(SIGPIPE));
    ASSERT_TRUE(run.program_->signal(SIGTERM));
    EXPECT_EQ(run.program_->waitForEndSignal(), SIGTERM);
    EXPECT_EQ(run.terminal_.settings(), run.settingsBefore_);
  }
}

// SIGTSTP, and SIGTTIN and SIGTTOU sent from outside: the terminals have their settings
// back while the program is stopped (the console and a terminal named as the frame
// file), and raw mode again once it is continued; it is still there for a SIGTERM.
TEST_F(BlockedSignals, AStopGivesTheTerminalsBackWhereverItBlocks) {
  const Point points[] = {Point::deviceRead, Point::masterRead, Point::fullOutputPipe,
                          Point::unreadConsole, Point::fiveDescriptors};
  for (const Point point : points) {
    for (const int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
      SCOPED_TRACE(signalName(stop) + " in " + pointName(point));
      BlockedRun run(point);
      run.startBlocked();
      if (HasFailure()) return;
      const bool terminalUsed = point == Point::deviceRead || onConsole(point);
      if (terminalUsed) {
        EXPECT_NE(run.terminal_.settings(), run.settingsBefore_) << "not in raw mode";
      }
      ASSERT_TRUE(run.program_->signal(stop));
      ASSERT_TRUE(run.program_->waitUntilStopped()) << "not stopped";
      EXPECT_EQ(run.terminal_.settings(), run.settingsBefore_) << "the settings while stopped";
      ASSERT_TRUE(run.program_->signal(SIGCONT));
      EXPECT_TRUE(pollUntil([&] {
        return run.program_->asleep() &&
               (!terminalUsed || run.terminal_.settings() != run.settingsBefore_);
      })) << "not back where it blocked, in raw mode";
      ASSERT_TRUE(run.program_->signal(SIGTERM));
      EXPECT_EQ(run.program_->waitForEndSignal(), SIGTERM);
      EXPECT_EQ(run.terminal_.settings(), run.settingsBefore_) << "the settings after the end";
      if (HasFailure()) return;
    }
  }
}

// Started in the background of a job-control shell, the program touches the terminal at
// once: the terminal itself stops it with SIGTTOU, before its settings change, as the
// default would; at fg it takes the terminal and draws its screen, and its end gives
// the settings back.
TEST(BackgroundStart, TheTerminalStopsTheProgramUntilFg) {
  if (!tmuxAvailable()) CUEPATCH_SKIP(SkipCause::missingTool, "tmux is not installed");
  TempDir dir;
  writeFile(dir / "data.frm", frameFileBytes(1, kFrames));
  const std::string script =
      "set -m; mkfifo resume; stty -g > before; \"$0\" data.frm & echo $! > pid.new; "
      "mv pid.new pid; read go < resume; fg > /dev/null; echo $? > status; "
      "stty -g > after; sleep 30";
  TmuxOptions options;
  options.directory = dir.path();
  TmuxSession tmux(options, "exec /bin/sh -c " + shellQuote(script) + " " +
                                shellQuote(CUEPATCH_BINARY));
  ASSERT_EQ(tmux.startError(), "");
  ASSERT_TRUE(pollUntil([&] { return !readFile(dir / "pid").empty(); }));
  const pid_t pid = static_cast<pid_t>(wholeNumber(readFile(dir / "pid")));
  ASSERT_TRUE(pollUntil([&] { return processState(pid) == 'T'; })) << "not stopped";
  const std::string paneTty = tmux.display("#{pane_tty}");
  EXPECT_EQ(runCommand({"stty", "-g", "-F", paneTty}).output, readFile(dir / "before"));

  const int resume = open((dir / "resume").c_str(), O_WRONLY);
  ASSERT_GE(resume, 0);
  ASSERT_EQ(write(resume, "\n", 1), 1);
  close(resume);
  ASSERT_TRUE(tmux.waitForRow(7, kFramePrompt.substr(0, kFramePrompt.size() - 1))) << tmux.dump();
  tmux.sendText("0");
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(pollUntil([&] { return !readFile(dir / "after").empty(); })) << tmux.dump();
  EXPECT_EQ(readFile(dir / "status"), "0\n");
  EXPECT_EQ(readFile(dir / "after"), readFile(dir / "before"));
}

}  // namespace
}  // namespace testing_support
