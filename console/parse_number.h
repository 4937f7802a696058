// parseNumber: a typed line to a Single, or a refusal with or without an error
// number (6 "Overflow", 13 "Type mismatch").
#pragma once

#include <string_view>

#include "ends/run_time_error.h"

namespace console {

struct ParsedNumber {
  enum class Outcome { accepted, refused };
  Outcome outcome = Outcome::refused;
  float value = 0.0f;   // when accepted
  ends::RunTimeError errorNumber = ends::kNoError;  // when refused: none (no message), 6 or 13
};

ParsedNumber parseNumber(std::string_view text);

}  // namespace console
