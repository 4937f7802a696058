#include "model/utf8.h"

namespace model {

Utf8Char firstUtf8Char(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Utf8Char::Outcome::character, 1, lead};
  std::size_t length = 0;
  std::uint32_t codePoint = 0;
  // The allowed range of the next byte: narrower after the leads whose shortest forms,
  // surrogates or upper bound show in the second byte.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {Utf8Char::Outcome::invalid, 1, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return {Utf8Char::Outcome::needMore, i, 0};
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < low || c > high) return {Utf8Char::Outcome::invalid, i, 0};
    low = 0x80, high = 0xBF;
    codePoint = (codePoint << 6) | (c & 0x3Fu);
  }
  return {Utf8Char::Outcome::character, length, codePoint};
}

}  // namespace model
