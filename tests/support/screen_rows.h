// Readable views of the screen model for tests: a row's text with trailing blanks
// cut, and a row's attributes as one letter per cell.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "model/key_event.h"

namespace testing_support {

inline std::string rowText(const model::ScreenState& screen, int row) {
  std::string text;
  for (int c = 1; c <= screen.width; ++c) text.push_back(static_cast<char>(screen.at(row, c).code));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The whole screen, one row per line, trailing blanks cut.
inline std::vector<std::string> screenRows(const model::ScreenState& screen) {
  std::vector<std::string> rows;
  for (int r = 1; r <= screen.height; ++r) rows.push_back(rowText(screen, r));
  return rows;
}

// The letter of an attribute: '.' light grey on black (07), 'R' yellow on red (4E),
// 'Y' yellow on black (0E), 'B' yellow on blue (1E), '?' anything else.
inline char attributeLetter(int attribute) {
  switch (attribute) {
    case 0x07: return '.';
    case 0x4E: return 'R';
    case 0x0E: return 'Y';
    case 0x1E: return 'B';
    default: return '?';
  }
}

// One letter per cell of a row.
inline std::string rowColours(const model::ScreenState& screen, int row) {
  std::string letters;
  for (int c = 1; c <= screen.width; ++c) letters.push_back(attributeLetter(screen.at(row, c).attribute));
  return letters;
}

// Keys for a headless console's script: each character of `text` as a character key.
inline void typeText(console::Console& console, const std::string& text) {
  for (const char c : text) console.keyboard.script.push_back(model::characterKey(static_cast<unsigned char>(c)));
}

inline void pressKey(console::Console& console, model::KeyEvent key) {
  console.keyboard.script.push_back(key);
}

}  // namespace testing_support
