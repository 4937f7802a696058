// The one way the tests start a process and wait for its end. The end is an event: a
// process descriptor (pidfd) becomes readable the moment the child ends, so the wait
// sleeps in poll on it, beside the child's output pipe when there is one, and wakes for
// the end, for output, or at the time limit; it never sleeps on a guess.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

namespace testing_support {

struct ChildEnd {
  bool exited = false;  // ended by exit (not by a signal, not killed at the limit)
  int status = -1;      // exit status when exited
  int signal = 0;       // the signal that ended it, when one did
  bool killed = false;  // outlived its limit and was killed
  int waitStatus = 0;   // as waitpid gives it, for the W... macros
};

// Forks; the child runs `inChild`, which execs or ends by _exit (127 should it return).
// The parent gets the child's process id, or -1 when there is no child.
template <typename Body>
pid_t startChild(Body&& inChild) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    inChild();
    ::_exit(127);
  }
  return pid;
}

namespace detail {

inline ChildEnd endFromStatus(int status) {
  ChildEnd end;
  end.waitStatus = status;
  end.exited = WIFEXITED(status);
  end.status = end.exited ? WEXITSTATUS(status) : -1;
  end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return end;
}

// Collects the child's status; a child that cannot be collected counts as killed.
inline ChildEnd reap(pid_t pid) {
  int status = 0;
  pid_t reaped = -1;
  do {
    reaped = ::waitpid(pid, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  if (reaped != pid) {
    ChildEnd lost;
    lost.killed = true;
    return lost;
  }
  return endFromStatus(status);
}

inline ChildEnd killAndReap(pid_t pid) {
  ::kill(pid, SIGKILL);
  ChildEnd end = reap(pid);
  end.killed = true;
  end.exited = false;
  end.status = -1;
  return end;
}

// Appends what `fd` holds now; false at its end or on an error.
inline bool readAvailable(int fd, std::string& output) {
  char buffer[4096];
  const ssize_t count = ::read(fd, buffer, sizeof buffer);
  if (count > 0) output.append(buffer, static_cast<std::size_t>(count));
  return count > 0 || (count < 0 && errno == EINTR);
}

// After the end: what the child wrote is in the pipe; read it without waiting, since a
// process the child left behind may hold the pipe open.
inline void drainWithoutWaiting(int fd, std::string& output) {
  pollfd entry{fd, POLLIN, 0};
  while (fd >= 0 && ::poll(&entry, 1, 0) > 0 && readAvailable(fd, output)) {
  }
}

// Without a process descriptor (a kernel before 5.3): the output to its end, then the
// status, both in blocking calls; the time limit is then the test runner's.
inline ChildEnd waitBlocking(pid_t pid, int outputFd, std::string& output) {
  while (outputFd >= 0 && readAvailable(outputFd, output)) {
  }
  return reap(pid);
}

inline int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace detail

// Waits for `pid` to end, killing it once `limit` has passed. Meanwhile reads `outputFd`
// (when not negative) into `output`, so that the child never blocks on a full pipe.
inline ChildEnd waitForChild(pid_t pid, std::chrono::milliseconds limit, int outputFd = -1,
                             std::string* output = nullptr) {
  if (pid <= 0) return ChildEnd{};  // no child: neither exited nor killed
  std::string ignored;
  std::string& collected = output != nullptr ? *output : ignored;
  const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (process < 0) return detail::waitBlocking(pid, outputFd, collected);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  pollfd entries[2] = {{process, POLLIN, 0}, {outputFd, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(entries, 2, detail::millisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;  // the limit (or a failing poll)
    if (entries[1].revents != 0 && !detail::readAvailable(entries[1].fd, collected)) {
      entries[1].fd = -1;  // its end: poll ignores it from now on
    }
    if (entries[0].revents != 0) {
      ::close(process);
      detail::drainWithoutWaiting(entries[1].fd, collected);
      return detail::reap(pid);
    }
  }
  ::close(process);
  return detail::killAndReap(pid);
}

}  // namespace testing_support
