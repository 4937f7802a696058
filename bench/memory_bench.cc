// Peak memory of cuepatch beside the terminal hex editors a user would pick instead
// (hexedit, bvi, dhex, where installed), measured in the same run the same way: each
// started on the same 1 KiB frame file on a pseudo-terminal of 80 x 25, left until its
// first screen is drawn and the terminal is quiet, quit with its own keys, and its peak
// taken from wait4. Rounds alternate the programs, so a drift of the machine hits all
// alike; each figure is the median of the rounds.
//
//   memory_bench [CUEPATCH]
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_text.h"
#include "bench/pty_driver.h"

namespace {

constexpr int kRounds = 7;
// cuepatch's peak against hexedit's.
constexpr double kAimAgainstHexedit = 0.9;

using bench::format;

struct Program {
  std::string name;   // as the table shows it
  std::string path;   // empty: not installed
  std::string quit;   // its own keys to end a session that changed nothing
  bool isCuepatch = false;
};

struct Peak {
  std::vector<double> samples;  // KiB, one a round
  bool quitEachTime = true;     // every round ended by exit after the quit keys
};

// dhex asks for its keys on a first run unless its settings name them; these are
// xterm's, the terminal the pseudo-terminal's TERM names. F10 quits.
constexpr const char* kDhexSettings =
    "KEYESC:1b \nKEYF1:1b 4f 50 \nKEYF2:1b 4f 51 \nKEYF3:1b 4f 52 \nKEYF4:1b 4f 53 \n"
    "KEYF5:1b 5b 31 35 7e \nKEYF6:1b 5b 31 37 7e \nKEYF7:1b 5b 31 38 7e \n"
    "KEYF8:1b 5b 31 39 7e \nKEYF9:1b 5b 32 30 7e \nKEYF10:1b 5b 32 31 7e \n"
    "KEYBACKSPACE:7f \nKEYDEL:1b 5b 33 7e \nKEYENTER:0a \nKEYTAB:09 \nKEYUP:1b 5b 41 \n"
    "KEYDOWN:1b 5b 42 \nKEYRIGHT:1b 5b 43 \nKEYLEFT:1b 5b 44 \nKEYPGUP:1b 5b 35 7e \n"
    "KEYPGDOWN:1b 5b 36 7e \nKEYHOME:1b 5b 31 7e \nKEYEND:1b 5b 34 7e \n";

// The Debian version of the installed package `name`, as dpkg's status file has it;
// nothing when dpkg does not know it.
std::string packageVersion(const std::string& name) {
  std::ifstream status("/var/lib/dpkg/status");
  std::string line;
  bool inPackage = false;
  while (std::getline(status, line)) {
    if (line.rfind("Package: ", 0) == 0) inPackage = line.substr(9) == name;
    if (inPackage && line.rfind("Version: ", 0) == 0) return line.substr(9);
  }
  return {};
}

Program peer(const char* name, std::string quit) {
  Program p{name, bench::programOnPath(name), std::move(quit)};
  const std::string version = packageVersion(name);
  if (!version.empty()) p.name += " " + version;
  return p;
}

// One session: start, the first screen, quiet, the quit keys, the end. The peak in
// KiB, or a negative number when the program did not end by exit after its keys.
double peakOfOneSession(const Program& program, const std::string& directory) {
  bench::Session session =
      bench::startOnPty({program.path, "small.frm"}, directory, "xterm-256color", directory);
  if (program.isCuepatch) {
    bench::awaitSummary(session);
  } else {
    bench::readSome(session, 5000);  // the first bytes of its screen
  }
  bench::readUntilQuiet(session);
  bench::typeKeys(session, program.quit);
  const bench::Ending ending = bench::waitForEnd(session);
  return ending.exited ? static_cast<double>(ending.peakMemoryKiB) : -1;
}

std::string kibText(double kib) { return format("%.0f KiB", kib); }

void printTable(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  const auto line = [&](const std::vector<std::string>& row) {
    std::string text = "|";
    for (std::size_t c = 0; c < row.size(); ++c) {
      text += " " + row[c] + std::string(widths[c] - row[c].size(), ' ') + " |";
    }
    std::printf("%s\n", text.c_str());
  };
  line(rows.front());
  std::vector<std::string> rule;
  rule.reserve(widths.size());
  for (const std::size_t width : widths) rule.emplace_back(width, '-');
  line(rule);
  for (std::size_t r = 1; r < rows.size(); ++r) line(rows[r]);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string named = argc > 1 ? argv[1] : bench::thisProgramsDirectory() + "/cuepatch";
  char absolute[PATH_MAX];  // the children run in the work folder
  if (::realpath(named.c_str(), absolute) == nullptr || ::access(absolute, X_OK) != 0) {
    std::fprintf(stderr, "memory_bench: no program %s\n", named.c_str());
    return 1;
  }
  bench::blockChildSignal();
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                        "/cuepatch-memory-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "memory_bench: cannot make a work folder: %s\n", std::strerror(errno));
    return 1;
  }
  const std::string directory = pattern;
  const std::string frameFile = directory + "/small.frm";
  const std::string dhexSettings = directory + "/.dhexrc";  // HOME is the work folder
  if (!bench::writeFile(frameFile, bench::frameFileBytes()) ||
      !bench::writeFile(dhexSettings, kDhexSettings)) {
    std::fprintf(stderr, "memory_bench: cannot write the work files: %s\n", std::strerror(errno));
    ::unlink(frameFile.c_str());
    ::unlink(dhexSettings.c_str());
    ::rmdir(directory.c_str());
    return 1;
  }

  // The quit of cuepatch is an empty line at the summary's prompt.
  std::vector<Program> programs = {{"cuepatch", absolute, "\r", true},
                                   peer("hexedit", "\x18"),
                                   peer("bvi", ":q\r"),
                                   peer("dhex", "\x1b[21~")};
  std::vector<Peak> peaks(programs.size());
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t p = 0; p < programs.size(); ++p) {
      if (programs[p].path.empty()) continue;
      const double kib = peakOfOneSession(programs[p], directory);
      if (kib < 0) peaks[p].quitEachTime = false;
      peaks[p].samples.push_back(kib);
    }
  }
  // For scale: a program that does next to nothing, measured the same way (its peak
  // also counts the pages of the benchmark that the fork gave it, until its exec).
  std::vector<double> trueSamples;
  for (int round = 0; round < kRounds; ++round) {
    bench::Session session = bench::startOnPty({"/bin/true"}, directory);
    trueSamples.push_back(static_cast<double>(bench::waitForEnd(session).peakMemoryKiB));
  }

  const double ours = bench::median(peaks[0].samples);
  std::vector<std::vector<std::string>> rows = {
      {"start, first screen, quit (median of " + std::to_string(kRounds) + ")", "peak memory",
       "cuepatch against it", "aim"}};
  for (std::size_t p = 0; p < programs.size(); ++p) {
    const Program& program = programs[p];
    std::vector<std::string> row = {program.name, "", "", ""};
    if (program.path.empty()) {
      row[1] = "not installed";
    } else if (!peaks[p].quitEachTime) {
      row[1] = "did not end by its quit keys";
    } else {
      const double theirs = bench::median(peaks[p].samples);
      row[1] = kibText(theirs);
      if (!program.isCuepatch && peaks[0].quitEachTime) row[2] = format("%.2fx", ours / theirs);
    }
    if (program.name.rfind("hexedit", 0) == 0) row[3] = format("<= %.1fx", kAimAgainstHexedit);
    rows.push_back(row);
  }
  rows.push_back({"/bin/true, start and exit (for scale)",
                  kibText(bench::median(trueSamples)), "", ""});
  printTable(rows);
  ::unlink(frameFile.c_str());
  ::unlink(dhexSettings.c_str());
  ::rmdir(directory.c_str());
  return 0;
}
