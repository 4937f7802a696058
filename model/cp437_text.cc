/*
 * Walks the text character by character and gives up on all of it at the first that is broken or
 * has no code.
 */
#include "model/cp437_text.h"

#include <cstdint>

#include "model/cp437.h"
#include "model/utf8.h"

namespace model {

std::optional<Cp437Text> cp437FromUtf8(std::string_view text) {
  Cp437Text result;
  std::size_t at = 0;
  while (at < text.size()) {
    const Utf8Char character = firstUtf8Char(text.substr(at));
    if (character.outcome != Utf8Char::Outcome::character) return std::nullopt;
    const std::uint32_t value = character.codePoint;
    // ASCII skips the lookup, which has no code for control characters: a tab stays 0x09.
    const int code = value < 0x80 ? static_cast<int>(value) : unicodeToCp437(value);
    if (code < 0) return std::nullopt;
    result.codes.push_back(static_cast<char>(code));
    result.starts.push_back(at);
    at += character.length;
  }
  result.starts.push_back(text.size());
  return result;
}

}  // namespace model
