// The key decoder's fuzz checks over the checked-in seed corpus, at every cut.
#include <gtest/gtest.h>

#include "fuzz/key_decoder_fuzz_check.h"
#include "fuzz/corpus_seeds.h"

namespace {

TEST(KeyDecoderCorpus, EverySeedDecodesAlikeAtEveryCut) {
  const auto seeds = testing_support::corpusSeeds("key_decoder");
  ASSERT_FALSE(seeds.empty());
  for (auto seed : seeds) {
    if (seed.bytes.empty()) continue;
    // The first byte picks the cut: try them all.
    for (std::size_t cut = 0; cut < seed.bytes.size(); ++cut) {
      seed.bytes[0] = static_cast<std::uint8_t>(cut);
      EXPECT_EQ(fuzz_checks::keyDecoderFault(seed.bytes.data(), seed.bytes.size()), "")
          << seed.name << " cut " << cut;
    }
  }
}

}  // namespace
