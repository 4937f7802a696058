// Skipping a test that cannot run here. The reason always names what is missing (the
// tool, the privilege, the device), and a run under CI (CI=true) loses no test in
// silence: there a skip for a missing tool fails the test, and as root every skip does,
// since root's make test installs every tool and may mount and drop privileges.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace testing_support {

enum class SkipCause {
  missingTool,  // a program the test drives is not installed or does not run
  other,        // a privilege or device this machine or user lacks
};

// What is missing, as the skip's message begins.
inline const char* missingWhat(SkipCause cause) {
  return cause == SkipCause::missingTool ? "missing tool: " : "missing privilege or device: ";
}

inline bool skipFailsHere(SkipCause cause) {
  const char* ci = std::getenv("CI");
  if (ci == nullptr || std::strcmp(ci, "true") != 0) return false;
  return cause == SkipCause::missingTool || ::geteuid() == 0;
}

}  // namespace testing_support

// Skips the test with the streamed reason, or fails it where skipFailsHere says so.
#define CUEPATCH_SKIP(cause, ...)                                                  \
  do {                                                                             \
    if (::testing_support::skipFailsHere(cause)) {                                 \
      FAIL() << "not skipped under CI" << (::geteuid() == 0 ? " as root" : "")     \
             << ": " << __VA_ARGS__;                                               \
    }                                                                              \
    GTEST_SKIP() << ::testing_support::missingWhat(cause) << __VA_ARGS__;          \
  } while (false)
