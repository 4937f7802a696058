// parseNumber's fuzz checks over the checked-in seed corpus.
#include <gtest/gtest.h>

#include "fuzz/parse_number_fuzz_check.h"
#include "fuzz/corpus_seeds.h"

namespace {

TEST(ParseNumberCorpus, EverySeedParsesConsistently) {
  const auto seeds = testing_support::corpusSeeds("parse_number");
  ASSERT_FALSE(seeds.empty());
  for (const auto& seed : seeds) {
    EXPECT_EQ(fuzz_checks::parseNumberFault(seed.bytes.data(), seed.bytes.size()), "") << seed.name;
  }
}

}  // namespace
