// Helpers for the frame file tests: catching a run-time error, small tmpfs mounts
// (root only) and whole-file bytes.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <source_location>
#include <optional>
#include <vector>

#include "ends/program_end.h"
#include "framefile/file_name.h"
#include "framefile/frame_file.h"
#include "tests/support/child_process.h"
#include "tests/support/skip.h"
#include "tests/support/temp_dir.h"

namespace framefile::testing {

// Opens `name` as typed, one code per byte (the program's own names come from the
// command line as TypedName), for a console on `consoleDevice`.
inline int openNamed(FrameFile& file, std::string_view name,
                     std::optional<dev_t> consoleDevice = std::nullopt,
                     std::source_location where = std::source_location::current()) {
  return openFrameFile(file, typedAsBytes(name), consoleDevice, where);
}

// The run-time error that `action` raised, 0 when it raised none.
template <class Action>
int runTimeErrorOf(Action&& action) {
  try {
    action();
  } catch (const ends::ProgramEnd& end) {
    EXPECT_EQ(end.kind, ends::EndKind::runTimeError);
    return end.errorNumber;
  }
  return 0;
}

using testing_support::SkipCause;
using testing_support::TempDir;

// A tmpfs mounted on a fresh directory; `reason` says why it could not be mounted.
struct TmpfsMount {
  TempDir dir;
  bool mounted = false;
  std::string reason;
  explicit TmpfsMount(const std::string& options) {
    if (geteuid() != 0) {
      reason = "mounting a tmpfs needs root";
    } else if (mount("tmpfs", dir.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
      reason = std::string("mount -t tmpfs failed: ") + std::strerror(errno);
    } else {
      mounted = true;
    }
  }
  bool remountReadOnly() {
    return mount("tmpfs", dir.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  ~TmpfsMount() {
    if (mounted) umount2(dir.path().c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
};

// Runs `action` (returning an int, 0 for success) without root's privileges, so that
// file modes count: as root in a child process under the user and group 65534, else
// in place. Returns what `action` returned, 254 when it raised, or -1 when the child
// could not drop root's privileges.
template <class Action>
int runUnprivileged(Action&& action) {
  if (geteuid() != 0) {
    try {
      return action();
    } catch (...) {
      return 254;
    }
  }
  const pid_t child = testing_support::startChild([&] {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
    int code = 0;
    try {
      code = action();
    } catch (...) {
      code = 254;
    }
    _exit(code);
  });
  const testing_support::ChildEnd end =
      testing_support::waitForChild(child, std::chrono::seconds(60));
  if (!end.exited) return -1;
  return end.status == 255 ? -1 : end.status;
}

inline void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> directoryEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace framefile::testing
