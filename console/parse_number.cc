#include "console/parse_number.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "console/nearest_double.h"

namespace console {
namespace {

constexpr int kSignificantDigits = 18;
// Exponent digits saturate here; any larger power of ten is already far outside the
// range of a double, so reading on only costs time, not meaning.
constexpr std::int64_t kExponentCap = 1'000'000'000;
// Powers of ten beyond this take any 1..18-digit significand to infinity or to zero.
constexpr std::int64_t kPowerLimit = 1000;
constexpr std::uint64_t kTwoTo31 = std::uint64_t{1} << 31;

// A read position in the typed text; peek gives '\0' at the end of the text.
struct Scanner {
  std::string_view text;
  std::size_t pos = 0;
};

bool atEnd(const Scanner& s) { return s.pos >= s.text.size(); }

char peek(const Scanner& s) { return atEnd(s) ? '\0' : s.text[s.pos]; }

void skipBlanks(Scanner& s) {
  while (peek(s) == ' ') ++s.pos;
}

// In the decimal form blanks may stand between any two characters.
char peekPastBlanks(Scanner& s) {
  skipBlanks(s);
  return peek(s);
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The value of c as a digit of the base, or -1.
int digitValue(char c, int base) {
  c = upper(c);
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

ParsedNumber accepted(float value) {
  // A zero never keeps a minus sign.
  return {ParsedNumber::Outcome::accepted, value == 0.0f ? 0.0f : value, ends::kNoError};
}

ParsedNumber refused(ends::RunTimeError errorNumber) {
  return {ParsedNumber::Outcome::refused, 0.0f, errorNumber};
}

// --- Prefixed form: &H hexadecimal, &O or & octal ---------------------------------

struct PrefixedNumber {
  bool negative = false;
  std::uint64_t digits = 0;  // value of the digits; stops growing once past 32 bits
  bool tooLong = false;      // the digits need more than 32 bits
};

// Reads after the "&": the base letter, a sign and the digits, up to the first
// character that is not a digit of the base (a blank included).
PrefixedNumber readPrefixed(Scanner& s) {
  int base = 8;
  char letter = upper(peek(s));
  if (letter == 'H' || letter == 'O') {
    base = letter == 'H' ? 16 : 8;
    ++s.pos;
  }
  PrefixedNumber n;
  if (peek(s) == '+' || peek(s) == '-') n.negative = s.text[s.pos++] == '-';
  for (int d; (d = digitValue(peek(s), base)) >= 0; ++s.pos) {
    if (n.tooLong) continue;
    n.digits = n.digits * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    n.tooLong = n.digits > 0xFFFFFFFFu;
  }
  return n;
}

// The digits negated in 32-bit two's complement, then read as a signed 16-bit number
// when the upper half is clear and no "&" mark asks for 32 bits.
std::int32_t prefixedValue(const PrefixedNumber& n, bool longMark) {
  auto bits = static_cast<std::uint32_t>(n.digits);
  if (n.negative) bits = 0u - bits;
  if ((bits >> 16) == 0 && !longMark) return static_cast<std::int16_t>(bits & 0xFFFFu);
  return static_cast<std::int32_t>(bits);
}

// "%" and "&" marks need digits worth less than 2^31, or at most 2^31 after a minus.
bool fitsLongDigits(const PrefixedNumber& n) {
  return !n.tooLong && (n.negative ? n.digits <= kTwoTo31 : n.digits < kTwoTo31);
}

// The type mark must follow the digits directly; then only blanks may follow.
ParsedNumber finishPrefixed(Scanner& s, const PrefixedNumber& n) {
  char mark = peek(s);
  bool longMark = mark == '&';
  if (mark == '#' || mark == '!' || mark == '%' || mark == '&') ++s.pos;
  std::int32_t value = prefixedValue(n, longMark);
  if (mark == '%' && (!fitsLongDigits(n) || value < -32768 || value > 32767)) {
    return refused(ends::kTypeMismatch);
  }
  if (longMark && !fitsLongDigits(n)) return refused(ends::kTypeMismatch);
  skipBlanks(s);
  if (!atEnd(s)) return refused(ends::kNoError);
  // Digits beyond 32 bits would give a value that was not typed.
  if (n.tooLong) return refused(ends::kOverflow);
  return accepted(static_cast<float>(value));
}

// --- Decimal form ------------------------------------------------------------------

// The number is significand * 10^(scale + exponent), signed.
struct DecimalNumber {
  bool negative = false;
  bool hasDigits = false;   // a digit before the exponent part
  bool hasPoint = false;
  bool hasExponent = false;
  std::uint64_t significand = 0;  // the first 18 significant digits
  int significantDigits = 0;
  std::int64_t scale = 0;
  std::int64_t exponent = 0;  // saturated at kExponentCap in magnitude
};

// Digits after the 18th count as zeros: they still move the decimal point.
void addMantissaDigit(DecimalNumber& n, int digit) {
  n.hasDigits = true;
  if (n.significantDigits == 0 && digit == 0) {
    if (n.hasPoint) --n.scale;
  } else if (n.significantDigits < kSignificantDigits) {
    n.significand = n.significand * 10 + static_cast<std::uint64_t>(digit);
    ++n.significantDigits;
    if (n.hasPoint) --n.scale;
  } else if (!n.hasPoint) {
    ++n.scale;
  }
}

// Digits with at most one point. Returns false when a second point ended the number
// as part of it (no digit before it), so that no exponent part may follow.
bool readMantissa(Scanner& s, DecimalNumber& n) {
  for (char c; (c = peekPastBlanks(s)) != '\0'; ++s.pos) {
    if (isDecimalDigit(c)) {
      addMantissaDigit(n, c - '0');
    } else if (c == '.' && !n.hasPoint) {
      n.hasPoint = true;
    } else if (c == '.' && !n.hasDigits) {
      ++s.pos;
      return false;
    } else {
      break;
    }
  }
  return true;
}

// The letter E or D, an optional sign and any number of digits (none means 0).
void readExponent(Scanner& s, DecimalNumber& n) {
  char letter = upper(peekPastBlanks(s));
  if (letter != 'E' && letter != 'D') return;
  ++s.pos;
  n.hasExponent = true;
  bool negative = false;
  char sign = peekPastBlanks(s);
  if (sign == '+' || sign == '-') {
    negative = sign == '-';
    ++s.pos;
  }
  for (char c; isDecimalDigit(c = peekPastBlanks(s)); ++s.pos) {
    n.exponent = std::min(n.exponent * 10 + (c - '0'), kExponentCap);
  }
  if (negative) n.exponent = -n.exponent;
}

DecimalNumber readDecimal(Scanner& s) {
  DecimalNumber n;
  char sign = peekPastBlanks(s);
  if (sign == '+' || sign == '-') {
    n.negative = sign == '-';
    ++s.pos;
  }
  if (readMantissa(s, n)) readExponent(s, n);
  return n;
}

// "%" and "&" need plain digits (no point, no exponent) whose value lies in the range.
bool isWholeInRange(const DecimalNumber& n, std::int64_t low, std::int64_t high) {
  if (!n.hasDigits || n.hasPoint || n.hasExponent) return false;
  if (n.scale != 0) return false;  // more than 18 significant digits
  auto magnitude = static_cast<std::int64_t>(n.significand);
  std::int64_t value = n.negative ? -magnitude : magnitude;
  return value >= low && value <= high;
}

// Rounds significand * 10^power to the nearest double, then to the nearest Single.
ParsedNumber decimalValue(const DecimalNumber& n) {
  if (n.significand == 0) return accepted(0.0f);
  std::int64_t power = std::clamp(n.scale + n.exponent, -kPowerLimit, kPowerLimit);
  double magnitude = nearestDouble(n.significand, power);
  if (std::isinf(magnitude)) return refused(ends::kOverflow);
  auto single = static_cast<float>(n.negative ? -magnitude : magnitude);
  if (std::isinf(single)) return refused(ends::kOverflow);
  return accepted(single);
}

// The type mark may stand after blanks; then only blanks may follow.
ParsedNumber finishDecimal(Scanner& s, const DecimalNumber& n) {
  char mark = peekPastBlanks(s);
  if (mark == '#' || mark == '!' || mark == '%' || mark == '&') ++s.pos;
  if (mark == '%' && !isWholeInRange(n, -32768, 32767)) return refused(ends::kTypeMismatch);
  if (mark == '&' && !isWholeInRange(n, -(std::int64_t{1} << 31), (std::int64_t{1} << 31) - 1)) {
    return refused(ends::kTypeMismatch);
  }
  skipBlanks(s);
  if (!atEnd(s)) return refused(ends::kNoError);
  return decimalValue(n);
}

}  // namespace

ParsedNumber parseNumber(std::string_view text) {
  Scanner s{text};
  skipBlanks(s);
  if (peek(s) == '&') {
    ++s.pos;
    PrefixedNumber n = readPrefixed(s);
    return finishPrefixed(s, n);
  }
  DecimalNumber n = readDecimal(s);
  return finishDecimal(s, n);
}

}  // namespace console
