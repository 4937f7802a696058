// Runs the built cuepatch binary as a user's script would: standard input from given
// bytes, standard output captured, in a given directory, in a new session (so it has no
// controlling terminal and draws on none).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/frame_bytes.h"

namespace testing_support {

struct ProcessResult {
  bool exited = false;  // ended by exit (not by a signal, not killed for hanging)
  int status = -1;      // exit status when exited
  std::string output;   // everything written to standard output
  long peakMemoryKiB = 0;  // the process's maximum resident set size
};

struct ProcessLimits {
  std::chrono::seconds time = std::chrono::seconds(30);  // killed for hanging after this
  rlim_t fileSize = RLIM_INFINITY;  // RLIMIT_FSIZE in bytes (standard output counts too)
};

inline ProcessResult runBinary(const std::vector<std::string>& arguments, const std::string& input,
                               const std::string& directory, const ProcessLimits& limits = {}) {
  const std::string inputPath = directory + "/.stdin";
  const std::string outputPath = directory + "/.stdout";
  writeFile(inputPath, input);
  std::vector<char*> argv;
  std::string program = CUEPATCH_BINARY;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int in = open(inputPath.c_str(), O_RDONLY);
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_WRONLY);
    const rlimit fileSize{limits.fileSize, limits.fileSize};
    if (in < 0 || out < 0 || null < 0 || chdir(directory.c_str()) != 0) _exit(127);
    if (limits.fileSize != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &fileSize) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(null, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ProcessResult result;
  int status = 0;
  rusage usage{};
  const auto deadline = std::chrono::steady_clock::now() + limits.time;
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.output = readFile(outputPath);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.exited = WIFEXITED(status);
  result.peakMemoryKiB = usage.ru_maxrss;
  result.status = result.exited ? WEXITSTATUS(status) : -1;
  result.output = readFile(outputPath);
  unlink(inputPath.c_str());
  unlink(outputPath.c_str());
  return result;
}

}  // namespace testing_support
