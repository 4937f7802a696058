// parseNumber: a typed line to a Single, or a refusal with or without an error
// number (6 "Overflow", 13 "Type mismatch").
#pragma once

#include <string_view>

namespace console {

struct ParsedNumber {
  enum class Outcome { accepted, refused };
  Outcome outcome = Outcome::refused;
  float value = 0.0f;   // when accepted
  int errorNumber = 0;  // when refused: 0 (no message), 6 or 13
};

ParsedNumber parseNumber(std::string_view text);

}  // namespace console
