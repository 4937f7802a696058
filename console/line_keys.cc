/*
 * Maps a key event to its action in the line editor and to whether insert mode ends before that
 * action. classifyLineKey picks the classifier by the kind of the key and keeps no state, so
 * carrying out the action is left to the caller. Glyphs are judged through the character
 * classifier, so changing a character's action can also change whether the glyph of that code is
 * entered.
 */
#include "console/line_keys.h"

namespace console {

namespace {

constexpr LineKey kept(LineAction action) { return {action, false}; }
constexpr LineKey off(LineAction action) { return {action, true}; }

LineKey classifyCharacter(std::uint8_t code) {
  if (code >= 32) return kept(LineAction::enter);
  switch (code) {
    case 1: case 4: case 15: case 16: case 17: case 19:
    case 22: case 23: case 24: case 25: case 26:
      return kept(LineAction::enter);
    case 2: return off(LineAction::wordLeft);
    case 3: return off(LineAction::breakLine);
    case 5: return off(LineAction::deleteToEnd);
    case 6: return off(LineAction::wordRight);
    case 8: return kept(LineAction::backspace);
    case 9: return kept(LineAction::tab);
    case 10: return off(LineAction::nothing);
    case 11: return off(LineAction::home);
    case 13: return off(LineAction::finish);
    case 14: return off(LineAction::end);
    // Not off: the key turns the mode over itself, and ending the mode first would make a second
    // press switch it on again.
    case 18: return {LineAction::toggleInsert, false};
    case 20: return kept(LineAction::toggleFunctionKeys);
    case 21: case 27: return off(LineAction::clear);
    case 28: return off(LineAction::right);
    case 29: return off(LineAction::left);
    default: return kept(LineAction::beep);  // Ctrl-G, Ctrl-L, Ctrl-^, Ctrl-_
  }
}

// F11 and F12 are compared one by one because their codes do not follow on from F10.
bool isFunctionKey(std::uint8_t scan) {
  return (scan >= model::scan::f1 && scan <= model::scan::f10) || scan == model::scan::f11 ||
         scan == model::scan::f12;
}

LineKey classifyExtended(std::uint8_t code) {
  switch (code) {
    case model::scan::del: return kept(LineAction::deleteChar);
    case model::scan::insert: return {LineAction::toggleInsert, false};
    case model::scan::left: return off(LineAction::left);
    case model::scan::right: return off(LineAction::right);
    case model::scan::home: return off(LineAction::home);
    case model::scan::end: return off(LineAction::end);
    case model::scan::ctrlLeft: return off(LineAction::wordLeft);
    case model::scan::ctrlRight: return off(LineAction::wordRight);
    case model::scan::ctrlEnd: return off(LineAction::deleteToEnd);
    default: break;
  }
  // Has to come before the next test: function keys are known scan codes too and would beep
  // instead of passing silently.
  if (isFunctionKey(code)) return kept(LineAction::nothing);
  if (model::isKnownScanCode(code)) return kept(LineAction::beep);
  return kept(LineAction::ignore);
}

// Text is entered where its code is entered as a character and dropped where that code
// is an editing or break key, silently: it was never meant as that key.
LineKey classifyGlyph(std::uint8_t code) {
  const LineKey asCharacter = classifyCharacter(code);
  return asCharacter.action == LineAction::enter ? asCharacter : kept(LineAction::ignore);
}

}  // namespace

LineKey classifyLineKey(model::KeyEvent key) {
  switch (key.kind) {
    case model::KeyKind::character: return classifyCharacter(key.code);
    case model::KeyKind::glyph: return classifyGlyph(key.code);
    case model::KeyKind::extended: return classifyExtended(key.code);
    case model::KeyKind::breakKey: return off(LineAction::breakLine);
  }
  // Reached only by a kind value that matches none of the cases; such a key is dropped and insert
  // mode stays as it was.
  return kept(LineAction::ignore);
}

}  // namespace console
