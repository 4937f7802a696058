// The name rules' fuzz checks over the checked-in seed corpus.
#include <gtest/gtest.h>

#include "fuzz/file_name_fuzz_check.h"
#include "fuzz/corpus_seeds.h"

namespace {

TEST(FileNameCorpus, EverySeedResolvesConsistently) {
  const auto seeds = testing_support::corpusSeeds("file_name");
  ASSERT_FALSE(seeds.empty());
  for (const auto& seed : seeds) {
    EXPECT_EQ(fuzz_checks::fileNameFault(seed.bytes.data(), seed.bytes.size()), "") << seed.name;
  }
}

}  // namespace
