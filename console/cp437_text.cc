#include "console/cp437_text.h"

#include <cstdint>

#include "terminal/cp437.h"

namespace console {

namespace {

// The length of the UTF-8 sequence that `lead` starts, 0 for a byte that starts none.
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The scalar value of the sequence at the start of `bytes` (length `length`), or none
// for a broken, overlong or surrogate one.
std::optional<std::uint32_t> decode(std::string_view bytes, std::size_t length) {
  if (length == 0 || bytes.size() < length) return std::nullopt;
  constexpr unsigned char kLeadMasks[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  std::uint32_t value = static_cast<unsigned char>(bytes[0]) & kLeadMasks[length];
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (byte & 0x3F);
  }
  constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF) return std::nullopt;
  if (value >= 0xD800 && value <= 0xDFFF) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Cp437Text> cp437FromUtf8(std::string_view text) {
  Cp437Text result;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::string_view rest = text.substr(at);
    const std::size_t length = sequenceLength(static_cast<unsigned char>(rest[0]));
    const std::optional<std::uint32_t> value = decode(rest, length);
    if (!value) return std::nullopt;
    const int code = *value < 0x80 ? static_cast<int>(*value) : unicodeToCp437(*value);
    if (code < 0) return std::nullopt;
    result.codes.push_back(static_cast<char>(code));
    result.starts.push_back(at);
    at += length;
  }
  result.starts.push_back(text.size());
  return result;
}

}  // namespace console
