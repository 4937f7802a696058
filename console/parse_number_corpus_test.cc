// parseNumber's fuzz checks over the checked-in seed corpus.
#define LLVMFuzzerTestOneInput parseNumberFuzzOne
#include "console/parse_number_fuzz.cc"
#undef LLVMFuzzerTestOneInput

#include <gtest/gtest.h>

#include "tests/corpus_seeds.h"

namespace {

TEST(ParseNumberCorpus, EverySeedParsesConsistently) {
  const auto seeds = testing_support::corpusSeeds("parse_number");
  // With no seeds the loop would check nothing and the test would pass.
  ASSERT_FALSE(seeds.empty());
  for (const auto& seed : seeds) {
    // EXPECT, unlike ASSERT, lets the remaining seeds run after a failure.
    EXPECT_EQ(parseNumberFault(seed.bytes.data(), seed.bytes.size()), "") << seed.name;
  }
}

}  // namespace
