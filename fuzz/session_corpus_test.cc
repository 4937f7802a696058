// The session fuzz checks over the checked-in seed corpus: twin runs on every seed, and
// the model of the flow on those with plain keys.
#include <gtest/gtest.h>

#include "fuzz/session_fuzz_check.h"
#include "fuzz/corpus_seeds.h"

namespace {

TEST(SessionCorpus, EverySeedRunsAsTheTwinsAndTheModelSay) {
  const auto seeds = testing_support::corpusSeeds("session");
  ASSERT_FALSE(seeds.empty());
  for (const auto& seed : seeds) {
    EXPECT_EQ(fuzz_checks::sessionFault(seed.bytes.data(), seed.bytes.size()), "") << seed.name;
  }
}

}  // namespace
