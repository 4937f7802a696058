#include "console/key_poll.h"

#include "ends/program_end.h"

namespace console {

namespace {

// The text of a key; empty for a key without one, which is used up.
std::string keyText(model::KeyEvent key) {
  switch (key.kind) {
    // A glyph is its character here too: no command is a control code.
    case model::KeyKind::character:
    case model::KeyKind::glyph: return std::string(1, static_cast<char>(key.code));
    case model::KeyKind::extended:
      if (!model::isKnownScanCode(key.code)) return {};
      return std::string{'\0', static_cast<char>(key.code)};
    case model::KeyKind::breakKey: break;
  }
  return {};
}

}  // namespace

std::string pollKey(Console& console) {
  for (;;) {
    const TakenKey taken = takeKey(console, Waiting::no);
    if (taken.taken == Taken::nothingYet) return {};
    if (taken.taken == Taken::end) ends::endProgram();
    // The break key is used up without a result: the poll goes on with the next key.
    if (taken.key.kind != model::KeyKind::breakKey) return keyText(taken.key);
  }
}

std::string toLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return lower;
}

}  // namespace console
