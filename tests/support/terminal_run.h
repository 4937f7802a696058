// The built cuepatch in a tmux pane, on a frame file in a temporary directory, started by
// a shell that records what the test needs to judge the end: the terminal settings
// before and after (stty -g), the exit status as the shell sees it (128 + n for a
// signal), and the program's process id. After the program the shell prints "[end]",
// so that the test sees where the cursor was left and in which colours text comes out.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/expected_screens.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/process_status.h"
#include "tests/support/skip.h"
#include "tests/support/styled_screen.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace testing_support {

inline const std::string kEndMarker = "[end]";

inline const char* const kNoTmux =
    "tmux is not installed: the real-terminal tests need it (make test installs it)";

struct TerminalRunOptions {
  int columns = 80;
  int rows = 25;
  std::string term = "tmux-256color";
  std::string before;           // shell commands run in the pane before the program
  bool survivesHangup = false;  // the shell ignores SIGHUP, so it records the status
                                // after the terminal is gone
  bool inputFromPipe = false;   // standard input is a pipe that stays open (writeInput)
  bool withoutControllingTerminal = false;  // started by setsid -w: a session of its own,
                                            // with the pane's terminal on its streams only
  bool jobControl = false;      // the shell runs the program as a job (set -m), so a stop
                                // gives the terminal back to the shell, which puts the job
                                // back in the foreground (fg) at each resumeJob
  bool insideGnuScreen = false; // the shell runs in GNU screen (TERM screen) in the pane
};

class TerminalRun {
 public:
  explicit TerminalRun(const std::string& frameBytes, const TerminalRunOptions& options = {})
      : options_(options), frameFile_(dir_.file("data.frm")) {
    writeFile(frameFile_, frameBytes);
    TmuxOptions tmuxOptions;
    tmuxOptions.columns = options.columns;
    tmuxOptions.rows = options.rows;
    tmuxOptions.term = options.term;
    tmuxOptions.directory = dir_.path();
    tmuxOptions.outputLog = dir_.file("output.log");
    tmux_ = std::make_unique<TmuxSession>(tmuxOptions, paneCommand());
  }

  TmuxSession& tmux() { return *tmux_; }
  const TmuxSession& tmux() const { return *tmux_; }
  const std::string& startError() const { return tmux_->startError(); }
  std::string fileBytes() const { return readFile(frameFile_); }

  // The exit status once the program has ended (the shell has written it).
  std::optional<int> status() const {
    const std::string text = readFile(dir_.file("status"));
    if (text.empty()) return std::nullopt;
    return wholeNumber(text);
  }
  bool ended() const { return status().has_value(); }
  // Until the status and the settings after the end are recorded.
  bool waitForEnd() const {
    return pollUntil([&] {
      return ended() && (options_.survivesHangup || !readFile(dir_.file("after")).empty());
    });
  }
  // Answers "Hit any key to return to system" until the program ends: the wait drops
  // keys typed during its pause, so one key sent once may not count.
  bool answerUntilEnd() const {
    return pollUntil([&] {
      if (ended()) return true;
      tmux().sendText("x");
      return pollUntil([&] { return ended(); }, std::chrono::milliseconds(300));
    });
  }
  std::string settingsBefore() const { return readFile(dir_.file("before")); }
  std::string settingsAfter() const { return readFile(dir_.file("after")); }

  // The program's process id once it has started, 0 before.
  pid_t pid() const { return static_cast<pid_t>(wholeNumber(readFile(dir_.file("pid")))); }
  // True while the running program has a controlling terminal (its tty in /proc).
  bool hasControllingTerminal() const {
    const std::string stat = readFile("/proc/" + std::to_string(pid()) + "/stat");
    const std::size_t fields = stat.rfind(')');  // after the command name, which may hold blanks
    int tty = 0;  // after the state, the parent, the process group and the session
    // The kernel's own fields: numbers that fit.
    return fields != std::string::npos &&
           // NOLINTNEXTLINE(bugprone-unchecked-string-to-number-conversion)
           std::sscanf(stat.c_str() + fields + 1, " %*c %*d %*d %*d %d", &tty) == 1 && tty != 0;
  }
  // Sends a signal to the program, by its own process id, while it runs.
  bool signal(int signalNumber) const {
    const pid_t id = pid();
    return id > 0 && !ended() && ::kill(id, signalNumber) == 0;
  }

  // Waits until the pane's terminal device has the given size. The kernel signals the
  // resize (SIGWINCH) before it records the new size, so from then on the signal is the
  // program's.
  bool waitForTerminalSize(int columns, int rows) const {
    const std::string device = tmux().display("#{pane_tty}");
    return pollUntil([&] {
      const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      winsize size{};
      const bool read = fd >= 0 && ::ioctl(fd, TIOCGWINSZ, &size) == 0;
      if (fd >= 0) ::close(fd);
      return read && size.ws_col == columns && size.ws_row == rows;
    });
  }
  // Waits until the program sleeps with `signalNumber` no longer pending: it has taken
  // the signal and done all it does for it, up to its next wait (it sleeps only in waits
  // that watch for signals).
  bool waitUntilSignalTaken(int signalNumber) const {
    return pollUntil([&] {
      const ProcessStatus status = processStatus(pid());
      return status.sleeping && !status.pending(signalNumber);
    });
  }

  // The bytes the program has read so far, keys included (see waitUntilKeysTaken).
  std::uint64_t bytesRead() const { return bytesReadBy(pid()); }
  // Waits until every key sent so far has been taken and answered: the program has read
  // more than `before` bytes (bytesRead before the keys were sent), nothing waits in the
  // terminal's input queue, and the program sleeps in ppoll without a time limit, so no
  // ESC awaits its quiet time. A key sent next can then never join one before it.
  bool waitUntilKeysTaken(std::uint64_t before) const {
    const std::string device = tmux().display("#{pane_tty}");
    return pollUntil([&] {
      if (bytesRead() <= before) return false;
      const BlockedCall call = blockedCall(pid());
      if (!call.blocked || !isPpoll(call.number) || call.arguments[2] != 0) return false;
      const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      int queued = -1;
      if (fd >= 0) {
        if (::ioctl(fd, FIONREAD, &queued) != 0) queued = -1;
        ::close(fd);
      }
      return queued == 0;
    });
  }

  // With jobControl: the job has stopped and the shell waits for resumeJob.
  bool jobStopped() const { return ::access(dir_.file("stopped").c_str(), F_OK) == 0; }
  // Has the shell continue the stopped job in the foreground, as fg does at a prompt.
  // Waits until the shell opens its end of the pipe.
  bool resumeJob() const {
    const int fd = ::open(dir_.file("resume").c_str(), O_WRONLY);
    if (fd < 0) return false;
    const bool written = ::write(fd, "\n", 1) == 1;
    ::close(fd);
    return written;
  }

  // Writes bytes into the pipe that is the program's standard input (inputFromPipe).
  bool writeInput(const std::string& bytes) const {
    const int fd = ::open(dir_.file("keys").c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return written;
  }

  // Everything that the program (and the shell around it) wrote to the terminal.
  std::string output() const { return readFile(dir_.file("output.log")); }
  // Waits until the output holds `bytes` at or after `from`; returns where they start.
  std::optional<std::size_t> waitForOutput(const std::string& bytes, std::size_t from = 0) const {
    std::size_t found = std::string::npos;
    pollUntil([&] {
      const std::string all = output();
      found = all.size() > from ? all.find(bytes, from) : std::string::npos;
      return found != std::string::npos;
    });
    if (found == std::string::npos) return std::nullopt;
    return found;
  }

 private:
  // GNU screen keeps its sockets in a folder of its own, which must be private. By
  // default it detaches when its terminal hangs up and runs on; with autodetach off it
  // ends, and its window with it, when the tmux server goes.
  std::string paneCommand() const {
    const std::string shell = "/bin/sh -c " + shellQuote(script());
    if (!options_.insideGnuScreen) return "exec " + shell;
    return "mkdir -m 700 screens && echo 'autodetach off' > screenrc && "
           "SCREENDIR=\"$PWD/screens\" exec screen -q -c screenrc -T screen " +
           shell;
  }

  std::string script() const {
    // No core for a program ended by SIGQUIT; the shell's own messages ("Terminated")
    // go nowhere, the program's standard error to the terminal.
    std::string s = "ulimit -c 0; exec 3>&2 2>/dev/null; ";
    if (options_.survivesHangup) s += "trap '' HUP; ";
    if (!options_.before.empty()) s += options_.before + "; ";
    // A pipe opened for reading and writing never reports its end: input that stays open.
    if (options_.inputFromPipe) s += "mkfifo keys; exec 4<>keys; ";
    if (options_.jobControl) s += "set -m; mkfifo resume; ";
    s += "stty -g > before; ";
    // The inner shell leads no process group, so setsid needs no fork: the recorded
    // process id stays the program's.
    s += "/bin/sh -c 'exec 2>&3 3>&-; echo $$ > pid.new && mv pid.new pid && "
         "exec " + std::string(options_.withoutControllingTerminal ? "setsid -w " : "") +
         "\"$0\" data.frm' " +
         shellQuote(CUEPATCH_BINARY) + (options_.inputFromPipe ? " <&4" : "") + "; ";
    s += "code=$?; ";
    // 148: stopped by SIGTSTP.
    if (options_.jobControl) {
      s += "while [ $code -eq 148 ]; do : > stopped; read go < resume; rm stopped; "
           "fg > /dev/null; code=$?; done; ";
    }
    s += "echo $code > status.new; mv status.new status; ";
    if (options_.survivesHangup) return s;  // no terminal left to record or to show
    s += "stty -g > after.new; mv after.new after; ";
    s += "printf '%s' " + shellQuote(kEndMarker) + "; ";
    // The pane stays until the test ends its tmux server, whose hangup ends the wait.
    s += "exec sleep infinity";
    return s;
  }

  TerminalRunOptions options_;
  TempDir dir_;
  std::string frameFile_;
  std::unique_ptr<TmuxSession> tmux_;  // set in the constructor, after the file is written
};

// Types a frame number and Enter at the frame prompt; true once the frame view's menu
// stands on row 21.
inline bool chooseFrameInPane(const TmuxSession& tmux, const std::string& number) {
  tmux.sendText(number);
  tmux.sendKeys({"Enter"});
  return tmux.waitForRow(21, kMenu2);
}

// Waits until the pane shows exactly `expected` (one text per row, trailing blanks cut).
inline ::testing::AssertionResult screenBecomes(const TmuxSession& tmux,
                                                const std::vector<std::string>& expected) {
  if (pollUntil([&] { return tmux.screen() == expected; })) return ::testing::AssertionSuccess();
  std::string wanted;
  for (std::size_t r = 0; r < expected.size(); ++r) {
    wanted += std::to_string(r + 1) + "|" + expected[r] + "\n";
  }
  return ::testing::AssertionFailure() << "the screen is\n"
                                       << tmux.dump() << "instead of\n"
                                       << wanted;
}

// The colour letters of a 1-based row (see pcColourLetters).
inline std::string rowColourLetters(const TmuxSession& tmux, int row, int width = 80) {
  const std::vector<StyledRow> rows = parseStyledScreen(tmux.styledScreen());
  if (row < 1 || row > static_cast<int>(rows.size())) return "";
  return pcColourLetters(rows[static_cast<std::size_t>(row - 1)], width);
}

// "visible row,column" or "hidden row,column" of the terminal's cursor, 1-based.
inline std::string cursorState(const TmuxSession& tmux) {
  const std::string state = tmux.display("#{cursor_flag} #{cursor_y} #{cursor_x}");
  int flag = 0;
  int y = 0;
  int x = 0;
  // tmux's own numbers, which fit; anything else is shown as it came.
  // NOLINTNEXTLINE(bugprone-unchecked-string-to-number-conversion)
  if (std::sscanf(state.c_str(), "%d %d %d", &flag, &y, &x) != 3) return "unknown: " + state;
  return std::string(flag ? "visible " : "hidden ") + std::to_string(y + 1) + "," +
         std::to_string(x + 1);
}

// The last cursor shape sequence (CSI n SP q) in `output`, or "" when there is none.
inline std::string lastCursorShape(const std::string& output) {
  for (std::size_t at = output.rfind(" q"); at != std::string::npos && at >= 3;
       at = output.rfind(" q", at - 1)) {
    if (output[at - 2] == '[' && output[at - 3] == '\x1b' && output[at - 1] >= '0' &&
        output[at - 1] <= '9') {
      return output.substr(at - 3, 5);
    }
    if (at == 3) break;
  }
  return "";
}

// The pane's keypad transmit modes as tmux keeps them: cursor keys, then keypad ("11"
// while the program runs, "00" once it gave them back).
inline std::string keypadModes(const TmuxSession& tmux) {
  return tmux.display("#{keypad_cursor_flag}#{keypad_flag}");
}

inline ::testing::AssertionResult cursorBecomes(const TmuxSession& tmux,
                                                const std::string& expected) {
  if (pollUntil([&] { return cursorState(tmux) == expected; })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the cursor is " << cursorState(tmux) << ", not "
                                       << expected;
}

}  // namespace testing_support
