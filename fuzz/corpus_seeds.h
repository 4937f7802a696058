// The seed files of a checked-in fuzz corpus (fuzz/corpus/<name>/), read whole, in
// name order, so that the corpus tests report the same seed the same way every run.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

struct CorpusSeed {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

inline std::vector<CorpusSeed> corpusSeeds(const std::string& corpus) {
  const std::filesystem::path folder =
      std::filesystem::path(CUEPATCH_SOURCE_DIR) / "fuzz/corpus" / corpus;
  std::vector<CorpusSeed> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream file(entry.path(), std::ios::binary);
    seeds.push_back({entry.path().filename().string(),
                     {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()}});
  }
  std::sort(seeds.begin(), seeds.end(),
            [](const CorpusSeed& a, const CorpusSeed& b) { return a.name < b.name; });
  return seeds;
}

}  // namespace testing_support
