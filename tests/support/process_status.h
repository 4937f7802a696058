// What the kernel says of a running process in /proc/<pid>/status, read in one go so
// that the state and the pending signals belong to the same moment.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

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

inline ProcessStatus processStatus(pid_t pid) {
  ProcessStatus status;
  if (pid <= 0) return status;
  std::istringstream lines(readFile("/proc/" + std::to_string(pid) + "/status"));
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

}  // namespace testing_support
