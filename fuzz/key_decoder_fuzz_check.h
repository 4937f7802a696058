// The fuzz checks of the key decoder. The first byte chooses where the rest is cut in
// two; the decoding must not depend on the cut nor on feeding byte by byte, every key
// must be a valid one, nothing may stay pending after the flush, what is pending
// between feeds stays small whatever the input, and no input leaves the keyboard deaf
// after the silence that ends a string sequence.
// The fuzz target and its corpus test both run these checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "model/key_decoder.h"
#include "model/key_event.h"

namespace fuzz_checks {

// More than any sequence that can be a key: a longer one is skipped, not kept.
constexpr std::size_t kPendingLimit = 64;

using Keys = std::vector<model::KeyEvent>;

// Feeds the pieces in order, then flushes. Returns false when the pending bytes grew
// past the limit or were not all used up by the flush.
inline bool decodePieces(const std::vector<std::string_view>& pieces, Keys& keys) {
  model::KeyDecoder decoder;
  for (const std::string_view piece : pieces) {
    model::feedBytes(decoder, piece, keys);
    if (decoder.pending.size() > kPendingLimit) return false;
  }
  model::flushPending(decoder, keys);
  return !model::hasPending(decoder);
}

inline bool isValidKey(const model::KeyEvent& key) {
  switch (key.kind) {
    case model::KeyKind::character: return key.code >= 1 && key.code <= 0x7E;
    case model::KeyKind::glyph: return key.code >= 1;
    case model::KeyKind::extended: return model::isKnownScanCode(key.code);
    case model::KeyKind::breakKey: return false;  // a terminal has none apart from Ctrl-C
  }
  return false;
}

// After the input, the quiet time and the silence that ends a string sequence the input
// left open, x gives the key x.
inline bool hearsAgain(std::string_view bytes) {
  model::KeyDecoder decoder;
  Keys keys;
  model::feedBytes(decoder, bytes, keys);
  model::flushPending(decoder, keys);
  model::endStringSequence(decoder);
  keys.clear();
  model::feedBytes(decoder, "x", keys);
  return keys == Keys{model::characterKey('x')};
}

// An empty text when the decoder behaves on this input, else what went wrong.
inline std::string keyDecoderFault(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t cut = data[0] % (bytes.size() + 1);

  Keys whole, split, single;
  if (!decodePieces({bytes}, whole)) return "pending bytes grew or outlived the flush";
  if (!decodePieces({bytes.substr(0, cut), bytes.substr(cut)}, split)) {
    return "pending bytes grew or outlived the flush (cut input)";
  }
  std::vector<std::string_view> bytewise;
  bytewise.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) bytewise.push_back(bytes.substr(i, 1));
  if (!decodePieces(bytewise, single)) {
    return "pending bytes grew or outlived the flush (byte by byte)";
  }
  if (split != whole) return "cut at " + std::to_string(cut) + " decodes differently";
  if (single != whole) return "byte by byte decodes differently";
  for (const model::KeyEvent& key : whole) {
    if (!isValidKey(key)) return "invalid key " + std::to_string(key.code);
  }
  if (!hearsAgain(bytes)) return "the keyboard stays deaf after the input";
  return {};
}

}  // namespace fuzz_checks
