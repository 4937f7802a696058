// Benchmark helper: runs a program as a person would at a terminal, on a pseudo-terminal
// of 80 x 25 that is its controlling terminal (so /dev/tty works), or as a script would,
// with redirected standard input and output and no terminal at all. The master side
// reads everything the child writes, so bytes and arrival times can be counted between
// known points; CPU time and peak memory come from /proc and wait4.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// SIGCHLD stays blocked in the benchmark, so that waiting for a child's end can sleep in
// sigtimedwait and wake the moment it ends; children get the usual mask back.
inline void blockChildSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

inline void unblockChildSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGCHLD);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// argv as exec wants it; the strings must outlive the call.
inline std::vector<char*> execArguments(std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // cppcheck-suppress constVariableReference ; only a string that may change gives a char*
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

struct Session {
  pid_t pid = -1;
  int master = -1;
  Clock::time_point started;  // just before the fork
  std::string output;         // everything read from the master so far
  bool ended = false;         // the master reported the end (the child closed the slave)
  std::size_t asked = 0;      // the output up to here was looked at for questions
};

// A terminal answers the primary device attributes question (CSI c); the program waits
// for that answer at start, so the driver gives it as a VT220 would, at once.
inline void answerQuestions(Session& session) {
  constexpr std::string_view kQuestion = "\x1b[c";
  constexpr std::string_view kAnswer = "\x1b[?62;22c";
  for (std::size_t at; (at = session.output.find(kQuestion, session.asked)) != std::string::npos;) {
    session.asked = at + kQuestion.size();
    if (::write(session.master, kAnswer.data(), kAnswer.size()) < 0) return;
  }
  // A question cut off at the end of what has come is looked at again with the rest.
  session.asked = std::max(session.asked, session.output.size() - std::min(session.output.size(), kQuestion.size() - 1));
}

// Starts `arguments` in `directory` with a new pseudo-terminal of 80 x 25 as its
// controlling terminal and as its standard input, output and error, with TERM set to
// `term` (the bytes drawn depend on it), whatever TERM the benchmark runs under, and
// HOME to `home` when one is given (where a program looks for its settings).
inline Session startOnPty(std::vector<std::string> arguments, const std::string& directory,
                          const char* term = "xterm-256color", const std::string& home = {}) {
  Session session;
  int slave = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  if (::openpty(&session.master, &slave, nullptr, nullptr, &size) != 0) return session;
  std::vector<char*> argv = execArguments(arguments);
  session.started = Clock::now();
  session.pid = ::fork();
  if (session.pid == 0) {
    unblockChildSignal();
    ::close(session.master);
    ::setsid();
    if (::ioctl(slave, TIOCSCTTY, 0) != 0 || ::chdir(directory.c_str()) != 0) ::_exit(127);
    ::setenv("TERM", term, 1);
    if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    if (slave > 2) ::close(slave);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(slave);
  return session;
}

// Reads what has arrived within `timeoutMs`; false when nothing came (or the end).
inline bool readSome(Session& session, int timeoutMs) {
  if (session.ended) return false;
  pollfd entry{session.master, POLLIN, 0};
  const int ready = ::poll(&entry, 1, timeoutMs);
  if (ready <= 0) return false;
  char buffer[8192];
  const ssize_t count = ::read(session.master, buffer, sizeof buffer);
  if (count <= 0) {
    if (count < 0 && errno == EINTR) return true;
    session.ended = true;  // EIO: every slave descriptor is closed
    return false;
  }
  session.output.append(buffer, static_cast<std::size_t>(count));
  answerQuestions(session);
  return true;
}

// Reads until `pattern` occurs in the output after offset `from`; returns the time it
// arrived, or nothing (time_point{}) after `timeoutMs`.
inline Clock::time_point readUntil(Session& session, std::string_view pattern,
                                   std::size_t from = 0, int timeoutMs = 5000) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (session.output.find(pattern, from) != std::string::npos) return Clock::now();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || session.ended) return {};
    readSome(session, static_cast<int>(left.count()));
  }
}

// The summary screen is complete when the prompt's cursor is shown after its text.
constexpr std::string_view kPromptText = "Edit which frame ?";
constexpr std::string_view kCursorShown = "\x1b[?25h";

// Reads until the summary screen is complete; the time it arrived, or {} when it did not.
inline Clock::time_point awaitSummary(Session& session) {
  if (readUntil(session, kPromptText) == Clock::time_point{}) return {};
  return readUntil(session, kCursorShown, session.output.find(kPromptText));
}

// Reads until nothing arrives for `quietMs`; returns how many bytes came.
inline std::size_t readUntilQuiet(Session& session, int quietMs = 200) {
  const std::size_t before = session.output.size();
  while (readSome(session, quietMs)) {
  }
  return session.output.size() - before;
}

// Keeps reading (so the child never blocks on a full terminal) for `milliseconds`.
inline void drainFor(Session& session, int milliseconds) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    if (!readSome(session, static_cast<int>(left.count())) && session.ended) {
      ::usleep(static_cast<useconds_t>(left.count()) * 1000);
      return;
    }
  }
}

// Sends bytes as if typed; the terminal takes them whole at this size.
inline void typeKeys(const Session& session, std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t written = ::write(session.master, keys.data(), keys.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    keys.remove_prefix(static_cast<std::size_t>(written));
  }
}

struct Ending {
  bool exited = false;   // ended by exit, not by a signal or killed after the time limit
  int status = -1;
  Clock::time_point at;  // when wait4 returned
  long peakMemoryKiB = 0;
  double cpuMs = 0;      // user + system time of the whole run
};

inline double cpuMilliseconds(const rusage& usage) {
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Waits for the child to end (killing it after `limitMs`), reading the master
// meanwhile so that it never blocks on output.
inline Ending waitForEnd(Session& session, int limitMs = 10000) {
  Ending ending;
  const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
  int status = 0;
  rusage usage{};
  sigset_t childSignal;
  sigemptyset(&childSignal);
  sigaddset(&childSignal, SIGCHLD);
  for (;;) {
    if (::wait4(session.pid, &status, WNOHANG, &usage) == session.pid) break;
    if (Clock::now() > deadline) {
      ::kill(session.pid, SIGKILL);
      ::wait4(session.pid, &status, 0, &usage);
      break;
    }
    if (session.master >= 0 && !session.ended) {
      readSome(session, 5);
    } else {
      const timespec pause{0, 5000000};
      ::sigtimedwait(&childSignal, nullptr, &pause);
    }
  }
  ending.at = Clock::now();
  ending.exited = WIFEXITED(status);
  ending.status = ending.exited ? WEXITSTATUS(status) : -1;
  ending.peakMemoryKiB = usage.ru_maxrss;
  ending.cpuMs = cpuMilliseconds(usage);
  if (session.master >= 0) {
    readUntilQuiet(session, 0);
    ::close(session.master);
    session.master = -1;
  }
  return ending;
}

// Runs `arguments` in `directory` as a script: standard input from `inputPath`, standard
// output and error to /dev/null, in a new session without a controlling terminal.
inline Ending runScripted(std::vector<std::string> arguments, const std::string& directory,
                          const std::string& inputPath, int limitMs = 600000) {
  Session session;
  std::vector<char*> argv = execArguments(arguments);
  session.started = Clock::now();
  session.pid = ::fork();
  if (session.pid == 0) {
    unblockChildSignal();
    ::setsid();
    const int in = ::open(inputPath.c_str(), O_RDONLY);
    const int null = ::open("/dev/null", O_WRONLY);
    if (in < 0 || null < 0 || ::chdir(directory.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return waitForEnd(session, limitMs);
}

// CPU time the process has used so far, in nanoseconds: the scheduler's own count
// (/proc/<pid>/schedstat), or utime + stime in clock ticks where that is missing.
inline std::uint64_t cpuNanoseconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  std::uint64_t onCpu = 0;
  if (schedstat >> onCpu) return onCpu;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  std::uint64_t utime = 0;
  std::uint64_t stime = 0;
  for (int index = 3; fields >> field; ++index) {  // field 3 is the state
    if (index == 14) utime = std::stoull(field);
    if (index == 15) {
      stime = std::stoull(field);
      break;
    }
  }
  return (utime + stime) * (1000000000ULL / static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK)));
}

// How often the process has given up the CPU of its own accord (each sleep that ended
// is one): the wake-ups of an idle process.
inline long voluntarySwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  }
  return -1;
}

// The median of the samples (they are sorted on the way).
inline double median(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const std::size_t middle = samples.size() / 2;
  return samples.size() % 2 != 0 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

}  // namespace bench
