// Runs the built cuepatch binary as a user's script would: standard input from given
// bytes, standard output captured (or sent where nothing can be written), standard error
// captured, in a given directory, in a new session (so it has no controlling terminal
// and draws on none).
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/frame_bytes.h"

namespace testing_support {

struct ProcessResult {
  bool exited = false;  // ended by exit (not by a signal, not killed for hanging)
  int status = -1;      // exit status when exited
  std::string output;   // everything written to standard output (when it was captured)
  std::string errorOutput;  // everything written to standard error
};

// Where the program's standard output goes.
enum class OutputTarget {
  captured,    // a file, read back into ProcessResult::output
  fullDevice,  // /dev/full: every write fails with ENOSPC
  closedPipe,  // a pipe whose reading end is closed before the program starts: EPIPE
};

struct RunOptions {
  OutputTarget output = OutputTarget::captured;
  std::vector<std::string> environment;  // NAME=value, added to the test's own
  std::chrono::seconds limit = std::chrono::seconds(30);  // killed for hanging after this
  rlim_t fileSize = RLIM_INFINITY;  // RLIMIT_FSIZE in bytes (standard output counts too)
  rlim_t addressSpace = RLIM_INFINITY;  // RLIMIT_AS in bytes (ulimit -v)
  // The program's umask; set in the child alone, so that the capture files stay
  // readable to the test whatever the mask (an ordinary user's test reads them).
  std::optional<mode_t> umask;
  // Standard streams closed before the program starts (input, output, error).
  bool closeInput = false, closeOutput = false, closeError = false;
};

namespace detail {

// The descriptor that becomes the program's standard output, opened before the fork.
inline int openStandardOutput(OutputTarget target, const std::string& capturePath) {
  switch (target) {
    case OutputTarget::captured:
      return open(capturePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    case OutputTarget::fullDevice: return open("/dev/full", O_WRONLY | O_CLOEXEC);
    case OutputTarget::closedPipe: {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) != 0) return -1;
      close(ends[0]);
      return ends[1];
    }
  }
  return -1;
}

// The test's environment with `added` (NAME=value) in place of what it had by those names.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& added) {
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
  std::vector<std::string> all;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool replaced = false;
    for (const std::string& a : added) replaced = replaced || nameOf(a) == nameOf(text);
    if (!replaced) all.push_back(text);
  }
  all.insert(all.end(), added.begin(), added.end());
  return all;
}

inline std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  // cppcheck-suppress constVariableReference ; only a string that may change gives a char*
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace detail

// The paths of the standard streams' files in the run's directory.
struct StreamFiles {
  std::string input, output, error;
  explicit StreamFiles(const std::string& directory)
      : input(directory + "/.stdin"), output(directory + "/.stdout"), error(directory + "/.stderr") {}
};

namespace detail {

// In the forked child: a new session, the streams, the directory, then the program.
[[noreturn]] inline void startInChild(const StreamFiles& files, int out, const std::string& directory,
                                      const RunOptions& options, std::vector<char*>& argv,
                                      std::vector<char*>& envp) {
  setsid();
  const int in = open(files.input.c_str(), O_RDONLY | O_CLOEXEC);
  const int err = open(files.error.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(127);
  const rlimit fileSize{options.fileSize, options.fileSize};
  if (options.fileSize != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &fileSize) != 0) _exit(127);
  const rlimit addressSpace{options.addressSpace, options.addressSpace};
  if (options.addressSpace != RLIM_INFINITY && setrlimit(RLIMIT_AS, &addressSpace) != 0) _exit(127);
  if (options.umask) ::umask(*options.umask);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  if (options.closeInput) close(0);
  if (options.closeOutput) close(1);
  if (options.closeError) close(2);
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

}  // namespace detail

inline ProcessResult runBinary(const std::vector<std::string>& arguments, const std::string& input,
                               const std::string& directory, const RunOptions& options = {}) {
  const StreamFiles files(directory);
  writeFile(files.input, input);
  std::vector<std::string> argvTexts = {CUEPATCH_BINARY};
  argvTexts.insert(argvTexts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = detail::pointersTo(argvTexts);
  std::vector<std::string> envTexts = detail::environmentWith(options.environment);
  std::vector<char*> envp = detail::pointersTo(envTexts);
  const int out = detail::openStandardOutput(options.output, files.output);
  const pid_t pid =
      startChild([&] { detail::startInChild(files, out, directory, options, argv, envp); });
  if (out >= 0) close(out);
  const ChildEnd end = waitForChild(pid, options.limit);
  ProcessResult result;
  result.exited = end.exited;
  result.status = end.status;
  result.output = readFile(files.output);
  result.errorOutput = readFile(files.error);
  for (const std::string& path : {files.input, files.output, files.error}) unlink(path.c_str());
  return result;
}

}  // namespace testing_support
