// How the screen reaches the terminal, counted where the bytes leave the process: the
// program runs on a pseudo-terminal that is its controlling terminal, under the shim
// beside this file, which logs every write(2) on the terminal it opens (/dev/tty). Each
// step of a session (the summary, the frame view, a prompt and its echo, a redraw, the
// quit) must reach the terminal in one write, however many cells it changes.
//
// The test appends a mark to the shim's log after each step, once the step's screen has
// arrived and the program sleeps in its wait for the next key (ppoll, as /proc shows),
// so the writes between two marks are exactly the writes of one step.
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/process_status.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace testing_support;

// True while `pid` sleeps in ppoll, the call every wait of the program sleeps in.
bool sleepsInItsWait(pid_t pid) {
  const BlockedCall call = blockedCall(pid);
  return call.blocked && isPpoll(call.number);
}

// The program on a pseudo-terminal of 80 x 25, with the shim logging its writes.
class ShimmedSession {
 public:
  explicit ShimmedSession(const TempDir& dir) : log_(dir.file("calls.log")) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
    const std::string& directory = dir.path();
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> environment = {
        "TERM=xterm-256color",
        std::string("LD_PRELOAD=") + CUEPATCH_FAULT_SHIM,
        // The descriptor the program opens as /dev/tty shows that name in /proc.
        "CUEPATCH_FAULT_FILE=/dev/tty",
        "CUEPATCH_FAULT_LOG=" + log_,
        std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
            "verify_asan_link_order=0",
    };
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    // execve takes the strings as char*, so each stays a non-const reference.
    // cppcheck-suppress constVariableReference
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    char program[] = CUEPATCH_BINARY;
    char name[] = "data.frm";
    char* argv[] = {program, name, nullptr};
    pid_ = startChild([&] {
      ::close(master_);
      ::setsid();
      if (::ioctl(slave, TIOCSCTTY, 0) != 0 || ::chdir(directory.c_str()) != 0) ::_exit(127);
      for (int fd = 0; fd <= 2; ++fd) ::dup2(slave, fd);
      if (slave > 2) ::close(slave);
      ::execve(program, argv, envp.data());
    });
    ::close(slave);
  }
  ~ShimmedSession() {
    if (pid_ > 0 && !ended_) detail::killAndReap(pid_);
    if (master_ >= 0) ::close(master_);
  }
  ShimmedSession(const ShimmedSession&) = delete;
  ShimmedSession& operator=(const ShimmedSession&) = delete;

  bool started() const { return pid_ > 0; }
  void type(const std::string& keys) const {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void resize(int columns, int rows) const {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }

  // Reads the terminal until `text` has come after what earlier steps read and the
  // program sleeps in its wait again; then marks the log. False after ten seconds.
  bool settle(const std::string& text, const std::string& step) {
    const std::size_t from = output_.size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output_.find(text, from) == std::string::npos || !sleepsInItsWait(pid_)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd entry{master_, POLLIN, 0};
      if (::poll(&entry, 1, 5) > 0) detail::readAvailable(master_, output_);
    }
    mark(step);
    return true;
  }

  // Waits for the end, reading the terminal meanwhile.
  ChildEnd end() {
    ended_ = true;
    return waitForChild(pid_, std::chrono::seconds(10), master_, &output_);
  }

  // The log's write lines, grouped by the step that made them (the marks' names).
  std::vector<std::pair<std::string, std::vector<std::string>>> writesByStep(
      const std::string& last) const {
    std::vector<std::pair<std::string, std::vector<std::string>>> steps;
    std::vector<std::string> writes;
    std::istringstream lines(readFile(log_));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("mark ", 0) == 0) {
        steps.emplace_back(line.substr(5), writes);
        writes.clear();
      } else if (line.rfind("write ", 0) == 0) {
        writes.push_back(line);
      }
    }
    steps.emplace_back(last, writes);
    return steps;
  }

 private:
  void mark(const std::string& step) const {
    const std::string line = "mark " + step + "\n";
    const int fd = ::open(log_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    ::close(fd);
  }

  std::string log_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string output_;
};

// The number of writes in `writes` that went to the terminal; other descriptors get none.
std::size_t terminalWrites(const std::vector<std::string>& writes) {
  std::size_t count = 0;
  for (const std::string& line : writes) {
    if (line.rfind("write file ", 0) == 0) ++count;
  }
  return count;
}

TEST(TerminalWrites, EachStepOfASessionIsOneWrite) {
  TempDir dir;
  writeFile(dir.file("data.frm"), frameFileBytes(2, {{100, 200, 10, 1, 2}, {-5, 128, 20, 2, 7}}));
  ShimmedSession session(dir);
  ASSERT_TRUE(session.started());

  struct Step {
    const char* name;
    std::string keys;  // typed; empty: the terminal shrinks to 80 x 24 instead
    std::string shows;  // a text of the screen the step draws
  };
  const Step steps[] = {
      {"summary", "", "Edit which frame ?"},
      {"frame view", "1\r", "FRAME # 1"},
      {"prompt", "v", "Enter Volume?"},
      {"echo", "7", "7"},
      {"echo again", "7", "7"},
      {"stored", "\r", "77"},
      {"redraw", "", "CUEPATCH"},
  };
  bool first = true;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (!step.keys.empty()) {
      session.type(step.keys);
    } else if (!first) {
      session.resize(80, 24);
    }
    first = false;
    ASSERT_TRUE(session.settle(step.shows, step.name)) << "the screen did not come";
  }
  session.type("q");
  const ChildEnd end = session.end();
  ASSERT_TRUE(end.exited);
  EXPECT_EQ(end.status, 0);

  // Each step syncs once; the start asks the terminal its questions (the cursor shape,
  // the keyboard protocol, DA1) in one write before the summary; the quit syncs its last
  // screen, then gives the terminal's modes back.
  for (const auto& [name, writes] : session.writesByStep("quit")) {
    SCOPED_TRACE(name);
    const std::size_t expected = name == "quit" || name == "summary" ? 2 : 1;
    EXPECT_EQ(terminalWrites(writes), expected);
    EXPECT_EQ(writes.size(), expected) << "a write to another descriptor";
  }
}

}  // namespace
