// The key decoder's fuzz checks over the checked-in seed corpus, at every cut.
#define LLVMFuzzerTestOneInput keyDecoderFuzzOne
#include "console/key_decoder_fuzz.cc"
#undef LLVMFuzzerTestOneInput

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

TEST(KeyDecoderCorpus, EverySeedDecodesAlikeAtEveryCut) {
  const std::filesystem::path folder =
      std::filesystem::path(CUEPATCH_SOURCE_DIR) / "tests/corpus/key_decoder";
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(file),
                                   std::istreambuf_iterator<char>()};
    if (data.empty()) continue;
    ++seeds;
    // The first byte picks the cut: try them all.
    for (std::size_t cut = 0; cut < data.size(); ++cut) {
      data[0] = static_cast<std::uint8_t>(cut);
      EXPECT_EQ(keyDecoderFault(data.data(), data.size()), "")
          << entry.path().filename() << " cut " << cut;
    }
  }
  EXPECT_GT(seeds, 0) << "no seeds in " << folder;
}

}  // namespace
