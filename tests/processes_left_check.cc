// Run by ctest after every other test (the cleanup of a fixture that they all require):
// fails while a process that the suite started is still alive. ctest gives every test
// the environment entry named on the command line, and whatever a test starts inherits
// it: tmux servers, GNU screen sessions, the shells and programs in their panes. Each such
// process is waited for by its pidfd, so the check ends as soon as the last one has gone;
// the bound only decides when to give up and name them.
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr auto kBound = std::chrono::seconds(20);

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool hasEntry(const std::string& environment, const std::string& entry) {
  std::size_t start = 0;
  while (start < environment.size()) {
    const std::size_t end = environment.find('\0', start);
    if (environment.compare(start, end - start, entry) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// Processes other than this one whose environment holds `entry`; those of other users
// cannot be read, and were not started by this user's tests.
std::vector<pid_t> processesWith(const std::string& entry) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = item.path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid != ::getpid() && hasEntry(readWhole("/proc/" + name + "/environ"), entry)) {
      found.push_back(pid);
    }
  }
  return found;
}

// The command line of a process, its arguments joined by blanks.
std::string commandLine(pid_t pid) {
  std::string text = readWhole("/proc/" + std::to_string(pid) + "/cmdline");
  for (char& c : text) c = c == '\0' ? ' ' : c;
  return text;
}

// A pidfd for each process that is still there, with the process it stands for.
struct Waits {
  std::vector<pollfd> fds;
  std::vector<pid_t> pids;
};

Waits pidfdsOf(const std::vector<pid_t>& pids) {
  Waits waits;
  for (const pid_t pid : pids) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
      waits.fds.push_back({fd, POLLIN, 0});
      waits.pids.push_back(pid);
    }
  }
  return waits;
}

// Waits until every process in `pids` has ended or the bound has passed; returns those
// still alive. A pidfd becomes readable when its process ends; poll skips it from then on.
std::vector<pid_t> waitForEnds(const std::vector<pid_t>& pids) {
  Waits waits = pidfdsOf(pids);
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  std::vector<pid_t> alive = waits.pids;
  while (!alive.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(waits.fds.data(), waits.fds.size(), static_cast<int>(left.count())) == 0) break;
    alive.clear();
    for (std::size_t i = 0; i < waits.fds.size(); ++i) {
      pollfd& wait = waits.fds[i];
      if (wait.fd >= 0 && wait.revents != 0) {
        ::close(wait.fd);
        wait.fd = -1;
      }
      if (wait.fd >= 0) alive.push_back(waits.pids[i]);
    }
  }
  for (const pollfd& wait : waits.fds) {
    if (wait.fd >= 0) ::close(wait.fd);
  }
  return alive;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s NAME=VALUE (the entry that every test's environment holds)\n", argv[0]);
    return 2;
  }
  const std::vector<pid_t> alive = waitForEnds(processesWith(argv[1]));
  if (alive.empty()) {
    std::printf("no process of the tests is left running\n");
    return 0;
  }
  std::printf("still running %lld s after the tests, started by them:\n",
              static_cast<long long>(kBound.count()));
  for (const pid_t pid : alive) std::printf("  %d %s\n", static_cast<int>(pid), commandLine(pid).c_str());
  return 1;
}
