// One UTF-8 character at the start of some bytes, for the key decoder (bytes that arrive
// in pieces) and for text read whole (a name typed on the command line): the shortest
// form only, no surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace model {

struct Utf8Char {
  enum class Outcome { character, needMore, invalid };
  Outcome outcome = Outcome::invalid;
  // character: the bytes of the character; needMore: all the bytes, the start of one;
  // invalid: the bytes before the one that cannot belong to it (at least 1), so that a
  // reader drops them and reads on from that byte.
  std::size_t length = 1;
  std::uint32_t codePoint = 0;  // the character's value
};

// The character at the start of `bytes`, which must not be empty. A byte below 0x80 is
// a character of its own.
Utf8Char firstUtf8Char(std::string_view bytes);

}  // namespace model
