#include "console/number_text.h"

#include <bit>
#include <cmath>
#include <limits>
#include <ranges>
#include <vector>

namespace console {

namespace {

// The texts are built from the bits of IEEE binary32 (and parsed through binary64): a
// host with other floating point would show other digits, so it does not build.
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4);
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8);

// A positive decimal number: digits (most significant first, no leading zero) times
// ten to the power `exponent`.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// Multiplies a little-endian base-10 digit vector by a small factor in place.
void multiplyDigits(std::vector<std::uint8_t>& digits, int factor) {
  int carry = 0;
  for (auto& digit : digits) {
    const int product = digit * factor + carry;
    digit = static_cast<std::uint8_t>(product % 10);
    carry = product / 10;
  }
  for (; carry > 0; carry /= 10) digits.push_back(static_cast<std::uint8_t>(carry % 10));
}

// The exact decimal expansion of a finite, nonzero float. The value is m * 2^e with
// an integer m; for e < 0 that equals m * 5^-e * 10^e, so it only takes an integer
// multiplied by 2s or 5s, a few hundred digit operations at most.
Decimal exactDecimal(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const int biasedExponent = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t mantissa = bits & 0x7FFFFF;
  int exponent = -149;  // of the last mantissa bit of a subnormal
  if (biasedExponent != 0) {
    mantissa |= 0x800000;
    exponent = biasedExponent - 150;
  }
  std::vector<std::uint8_t> digits;
  for (; mantissa > 0; mantissa /= 10) digits.push_back(static_cast<std::uint8_t>(mantissa % 10));
  const int factor = exponent >= 0 ? 2 : 5;
  for (int i = 0; i < std::abs(exponent); ++i) multiplyDigits(digits, factor);

  Decimal result;
  result.exponent = exponent >= 0 ? 0 : exponent;
  for (const std::uint8_t digit : std::views::reverse(digits)) {
    result.digits += static_cast<char>('0' + digit);
  }
  return result;
}

// Keeps `count` significant digits, rounding half up on the first digit dropped. A
// carry out of the first digit leaves the single digit 1, one place higher.
void roundToDigits(Decimal& number, std::size_t count) {
  if (number.digits.size() <= count) return;
  const bool roundUp = number.digits[count] >= '5';
  number.exponent += static_cast<int>(number.digits.size() - count);
  number.digits.resize(count);
  if (!roundUp) return;
  for (std::size_t i = count; i-- > 0;) {
    if (number.digits[i] != '9') {
      ++number.digits[i];
      return;
    }
    number.digits[i] = '0';
  }
  number.digits.assign(1, '1');
  number.exponent += static_cast<int>(count);
}

void stripTrailingZeros(Decimal& number) {
  while (number.digits.size() > 1 && number.digits.back() == '0') {
    number.digits.pop_back();
    ++number.exponent;
  }
}

// Fixed notation: at most 7 digits before the point and the last significant digit
// at most 7 places after it; no "0" before the point.
std::string fixedBody(const Decimal& number) {
  const int count = static_cast<int>(number.digits.size());
  const int beforePoint = count + number.exponent;
  std::string body;
  if (beforePoint >= count) {
    body = number.digits;
    body.append(static_cast<std::size_t>(beforePoint - count), '0');
  } else if (beforePoint > 0) {
    body = number.digits.substr(0, static_cast<std::size_t>(beforePoint));
    body += '.';
    body.append(number.digits, static_cast<std::size_t>(beforePoint));
  } else {
    body = ".";
    body.append(static_cast<std::size_t>(-beforePoint), '0');
    body += number.digits;
  }
  return body;
}

// Scientific notation: d1[.d2...dN]E+XX, the exponent always in two digits.
std::string scientificBody(const Decimal& number) {
  std::string body = number.digits.substr(0, 1);
  if (number.digits.size() > 1) {
    body += '.';
    body.append(number.digits, 1);
  }
  const int power = static_cast<int>(number.digits.size()) + number.exponent - 1;
  const int magnitude = std::abs(power);
  body += power < 0 ? "E-" : "E+";
  body += static_cast<char>('0' + magnitude / 10);
  body += static_cast<char>('0' + magnitude % 10);
  return body;
}

std::string floatBody(float magnitude) {
  if (magnitude == 0.0f) return "0";
  // The editor's numbers are always finite; these keep the text sane regardless.
  if (std::isnan(magnitude)) return "NaN";
  if (std::isinf(magnitude)) return "Inf";
  Decimal number = exactDecimal(magnitude);
  roundToDigits(number, 16);
  roundToDigits(number, 7);
  stripTrailingZeros(number);
  const int count = static_cast<int>(number.digits.size());
  if (number.exponent >= -7 && count + number.exponent <= 7) return fixedBody(number);
  return scientificBody(number);
}

}  // namespace

std::string integerText(std::int16_t value) {
  const int wide = value;
  std::string text(1, wide < 0 ? '-' : ' ');
  text += std::to_string(std::abs(wide));
  text += ' ';
  return text;
}

std::string floatText(float value) {
  const bool negative = value < 0.0f;  // -0 and NaN print with a blank
  std::string text(1, negative ? '-' : ' ');
  text += floatBody(std::fabs(value));
  text += ' ';
  return text;
}

}  // namespace console
