// Whole-process benchmarks of cuepatch: start-up, bytes drawn, idle CPU, scripted edit
// rate, a huge file and peak memory, measured from outside with a pseudo-terminal, /proc
// and wait4, and printed as one table.
//
//   session_bench [CUEPATCH [RUNS]]
//
// CUEPATCH defaults to the cuepatch beside this program; RUNS (default 100) is how many
// start-ups each timing takes the median of.
#include <sys/statfs.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_text.h"
#include "bench/pty_driver.h"

namespace {

using bench::Clock;

constexpr int kIdleMs = 5000;
constexpr int kScriptedEdits = 10000;
constexpr off_t kLargeFileBytes = off_t{2} * 1024 * 1024 * 1024;

struct Row {
  std::string measure;
  std::string figure;
  std::string aim;
};

using bench::format;
using bench::frameFileBytes;
using bench::thisProgramsDirectory;
using bench::writeFile;

int byteAt(const std::string& path, off_t offset) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  unsigned char byte = 0;
  const bool read = fd >= 0 && ::pread(fd, &byte, 1, offset) == 1;
  if (fd >= 0) ::close(fd);
  return read ? byte : -1;
}

constexpr off_t kFrame1Volume = 36 + 9;

struct Workspace {
  std::string directory;
  std::string small = "small.frm";  // names as typed, relative to the directory
  std::string large = "large.frm";
  std::string path(const std::string& name) const { return directory + "/" + name; }
};

bool makeWorkspace(Workspace& w) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                        "/cuepatch-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  w.directory = pattern;
  if (!writeFile(w.path(w.small), frameFileBytes())) return false;
  // The same first KiB, then a hole up to 2 GiB: the screens are the same as for the
  // small file, only the length differs.
  if (!writeFile(w.path(w.large), frameFileBytes())) return false;
  return ::truncate(w.path(w.large).c_str(), kLargeFileBytes) == 0;
}

void removeWorkspace(const Workspace& w) {
  for (const char* name : {"small.frm", "large.frm", "edits.in"}) {
    ::unlink(w.path(name).c_str());
  }
  ::rmdir(w.directory.c_str());
}

std::string fileSystemName(const std::string& directory) {
  struct statfs info {};
  if (::statfs(directory.c_str(), &info) != 0) return "unknown";
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53: return "ext4";
    case 0x01021994: return "tmpfs";
    case 0x794C7630: return "overlayfs";
    case 0x9123683E: return "btrfs";
    case 0x58465342: return "xfs";
    default: return format("type %.0f", static_cast<double>(info.f_type));
  }
}

// Milliseconds from the fork to the complete first screen; the session then quits
// (an empty line at the frame prompt). Negative when the screen never came.
double firstScreenMs(const std::string& binary, const Workspace& w, const std::string& name) {
  bench::Session session = bench::startOnPty({binary, name}, w.directory);
  const Clock::time_point shown = bench::awaitSummary(session);
  bench::typeKeys(session, "\r");
  bench::waitForEnd(session);
  return shown == Clock::time_point{} ? -1 : bench::millisecondsBetween(session.started, shown);
}

// Milliseconds from the fork to the end of a process that only starts and exits.
double startAndExitMs(const std::vector<std::string>& arguments, const Workspace& w, bool onPty) {
  bench::Session session;
  bench::Ending ending;
  if (onPty) {
    session = bench::startOnPty(arguments, w.directory);
    ending = bench::waitForEnd(session);
  } else {
    const Clock::time_point started = Clock::now();
    ending = bench::runScripted(arguments, w.directory, "/dev/null");
    session.started = started;
  }
  return bench::millisecondsBetween(session.started, ending.at);
}

struct StartUp {
  double small = 0;      // first screen, 1 KiB file
  double large = 0;      // first screen, 2 GiB sparse file
  double trueExit = 0;   // /bin/true on the same kind of terminal
  double errorExit = 0;  // cuepatch with an empty command line, redirected: error 52
};

StartUp measureStartUp(const std::string& binary, const Workspace& w, int runs) {
  std::vector<double> small, large, trueExit, errorExit;
  for (int run = 0; run < runs; ++run) {  // interleaved, so drifts of the machine hit all alike
    small.push_back(firstScreenMs(binary, w, w.small));
    large.push_back(firstScreenMs(binary, w, w.large));
    trueExit.push_back(startAndExitMs({"/bin/true"}, w, true));
    errorExit.push_back(startAndExitMs({binary}, w, false));
  }
  return {bench::median(small), bench::median(large), bench::median(trueExit),
          bench::median(errorExit)};
}

struct Idle {
  double cpuPercent = 0;
  long wakeUps = 0;
};

// CPU used by the child while nobody types for kIdleMs.
Idle idleFor(bench::Session& session) {
  const std::uint64_t cpuBefore = bench::cpuNanoseconds(session.pid);
  const long switchesBefore = bench::voluntarySwitches(session.pid);
  bench::drainFor(session, kIdleMs);
  const std::uint64_t cpuAfter = bench::cpuNanoseconds(session.pid);
  const long switchesAfter = bench::voluntarySwitches(session.pid);
  return {100.0 * static_cast<double>(cpuAfter - cpuBefore) / (kIdleMs * 1e6),
          switchesAfter - switchesBefore};
}

struct Terminal {
  std::size_t summaryBytes = 0;
  std::size_t frameViewBytes = 0;
  std::size_t editBytes = 0;
  bool edited = false;  // the file held 201 after the edit
  Idle atKeys;
  Idle atPrompt;
  long peakMemoryKiB = 0;
};

// One session as a person works it: the summary, frame 1, five idle seconds at the
// command keys, Volume 200 -> 201, five idle seconds at the Volume prompt, back to 200,
// quit. Byte counts run from the key that starts a screen until the terminal is quiet.
Terminal measureTerminalSession(const std::string& binary, const Workspace& w) {
  Terminal t;
  bench::Session session = bench::startOnPty({binary, w.small}, w.directory);
  bench::awaitSummary(session);
  t.summaryBytes = session.output.size() + bench::readUntilQuiet(session);

  bench::typeKeys(session, "1");
  bench::readUntilQuiet(session);
  bench::typeKeys(session, "\r");
  t.frameViewBytes = bench::readUntilQuiet(session);
  t.atKeys = idleFor(session);

  bench::typeKeys(session, "v");
  bench::readUntilQuiet(session);
  bench::typeKeys(session, "201");
  bench::readUntilQuiet(session);
  bench::typeKeys(session, "\r");
  t.editBytes = bench::readUntilQuiet(session);
  t.edited = byteAt(w.path(w.small), kFrame1Volume) == 201;

  bench::typeKeys(session, "v");
  bench::readUntilQuiet(session);
  t.atPrompt = idleFor(session);
  bench::typeKeys(session, "200\r");
  bench::readUntilQuiet(session);
  bench::typeKeys(session, "q");
  t.peakMemoryKiB = bench::waitForEnd(session).peakMemoryKiB;
  return t;
}

// Bytes of the summary screen on a terminal that does not erase in colour (GNU screen):
// every cell is sent.
std::size_t summaryBytesWithoutColourErase(const std::string& binary, const Workspace& w) {
  bench::Session session = bench::startOnPty({binary, w.small}, w.directory, "screen");
  bench::awaitSummary(session);
  const std::size_t bytes = session.output.size() + bench::readUntilQuiet(session);
  bench::typeKeys(session, "\r");
  bench::waitForEnd(session);
  return bytes;
}

struct Scripted {
  double editsPerSecond = 0;
  long peakMemoryKiB = 0;
  bool complete = false;  // ended normally with the last value in the file
};

// kScriptedEdits Volume edits of frame 1 from redirected input, values 0..255 in turn.
Scripted measureScriptedEdits(const std::string& binary, const Workspace& w) {
  std::string keys = "1\r";
  for (int edit = 0; edit < kScriptedEdits; ++edit) {
    keys += "v" + std::to_string(edit % 256) + "\r";
  }
  keys += "q";
  const std::string input = w.path("edits.in");
  Scripted s;
  if (!writeFile(input, keys)) return s;
  const Clock::time_point started = Clock::now();
  const bench::Ending ending = bench::runScripted({binary, w.small}, w.directory, input);
  const double seconds = bench::millisecondsBetween(started, ending.at) / 1000.0;
  s.editsPerSecond = kScriptedEdits / seconds;
  s.peakMemoryKiB = ending.peakMemoryKiB;
  s.complete = ending.exited && byteAt(w.path(w.small), kFrame1Volume) == (kScriptedEdits - 1) % 256;
  return s;
}

std::string idleText(const Idle& idle) {
  return format("%.3f %%", idle.cpuPercent) + " (" + std::to_string(idle.wakeUps) + " wake-ups)";
}

std::string kibText(long kib) {
  return std::to_string(kib) + " KiB (" + format("%.2f", kib / 1024.0) + " MiB)";
}

void printTable(const std::vector<Row>& rows) {
  std::size_t widths[3] = {7, 6, 3};
  for (const Row& r : rows) {
    widths[0] = std::max(widths[0], r.measure.size());
    widths[1] = std::max(widths[1], r.figure.size());
    widths[2] = std::max(widths[2], r.aim.size());
  }
  const auto line = [&](const std::string& a, const std::string& b, const std::string& c) {
    std::printf("| %-*s | %-*s | %-*s |\n", static_cast<int>(widths[0]), a.c_str(),
                static_cast<int>(widths[1]), b.c_str(), static_cast<int>(widths[2]), c.c_str());
  };
  line("measure", "figure", "aim");
  line(std::string(widths[0], '-'), std::string(widths[1], '-'), std::string(widths[2], '-'));
  for (const Row& r : rows) line(r.measure, r.figure, r.aim);
}

// The number of starts to time, from the command line: a whole number from 1 to
// 100000, or 0 when the text is none.
int startsAsked(const char* text) {
  char* end = nullptr;
  const long asked = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && asked >= 1 && asked <= 100000 ? static_cast<int>(asked) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string named = argc > 1 ? argv[1] : thisProgramsDirectory() + "/cuepatch";
  const int runs = argc > 2 ? startsAsked(argv[2]) : 100;
  if (runs == 0) {
    std::fprintf(stderr, "session_bench: the number of starts is a whole number from 1 to 100000, not %s\n",
                 argv[2]);
    return 1;
  }
  char absolute[PATH_MAX];  // the children run in the work folder
  if (::realpath(named.c_str(), absolute) == nullptr || ::access(absolute, X_OK) != 0) {
    std::fprintf(stderr, "session_bench: no program %s\n", named.c_str());
    return 1;
  }
  const std::string binary = absolute;
  bench::blockChildSignal();
  Workspace w;
  if (!makeWorkspace(w)) {
    std::fprintf(stderr, "session_bench: cannot make the frame files: %s\n", std::strerror(errno));
    removeWorkspace(w);
    return 1;
  }

  const StartUp start = measureStartUp(binary, w, runs);
  const Terminal terminal = measureTerminalSession(binary, w);
  const std::size_t screenSummaryBytes = summaryBytesWithoutColourErase(binary, w);
  const Scripted scripted = measureScriptedEdits(binary, w);

  const std::string ms = " ms";
  std::vector<Row> rows = {
      {"first screen, 1 KiB file (median of " + std::to_string(runs) + ")",
       format("%.2f", start.small) + ms, ""},
      {"start and exit of /bin/true on a terminal", format("%.2f", start.trueExit) + ms, ""},
      {"first screen minus start and exit", format("%.2f", start.small - start.trueExit) + ms,
       "<= 2 ms"},
      {"cuepatch start and error end, redirected", format("%.2f", start.errorExit) + ms, ""},
      {"summary screen", std::to_string(terminal.summaryBytes) + " bytes", "<= 225 bytes"},
      {"summary screen, TERM=screen (no colour erase)", std::to_string(screenSummaryBytes) + " bytes",
       ""},
      {"frame view", std::to_string(terminal.frameViewBytes) + " bytes", "<= 383 bytes"},
      {std::string("redraw after one edit (Volume 200 -> 201") + (terminal.edited ? ")" : ", NOT WRITTEN)"),
       std::to_string(terminal.editBytes) + " bytes", "<= 36 bytes"},
      {"CPU idle 5 s at the command keys", idleText(terminal.atKeys), "0.0 %"},
      {"CPU idle 5 s at a prompt", idleText(terminal.atPrompt), "0.0 %"},
      {"scripted edits, " + std::to_string(kScriptedEdits) + ", fdatasync each (" +
           fileSystemName(w.directory) + ")" + (scripted.complete ? "" : " INCOMPLETE"),
       format("%.0f edits/s", scripted.editsPerSecond), ""},
      {"first screen, 2 GiB sparse file", format("%.2f", start.large) + ms,
       "as 1 KiB: " + format("%.2f", start.small) + ms},
      {"peak memory, terminal session", kibText(terminal.peakMemoryKiB), "<= 1792 KiB"},
      {"peak memory, scripted edits", kibText(scripted.peakMemoryKiB), "<= 1792 KiB"},
  };
  printTable(rows);
  removeWorkspace(w);
  return 0;
}
