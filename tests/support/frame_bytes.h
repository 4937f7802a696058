// Frame files for tests: a header with the frame count, 204-byte records with the five
// cue fields, and a filler pattern in every other byte so that a stray write shows.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

struct CueFields {
  std::int16_t sound = 0;
  std::uint8_t volume = 0;
  std::uint8_t priority = 0;
  std::uint8_t id = 0;
  std::uint8_t type = 0;
};

inline char fillerByte(std::size_t offset) { return static_cast<char>((offset * 7 + 3) % 251); }

inline std::string frameFileBytes(std::int16_t count, const std::vector<CueFields>& frames) {
  std::string bytes(36 + 204 * frames.size(), '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = fillerByte(i);
  const auto u = static_cast<std::uint16_t>(count);
  bytes[8] = static_cast<char>(u & 0xFF);
  bytes[9] = static_cast<char>(u >> 8);
  for (std::size_t n = 0; n < frames.size(); ++n) {
    const std::size_t base = 36 + 204 * n;
    const auto sound = static_cast<std::uint16_t>(frames[n].sound);
    bytes[base + 4] = static_cast<char>(sound & 0xFF);
    bytes[base + 5] = static_cast<char>(sound >> 8);
    bytes[base + 8] = static_cast<char>(frames[n].priority);
    bytes[base + 9] = static_cast<char>(frames[n].volume);
    bytes[base + 10] = static_cast<char>(frames[n].id);
    bytes[base + 11] = static_cast<char>(frames[n].type);
  }
  return bytes;
}

// The five fields as a file holds them at the given 1-based positions (Sound's low byte
// first); bytes past the end read as zero.
inline CueFields cueFieldsAt(const std::string& bytes, int sound, int volume, int priority, int id,
                             int type) {
  auto at = [&](int position) -> int {
    const auto offset = static_cast<std::size_t>(position - 1);
    return offset < bytes.size() ? static_cast<unsigned char>(bytes[offset]) : 0;
  };
  return {static_cast<std::int16_t>(at(sound) | at(sound + 1) << 8),
          static_cast<std::uint8_t>(at(volume)), static_cast<std::uint8_t>(at(priority)),
          static_cast<std::uint8_t>(at(id)), static_cast<std::uint8_t>(at(type))};
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testing_support
