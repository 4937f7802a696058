// Whole-process benchmarks of cuepatch against the floors of the same work, measured in
// the same run on the same machine, so that each aim is a ratio that holds anywhere:
// system calls of a start, one edit and a quit (strace -c) against a bare start; the
// bytes of each screen; CPU per typed key against a program that reads and writes one
// key; CPU per durable edit against a bare pwrite + fdatasync loop on the same file
// system; and the first screen in a directory of 100,000 entries against one of 10.
//
//   floors_bench [CUEPATCH]
#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_text.h"
#include "bench/pty_driver.h"

namespace {

using bench::Clock;

constexpr int kTypedKeys = 400;
constexpr int kKeyRounds = 7;
constexpr int kDurableEdits = 2000;
constexpr int kStarts = 30;
constexpr int kManyEntries = 100000;
constexpr int kFewEntries = 10;
constexpr off_t kFrame1Volume = 36 + 9;

struct Row {
  std::string measure, figure, floor, aim;
};

using bench::format;
using bench::thisProgramsDirectory;
using bench::frameFileBytes;
using bench::programOnPath;
using bench::writeFile;

std::string makeDirectory(const std::string& parent, const std::string& name) {
  const std::string path = parent + "/" + name;
  return ::mkdir(path.c_str(), 0755) == 0 ? path : std::string();
}

// Fills `directory` with `count` empty entries besides small.frm.
bool fillDirectory(const std::string& directory, int count) {
  if (!writeFile(directory + "/small.frm", frameFileBytes())) return false;
  for (int i = 0; i < count; ++i) {
    const std::string path = directory + "/entry" + std::to_string(i);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return false;
    ::close(fd);
  }
  return true;
}

void emptyDirectory(const std::string& directory, int count) {
  for (int i = 0; i < count; ++i) ::unlink((directory + "/entry" + std::to_string(i)).c_str());
  ::unlink((directory + "/small.frm").c_str());
  ::unlink((directory + "/strace.txt").c_str());
  ::rmdir(directory.c_str());
}

struct Screens {
  std::size_t summary = 0, frameView = 0, prompt = 0, redraw = 0, quit = 0;
};

// Start, frame 1, Volume 200 -> 201, quit: the bytes of each screen, from the key that
// starts it until the terminal is quiet (the quit screen: until the end).
Screens runEditSession(const std::vector<std::string>& arguments, const std::string& directory) {
  Screens s;
  bench::Session session = bench::startOnPty(arguments, directory);
  bench::awaitSummary(session);
  s.summary = session.output.size() + bench::readUntilQuiet(session);
  bench::typeKeys(session, "1");
  bench::readUntilQuiet(session);
  bench::typeKeys(session, "\r");
  s.frameView = bench::readUntilQuiet(session);
  bench::typeKeys(session, "v");
  s.prompt = bench::readUntilQuiet(session);
  bench::typeKeys(session, "201");
  bench::readUntilQuiet(session);
  bench::typeKeys(session, "\r");
  s.redraw = bench::readUntilQuiet(session);
  bench::typeKeys(session, "q");
  const std::size_t before = session.output.size();
  bench::waitForEnd(session);
  s.quit = session.output.size() - before;
  return s;
}

// The calls strace -c counted ("total" line), or -1.
long countedCalls(const std::string& summaryPath) {
  std::FILE* file = std::fopen(summaryPath.c_str(), "r");
  if (file == nullptr) return -1;
  char line[512];
  long calls = -1;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strstr(line, "total") == nullptr) continue;
    // "% time, seconds, usecs/call, calls, errors, total": the fourth number.
    char* at = line;
    for (int field = 0; field < 3; ++field) {
      char* end = at;
      std::strtod(at, &end);
      if (end == at) break;
      at = end;
    }
    char* end = at;
    const long count = std::strtol(at, &end, 10);
    if (end != at) calls = count;
  }
  std::fclose(file);
  return calls;
}

// The system calls of `arguments` under strace (-1 without strace). A session of the
// editor when `session`, else a program that only starts and exits.
long systemCalls(const std::string& strace, std::vector<std::string> arguments,
                 const std::string& directory, bool session) {
  if (strace.empty()) return -1;
  const std::string summary = directory + "/strace.txt";
  arguments.insert(arguments.begin(), {strace, "-f", "-c", "-o", summary});
  if (session) {
    runEditSession(arguments, directory);
  } else {
    bench::Session bare = bench::startOnPty(arguments, directory);
    bench::waitForEnd(bare);
  }
  return countedCalls(summary);
}

// Types kTypedKeys keys one at a time, each after the answer to the one before; the
// child's CPU per key, in microseconds.
double cpuPerKey(bench::Session& session, std::string_view keys) {
  const std::uint64_t before = bench::cpuNanoseconds(session.pid);
  for (int i = 0; i < kTypedKeys; ++i) {
    const std::size_t seen = session.output.size();
    bench::typeKeys(session, keys.substr(static_cast<std::size_t>(i) % keys.size(), 1));
    while (session.output.size() == seen && bench::readSome(session, 1000)) {
    }
  }
  const std::uint64_t after = bench::cpuNanoseconds(session.pid);
  return static_cast<double>(after - before) / kTypedKeys / 1000.0;
}

// cuepatch at the Volume prompt: a digit, then Backspace, again and again.
double editorCpuPerKey(const std::string& binary, const std::string& directory) {
  bench::Session session = bench::startOnPty({binary, "small.frm"}, directory);
  bench::awaitSummary(session);
  bench::typeKeys(session, "1\r");
  bench::readUntilQuiet(session);
  bench::typeKeys(session, "v");
  bench::readUntilQuiet(session);
  const double perKey = cpuPerKey(session, "5\x7f");
  bench::typeKeys(session, "\rq");
  bench::waitForEnd(session);
  return perKey;
}

// The floor of a typed key: a process in raw mode that reads one key and writes it back.
double floorCpuPerKey(const std::string& directory) {
  bench::Session session;
  int slave = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  if (::openpty(&session.master, &slave, nullptr, nullptr, &size) != 0) return -1;
  session.started = Clock::now();
  session.pid = ::fork();
  if (session.pid == 0) {
    ::close(session.master);
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    char key = 0;
    while (::read(slave, &key, 1) == 1 && key != 'q') {
      if (::write(slave, &key, 1) != 1) break;
    }
    ::_exit(0);
  }
  ::close(slave);
  static_cast<void>(directory);
  const double perKey = cpuPerKey(session, "5\x7f");
  bench::typeKeys(session, "q");
  bench::waitForEnd(session);
  return perKey;
}

double processCpuMs() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// The floor of a durable edit: one byte written with pwrite and made durable with
// fdatasync, kDurableEdits times, on the same file system; CPU per edit in microseconds.
double floorCpuPerEdit(const std::string& directory) {
  const std::string path = directory + "/small.frm";
  const int fd = ::open(path.c_str(), O_RDWR);
  if (fd < 0) return -1;
  const double before = processCpuMs();
  for (int i = 0; i < kDurableEdits; ++i) {
    const auto byte = static_cast<unsigned char>(i % 256);
    if (::pwrite(fd, &byte, 1, kFrame1Volume) != 1 || ::fdatasync(fd) != 0) break;
  }
  const double after = processCpuMs();
  ::close(fd);
  return (after - before) * 1000.0 / kDurableEdits;
}

// cuepatch's CPU per scripted Volume edit (each made durable), the start subtracted.
double editorCpuPerEdit(const std::string& binary, const std::string& directory) {
  std::string keys = "1\r";
  for (int edit = 0; edit < kDurableEdits; ++edit) keys += "v" + std::to_string(edit % 256) + "\r";
  keys += "q";
  const std::string input = directory + "/edits.in";
  if (!writeFile(input, keys) || !writeFile(directory + "/none.in", "\r")) return -1;
  const bench::Ending edits = bench::runScripted({binary, "small.frm"}, directory, input);
  const bench::Ending none = bench::runScripted({binary, "small.frm"}, directory, directory + "/none.in");
  ::unlink(input.c_str());
  ::unlink((directory + "/none.in").c_str());
  return (edits.cpuMs - none.cpuMs) * 1000.0 / kDurableEdits;
}

// The median time from the fork to the complete first screen of small.frm in `directory`.
double firstScreenMs(const std::string& binary, const std::string& directory) {
  std::vector<double> samples;
  for (int run = 0; run < kStarts; ++run) {
    bench::Session session = bench::startOnPty({binary, "small.frm"}, directory);
    const Clock::time_point shown = bench::awaitSummary(session);
    bench::typeKeys(session, "\r");
    bench::waitForEnd(session);
    if (shown != Clock::time_point{}) samples.push_back(bench::millisecondsBetween(session.started, shown));
  }
  return samples.empty() ? -1 : bench::median(samples);
}

std::string ratio(double figure, double floor) {
  return floor > 0 && figure >= 0 ? format("%.2fx", figure / floor) : "n/a";
}

void printTable(const std::vector<Row>& rows) {
  std::size_t w[4] = {7, 6, 5, 3};
  for (const Row& r : rows) {
    w[0] = std::max(w[0], r.measure.size());
    w[1] = std::max(w[1], r.figure.size());
    w[2] = std::max(w[2], r.floor.size());
    w[3] = std::max(w[3], r.aim.size());
  }
  const auto line = [&](const std::string& a, const std::string& b, const std::string& c,
                        const std::string& d) {
    std::printf("| %-*s | %-*s | %-*s | %-*s |\n", static_cast<int>(w[0]), a.c_str(),
                static_cast<int>(w[1]), b.c_str(), static_cast<int>(w[2]), c.c_str(),
                static_cast<int>(w[3]), d.c_str());
  };
  line("measure", "figure", "floor", "aim");
  line(std::string(w[0], '-'), std::string(w[1], '-'), std::string(w[2], '-'), std::string(w[3], '-'));
  for (const Row& r : rows) line(r.measure, r.figure, r.floor, r.aim);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string named = argc > 1 ? argv[1] : thisProgramsDirectory() + "/cuepatch";
  char absolute[PATH_MAX];
  if (::realpath(named.c_str(), absolute) == nullptr || ::access(absolute, X_OK) != 0) {
    std::fprintf(stderr, "floors_bench: no program %s\n", named.c_str());
    return 1;
  }
  const std::string binary = absolute;
  bench::blockChildSignal();
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                        "/cuepatch-floors-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::string work = pattern;
  const std::string few = makeDirectory(work, "few");
  const std::string many = makeDirectory(work, "many");
  if (few.empty() || many.empty() || !fillDirectory(few, kFewEntries) ||
      !fillDirectory(many, kManyEntries)) {
    std::fprintf(stderr, "floors_bench: cannot make the directories: %s\n", std::strerror(errno));
    emptyDirectory(few, kFewEntries);
    emptyDirectory(many, kManyEntries);
    ::rmdir(work.c_str());
    return 1;
  }

  const std::string strace = programOnPath("strace");
  const long editCalls = systemCalls(strace, {binary, "small.frm"}, few, true);
  const long bareCalls = systemCalls(strace, {"/bin/true"}, few, false);
  writeFile(few + "/small.frm", frameFileBytes());
  const Screens screens = runEditSession({binary, "small.frm"}, few);
  // The CPU of a key swings with the machine's load, the floor's as much as cuepatch's:
  // the two are measured in turns, so that a drift hits both alike, and each is the
  // median of its rounds.
  std::vector<double> keyRounds, floorRounds;
  for (int round = 0; round < kKeyRounds; ++round) {
    keyRounds.push_back(editorCpuPerKey(binary, few));
    floorRounds.push_back(floorCpuPerKey(few));
  }
  const double keyCpu = bench::median(keyRounds);
  const double keyFloor = bench::median(floorRounds);
  const double editCpu = editorCpuPerEdit(binary, few);
  const double editFloor = floorCpuPerEdit(few);
  double fewMs = 0, manyMs = 0;
  for (int round = 0; round < 2; ++round) {  // alternated, so a drift hits both alike
    fewMs += firstScreenMs(binary, few) / 2;
    manyMs += firstScreenMs(binary, many) / 2;
  }

  const std::string calls = strace.empty() ? "no strace" : "";
  const std::string us = " us";
  std::vector<Row> rows = {
      {"system calls, start + one edit + quit", calls.empty() ? std::to_string(editCalls) : calls,
       std::to_string(bareCalls) + " (/bin/true)", "<= 5.5x: " + ratio(double(editCalls), double(bareCalls))},
      {"summary screen", std::to_string(screens.summary) + " bytes", "", "<= 225 bytes"},
      {"frame view", std::to_string(screens.frameView) + " bytes", "", "<= 383 bytes"},
      {"edit prompt", std::to_string(screens.prompt) + " bytes", "", "<= 23 bytes"},
      {"redraw after one edit", std::to_string(screens.redraw) + " bytes", "", "<= 36 bytes"},
      {"quit screen and the end", std::to_string(screens.quit) + " bytes", "", "<= 86 bytes"},
      {"CPU per typed key", format("%.1f", keyCpu) + us, format("%.1f", keyFloor) + us + " (read+write)",
       "<= 1.15x: " + ratio(keyCpu, keyFloor)},
      {"CPU per durable edit", format("%.1f", editCpu) + us,
       format("%.1f", editFloor) + us + " (pwrite+fdatasync)", "<= 2x: " + ratio(editCpu, editFloor)},
      {"first screen, 100,000 entries beside", format("%.2f", manyMs) + " ms",
       format("%.2f", fewMs) + " ms (10 entries)", "<= 1.1x: " + ratio(manyMs, fewMs)},
  };
  printTable(rows);
  emptyDirectory(few, kFewEntries);
  emptyDirectory(many, kManyEntries);
  ::rmdir(work.c_str());
  return 0;
}
