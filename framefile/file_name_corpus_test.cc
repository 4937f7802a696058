// The name rules' fuzz checks over the checked-in seed corpus.
#define LLVMFuzzerTestOneInput fileNameFuzzOne
#include "framefile/file_name_fuzz.cc"
#undef LLVMFuzzerTestOneInput

#include <gtest/gtest.h>

#include "tests/corpus_seeds.h"

namespace {

TEST(FileNameCorpus, EverySeedResolvesConsistently) {
  const auto seeds = testing_support::corpusSeeds("file_name");
  ASSERT_FALSE(seeds.empty());
  for (const auto& seed : seeds) {
    EXPECT_EQ(fileNameFault(seed.bytes.data(), seed.bytes.size()), "") << seed.name;
  }
}

}  // namespace
