// Text typed in UTF-8 read as code page 437 codes: one code per character, with where
// each character's bytes start, so that a caller can show the codes and still name the
// host's file by the bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

struct Cp437Text {
  std::string codes;  // one code page 437 code per character
  // Where each character's bytes start in the text, and the text's length last: the
  // bytes of character i are [starts[i], starts[i + 1]).
  std::vector<std::size_t> starts;
};

// The codes of `text` when it is UTF-8 (no overlong form, no surrogate) and every
// character of it has a code page 437 code: ASCII as itself, every other character by
// the code page's table (so "ä" is 0x84, and the Greek beta, typed for the German sharp
// s, is 0xE1). Nothing otherwise.
std::optional<Cp437Text> cp437FromUtf8(std::string_view text);

}  // namespace model
