// The fuzz checks of parseNumber on arbitrary typed text. Every text gets an answer
// without a crash: an accepted value is finite, a refusal carries no error number or 6 or
// 13. The answer must be the same every time and must not depend on blanks at either
// end or on the case of the letters; a stray letter after any text is refused; and the
// printed form of an accepted value is accepted again and gives a value within the
// seven printed digits.
// The fuzz target and its corpus test both run these checks.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/number_text.h"
#include "console/parse_number.h"

namespace fuzz_checks {

using console::ParsedNumber;

inline bool sameAnswer(const ParsedNumber& a, const ParsedNumber& b) {
  if (a.outcome != b.outcome) return false;
  if (a.outcome == ParsedNumber::Outcome::refused) return a.errorNumber == b.errorNumber;
  // Bit for bit: a zero of the other sign is a different answer too.
  return std::bit_cast<std::uint32_t>(a.value) == std::bit_cast<std::uint32_t>(b.value);
}

inline std::string lettersInCase(std::string_view text, bool upper) {
  std::string result(text);
  for (char& c : result) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

inline std::string trimmedBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Seven printed digits leave a relative error of at most half a unit of the seventh
// digit; reading that back to a Single adds at most half a unit in the last place.
inline bool closeToPrinted(float value, float reparsed) {
  if (value == 0.0f) return reparsed == 0.0f;
  if (std::signbit(value) != std::signbit(reparsed)) return false;
  const double difference = std::fabs(static_cast<double>(value) - reparsed);
  const double tolerance =
      std::fabs(static_cast<double>(value)) * 1e-6 + static_cast<double>(std::nextafter(0.0f, 1.0f));
  return difference <= tolerance;
}

// An empty text when parseNumber behaves on this text, else what went wrong.
inline std::string parseNumberFault(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ParsedNumber answer = console::parseNumber(text);

  if (answer.outcome == ParsedNumber::Outcome::accepted) {
    if (!std::isfinite(answer.value)) return "accepted a value that is not finite";
  } else if (answer.errorNumber != 0 && answer.errorNumber != 6 && answer.errorNumber != 13) {
    return "refused with error " + std::to_string(answer.errorNumber);
  }
  if (!sameAnswer(answer, console::parseNumber(text))) return "a second parse answers differently";
  if (!sameAnswer(answer, console::parseNumber("  " + text + "  "))) {
    return "blanks around the text change the answer";
  }
  if (!sameAnswer(answer, console::parseNumber(lettersInCase(text, true))) ||
      !sameAnswer(answer, console::parseNumber(lettersInCase(text, false)))) {
    return "the case of the letters changes the answer";
  }
  if (console::parseNumber(text + "x").outcome != ParsedNumber::Outcome::refused) {
    return "a letter after the text is accepted";
  }
  if (answer.outcome == ParsedNumber::Outcome::accepted) {
    const std::string printed = trimmedBlanks(console::floatText(answer.value));
    const ParsedNumber again = console::parseNumber(printed);
    if (again.outcome != ParsedNumber::Outcome::accepted) {
      return "the printed form \"" + printed + "\" is refused";
    }
    if (!closeToPrinted(answer.value, again.value)) {
      return "the printed form \"" + printed + "\" reads back as another value";
    }
  }
  return {};
}

}  // namespace fuzz_checks
