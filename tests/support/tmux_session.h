// A private tmux server with one detached session, for tests that run a program on a
// real terminal: keys go in through send-keys, the screen comes out through
// capture-pane. Each session has a socket of its own in a temporary directory (tests
// run in parallel, and tmux's default socket folder /tmp/tmux-<uid> would stay behind),
// and its server is killed and the directory removed when the session object goes.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

// The one pane of the one session.
inline const std::string kTarget = "=main:0.0";

struct CommandOutput {
  int status = -1;     // exit status, -1 when it did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs a program (looked up on PATH) without a shell and collects what it prints; one
// that runs longer than `limit` is killed (status -1).
inline CommandOutput runCommand(const std::vector<std::string>& arguments,
                                std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv(copies.size() + 1, nullptr);
  // cppcheck-suppress constParameterReference ; only a string that may change gives a char*
  std::transform(copies.begin(), copies.end(), argv.begin(), [](std::string& a) { return a.data(); });
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  const pid_t pid = startChild([&] {
    ::dup2(pipeFds[1], 1);
    ::dup2(pipeFds[1], 2);
    ::unsetenv("TMUX");  // never talk to a tmux server that the test itself may run in
    ::execvp(argv[0], argv.data());
  });
  ::close(pipeFds[1]);
  CommandOutput result;
  const ChildEnd end = waitForChild(pid, limit, pipeFds[0], &result.output);
  ::close(pipeFds[0]);
  result.status = end.exited ? end.status : -1;
  return result;
}

// A whole number written by the tests' own shells or by tmux; 0 for text that is not
// one (yet): an empty file, a partly written one.
inline int wholeNumber(const std::string& text) {
  const char* end = text.data() + text.size();
  const char* start = text.data();
  while (start != end && *start == ' ') ++start;
  int value = 0;
  const auto [stop, error] = std::from_chars(start, end, value);
  const bool whole = error == std::errc() && (stop == end || *stop == '\n');
  return whole ? value : 0;
}

inline bool tmuxAvailable() { return runCommand({"tmux", "-V"}).status == 0; }

// `text` as one word of a POSIX shell command line.
inline std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Polls `ready` every few milliseconds until it holds or `timeout` passes.
template <typename Predicate>
bool pollUntil(Predicate ready, std::chrono::milliseconds timeout = std::chrono::seconds(8)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
}

struct TmuxOptions {
  int columns = 80;
  int rows = 25;
  std::string term = "tmux-256color";  // TERM of the programs in the pane
  std::string directory;               // their working directory
  std::string outputLog;               // every byte the pane's program writes, or none
};

class TmuxSession {
 public:
  // Starts the server and a detached session of the given size whose one pane runs
  // `shellCommand`. Bells are counted in the user option @bells.
  TmuxSession(const TmuxOptions& options, const std::string& shellCommand)
      : socket_(socketDir_.file("tmux")) {
    std::vector<std::string> start = {"start-server", ";",
                                      "set", "-g", "default-terminal", options.term, ";",
                                      "set", "-g", "history-limit", "0", ";",
                                      "set", "-g", "@bells", "0", ";",
                                      "set-hook", "-g", "alert-bell",
                                      "set -gF @bells '#{e|+:#{@bells},1}'", ";",
                                      "new-session", "-d", "-s", "main", "-x", std::to_string(options.columns),
                                      "-y", std::to_string(options.rows)};
    if (!options.directory.empty()) {
      start.emplace_back("-c");
      start.emplace_back(options.directory);
    }
    start.push_back(shellCommand);
    if (!options.outputLog.empty()) {
      start.insert(start.end(), {";", "pipe-pane", "-O", "cat > " + shellQuote(options.outputLog)});
    }
    const CommandOutput started = tmux(start);
    startError_ = started.status == 0 ? "" : "tmux did not start: " + started.output;
  }
  ~TmuxSession() { killServer(); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Empty when the server and the session started.
  const std::string& startError() const { return startError_; }

  CommandOutput tmux(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {"tmux", "-u", "-S", socket_, "-f", "/dev/null"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runCommand(command);
  }

  // Text typed as it is, key names as tmux knows them (Up, C-Left, F1, ...), raw bytes.
  void sendText(const std::string& text) const { tmux({"send-keys", "-t", kTarget, "-l", "--", text}); }
  void sendKeys(const std::vector<std::string>& names) const {
    std::vector<std::string> command = {"send-keys", "-t", kTarget};
    command.insert(command.end(), names.begin(), names.end());
    tmux(command);
  }
  void sendBytes(const std::string& bytes) const {
    std::vector<std::string> command = {"send-keys", "-t", kTarget, "-H"};
    for (const char c : bytes) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
      command.emplace_back(hex);
    }
    tmux(command);
  }

  // The pane's rows as text (UTF-8, trailing blanks cut), one entry per row.
  std::vector<std::string> screen() const {
    const std::string text = tmux({"capture-pane", "-p", "-t", kTarget}).output;
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      rows.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return rows;
  }

  // The pane with its colours as tmux prints them: SGR sequences before the cells they
  // apply to, carried over from row to row, trailing blanks kept where they were written.
  std::string styledScreen() const {
    return tmux({"capture-pane", "-p", "-e", "-N", "-t", kTarget}).output;
  }

  // A tmux format evaluated for the pane, e.g. "#{cursor_flag}".
  std::string display(const std::string& format) const {
    std::string value = tmux({"display-message", "-p", "-t", kTarget, format}).output;
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
  }

  // Bells that tmux saw from the pane.
  int bells() const { return wholeNumber(display("#{@bells}")); }

  void resize(int columns, int rows) const {
    tmux({"resize-window", "-t", kTarget, "-x", std::to_string(columns), "-y", std::to_string(rows)});
  }

  // 1-based row text, or "" for a row the pane does not have.
  std::string row(int number) const {
    const std::vector<std::string> rows = screen();
    return number >= 1 && number <= static_cast<int>(rows.size()) ? rows[number - 1] : "";
  }

  bool waitForRow(int number, const std::string& text) const {
    return pollUntil([&] { return row(number) == text; });
  }

  bool waitForText(const std::string& text) const {
    return pollUntil([&] {
      const std::vector<std::string> rows = screen();
      return std::any_of(rows.begin(), rows.end(),
                         [&](const std::string& r) { return r.find(text) != std::string::npos; });
    });
  }

  // The whole screen, numbered, for failure messages.
  std::string dump() const {
    std::string out;
    int number = 1;
    for (const std::string& r : screen()) out += std::to_string(number++) + "|" + r + "\n";
    return out;
  }

  // Ends the server and everything in its panes; tmux leaves its socket file behind,
  // which goes with the directory.
  void killServer() {
    if (killed_) return;
    killed_ = true;
    tmux({"kill-server"});
  }

 private:
  TempDir socketDir_;
  std::string socket_;
  std::string startError_;
  bool killed_ = false;
};

}  // namespace testing_support
