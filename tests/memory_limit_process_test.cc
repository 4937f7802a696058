// The program under an address-space limit (ulimit -v), swept from below the size that
// the program needs to start to well above what it needs. At every limit it either does
// not start (the loader's own failure: status 127, or on Debian 13 also a silent
// SIGSEGV inside the loader just above that), runs the session as it does without
// a limit, or ends with "Out of memory" and status 0, the file either as it was or with
// the whole edit; it never aborts and never dies by a signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "tests/support/address_sanitizer.h"
#include "tests/support/run_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transcript.h"

// AddressSanitizer reserves terabytes of address space for its shadow memory, so a
// sanitizer build cannot start under an address-space limit: it has none of this.
#ifndef CUEPATCH_ADDRESS_SANITIZER
namespace {

using namespace testing_support;

constexpr rlim_t kKiB = 1024;

struct Session {
  const char* what;
  std::vector<std::string> arguments;
  std::string input;
};

enum class Outcome { notStarted, asWithoutLimit, outOfMemory, fault };

struct LimitedRun {
  ProcessResult process;
  std::string fileBytes;
};

const std::string kOriginal = frameFileBytes(1, {{100, 200, 10, 1, 2}});

LimitedRun runUnder(const Session& session, rlim_t limit) {
  TempDir dir;
  writeFile(dir / "data.frm", kOriginal);
  RunOptions options;
  options.addressSpace = limit;
  LimitedRun run;
  run.process = runBinary(session.arguments, session.input, dir.path(), options);
  run.fileBytes = readFile(dir / "data.frm");
  return run;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

Outcome outcomeOf(const LimitedRun& run, const LimitedRun& unlimited) {
  const ProcessResult& p = run.process;
  if (!p.exited) return Outcome::fault;
  if (p.status == 127 && p.output.empty()) return Outcome::notStarted;
  if (p.status != 0) return Outcome::fault;
  if (p.output == unlimited.process.output && run.fileBytes == unlimited.fileBytes) {
    return Outcome::asWithoutLimit;
  }
  const bool fileWhole = run.fileBytes == kOriginal || run.fileBytes == unlimited.fileBytes;
  if (fileWhole && endsWith(maskAddresses(p.output), reportTranscript("Out of memory"))) {
    return Outcome::outOfMemory;
  }
  return Outcome::fault;
}

std::string describe(rlim_t limit, const LimitedRun& run) {
  std::ostringstream text;
  const std::string& out = run.process.output;
  text << "limit " << limit / kKiB << " KiB: exited " << run.process.exited << ", status "
       << run.process.status << ", output ends "
       << ::testing::PrintToString(out.substr(out.size() - std::min<std::size_t>(out.size(), 80)))
       << ", standard error " << ::testing::PrintToString(run.process.errorOutput);
  return text.str();
}

// A run that died by a signal before it wrote anything.
bool diedSilently(const LimitedRun& run) {
  return !run.process.exited && run.process.output.empty() && run.process.errorOutput.empty();
}

// Runs `session` at each limit of `limits`, failing on every fault; returns the limits in
// order with their outcomes. Just above the limits where the loader reports that it
// cannot map the C library, Debian 13's loader itself can die by SIGSEGV when a mapping
// fails (a core shows the fault inside ld.so, before any of the program's code): a
// silent death below every limit at which the program ran counts as not started.
std::map<rlim_t, Outcome> sweep(const Session& session, const LimitedRun& unlimited,
                                const std::vector<rlim_t>& limits) {
  std::map<rlim_t, LimitedRun> runs;
  std::map<rlim_t, Outcome> outcomes;
  rlim_t firstRan = RLIM_INFINITY;
  for (const rlim_t limit : limits) {
    runs[limit] = runUnder(session, limit);
    outcomes[limit] = outcomeOf(runs[limit], unlimited);
    const bool ran = outcomes[limit] == Outcome::asWithoutLimit ||
                     outcomes[limit] == Outcome::outOfMemory;
    if (ran) firstRan = std::min(firstRan, limit);
  }
  for (auto& [limit, outcome] : outcomes) {
    if (outcome == Outcome::fault && limit < firstRan && diedSilently(runs[limit])) {
      outcome = Outcome::notStarted;
    }
    EXPECT_NE(outcome, Outcome::fault) << session.what << ", " << describe(limit, runs[limit]);
  }
  return outcomes;
}

std::vector<rlim_t> steps(rlim_t from, rlim_t to, rlim_t step) {
  std::vector<rlim_t> limits;
  for (rlim_t limit = from; limit <= to; limit += step) limits.push_back(limit);
  return limits;
}

// The band where the outcome changes, in 64 steps of whole pages: from a step below the
// first limit at which the program starts to a step above the first at which it runs as
// without a limit.
std::vector<rlim_t> bandOf(const std::map<rlim_t, Outcome>& coarse, rlim_t coarseStep) {
  rlim_t firstStart = 0, firstWhole = 0;
  for (const auto& [limit, outcome] : coarse) {
    if (firstStart == 0 && outcome != Outcome::notStarted) firstStart = limit;
    if (firstWhole == 0 && outcome == Outcome::asWithoutLimit) firstWhole = limit;
  }
  if (firstStart == 0 || firstWhole == 0) return {};
  const rlim_t from = firstStart - std::min(firstStart, coarseStep);
  const rlim_t to = firstWhole + coarseStep;
  return steps(from, to, std::max<rlim_t>(4 * kKiB, (to - from) / 64 / (4 * kKiB) * (4 * kKiB)));
}

TEST(MemoryLimit, EveryLimitRunsAsUsualOrEndsWithOutOfMemory) {
  // Ten words of 20,000 letters: the name alone needs room well after the start.
  const std::vector<std::string> longName(10, std::string(20000, 'a'));
  const Session sessions[] = {
      {"an edit", {"data.frm"}, "1\rs12\rq"},
      {"a long name", longName, "0\r"},
  };
  for (const Session& session : sessions) {
    SCOPED_TRACE(session.what);
    const LimitedRun unlimited = runUnder(session, RLIM_INFINITY);
    ASSERT_TRUE(unlimited.process.exited);
    ASSERT_EQ(unlimited.process.status, 0);
    constexpr rlim_t kCoarseStep = 256 * kKiB;
    const auto coarse =
        sweep(session, unlimited, steps(1024 * kKiB, 16 * kKiB * 1024, kCoarseStep));
    const auto fine = sweep(session, unlimited, bandOf(coarse, kCoarseStep));
    // The sweep reaches from where the program cannot start to where it runs whole,
    // through limits where memory runs out.
    std::map<Outcome, int> seen;
    for (const auto* outcomes : {&coarse, &fine}) {
      for (const auto& entry : *outcomes) ++seen[entry.second];
    }
    EXPECT_GT(seen[Outcome::notStarted], 0);
    EXPECT_GT(seen[Outcome::outOfMemory], 0);
    EXPECT_GT(seen[Outcome::asWithoutLimit], 0);
  }
}

}  // namespace
#endif
