// What the kernel says of a running process in /proc/<pid>/status, read in one go so
// that the state and the pending signals belong to the same moment.
#pragma once

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/frame_bytes.h"

namespace testing_support {

struct ProcessStatus {
  bool known = false;          // the process exists and its status was read
  bool sleeping = false;       // State S: asleep in a wait that a signal interrupts
  std::uint64_t pendingSignals = 0;  // SigPnd and ShdPnd together, bit n - 1 for signal n

  bool pending(int signalNumber) const {
    return ((pendingSignals >> (signalNumber - 1)) & 1U) != 0;
  }
};

inline ProcessStatus statusFrom(const std::string& path) {
  ProcessStatus status;
  std::istringstream lines(readFile(path));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = line.substr(0, colon);
    const std::size_t start = line.find_first_not_of(" \t", colon + 1);
    const std::string value = start == std::string::npos ? "" : line.substr(start);
    if (name == "State") {
      status.known = true;
      status.sleeping = value.rfind('S', 0) == 0;
    } else if (name == "SigPnd" || name == "ShdPnd") {
      status.pendingSignals |= std::strtoull(value.c_str(), nullptr, 16);
    }
  }
  return status;
}

inline ProcessStatus processStatus(pid_t pid) {
  if (pid <= 0) return {};
  return statusFrom("/proc/" + std::to_string(pid) + "/status");
}

// The status of thread `tid` of this process.
inline ProcessStatus threadStatus(pid_t tid) {
  return statusFrom("/proc/self/task/" + std::to_string(tid) + "/status");
}

// Aims `signalNumber` at a blocking call: a thread of its own, which blocks every signal
// itself so that thread `tid` takes it, sends it to this process once `tid` sleeps (it
// only sleeps in the call under test). `asleep` tells whether it did, within a bound
// that only a hang reaches; the signal goes out either way, so that the call ends.
struct SignalWhenAsleep {
  bool asleep = false;
  std::thread sender;

  SignalWhenAsleep(pid_t tid, int signalNumber)
      : sender([this, tid, signalNumber] {
          sigset_t all;
          sigfillset(&all);
          pthread_sigmask(SIG_BLOCK, &all, nullptr);
          const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (!(asleep = threadStatus(tid).sleeping) && std::chrono::steady_clock::now() < bound) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // polls for the state
          }
          ::kill(::getpid(), signalNumber);
        }) {}
  SignalWhenAsleep(const SignalWhenAsleep&) = delete;
  SignalWhenAsleep& operator=(const SignalWhenAsleep&) = delete;
  // Whether the call was blocked when the signal came.
  bool sentIntoTheBlockedCall() {
    if (sender.joinable()) sender.join();
    return asleep;
  }
  ~SignalWhenAsleep() {
    if (sender.joinable()) sender.join();
  }
};

// The system call a process sleeps in, as /proc/<pid>/syscall gives it: the call's
// number and its six arguments; `blocked` false while it runs (or is gone).
struct BlockedCall {
  bool blocked = false;
  long number = -1;
  std::uint64_t arguments[6] = {};
};

inline BlockedCall blockedCall(pid_t pid) {
  BlockedCall call;
  if (pid <= 0) return call;
  std::istringstream fields(readFile("/proc/" + std::to_string(pid) + "/syscall"));
  if (!(fields >> call.number) || call.number < 0) return call;
  for (std::uint64_t& argument : call.arguments) {
    std::string hex;
    if (!(fields >> hex)) return call;
    argument = std::strtoull(hex.c_str(), nullptr, 16);
  }
  call.blocked = true;
  return call;
}

// The bytes the process has read so far, by any read call on any descriptor (rchar of
// /proc/<pid>/io); 0 when it cannot be read.
inline std::uint64_t bytesReadBy(pid_t pid) {
  if (pid <= 0) return 0;
  std::istringstream lines(readFile("/proc/" + std::to_string(pid) + "/io"));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("rchar:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// True when `number` is ppoll as /proc/<pid>/syscall shows it: the build's own number or,
// where the programs run under an emulator (qemu-user makes each of the target's calls as
// the host's), the host's number, which the run gives in CUEPATCH_HOST_SYS_PPOLL.
inline bool isPpoll(long number) {
  if (number == SYS_ppoll) return true;
  const char* host = std::getenv("CUEPATCH_HOST_SYS_PPOLL");
  return host != nullptr && *host != '\0' && number == std::strtol(host, nullptr, 10);
}

// True while the process sleeps in a wait with no time limit (ppoll without a timeout, as
// /proc shows its system call): the keyboard waits for the next key and for nothing
// else, no Esc quiet time and no string's silence running.
inline bool waitsWithoutLimit(pid_t pid) {
  if (pid <= 0 || !processStatus(pid).sleeping) return false;
  const BlockedCall call = blockedCall(pid);
  return call.blocked && isPpoll(call.number) && call.arguments[2] == 0;
}

}  // namespace testing_support
