/*
 * Checks classifyLineKey against a table written out by hand, which puts keys beside the action
 * and the effect on insert mode they must have. One test compares the rows with the classifier,
 * and another checks the table itself for gaps and duplicates, so a key forgotten in the table is
 * noticed as well. The last test covers what the table leaves out: unknown scan codes and glyphs.
 */
#include "console/line_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace console {
namespace {

using model::characterKey;
using model::extendedKey;
using model::KeyEvent;
namespace scan = model::scan;

// The key table of the line editor: every key with its effect and what it does to
// insert mode (off: switched off before the key acts; kept: stays as it was; switched:
// the key itself turns it over).
enum class Insert { kept, off, switched };

// One row gathers the events that share an action and an effect; keys is only the label shown when
// a check fails.
struct Row {
  const char* keys;
  std::vector<KeyEvent> events;
  LineAction action;
  Insert insert;
};

// Both ends are included. The counter is an int because a std::uint8_t can never pass 255, and the
// loop for 32 to 255 would not end.
std::vector<KeyEvent> characters(int first, int last) {
  std::vector<KeyEvent> events;
  for (int code = first; code <= last; ++code) events.push_back(characterKey(static_cast<std::uint8_t>(code)));
  return events;
}

// Each code from first to last is taken as a key of the row, so the range must have no foreign
// codes in it; separate ranges are joined with the operator below.
std::vector<KeyEvent> extended(int first, int last) {
  std::vector<KeyEvent> events;
  for (int code = first; code <= last; ++code) events.push_back(extendedKey(static_cast<std::uint8_t>(code)));
  return events;
}

// The left list is taken by value and grown, so the caller's own list is untouched. It lets a row
// join pieces such as 1, 4 and 15 to 17.
std::vector<KeyEvent> operator+(std::vector<KeyEvent> a, const std::vector<KeyEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<Row>& keyTable() {
  // Built on the first call and then shared, so the tests read the same rows and must not change
  // them.
  static const std::vector<Row> rows = {
      {"characters 32 to 255, Ctrl-A D O P Q S V-Z",
       characters(32, 255) + characters(1, 1) + characters(4, 4) + characters(15, 17) +
           characters(19, 19) + characters(22, 26),
       LineAction::enter, Insert::kept},
      {"Backspace, Ctrl-H", {characterKey(8)}, LineAction::backspace, Insert::kept},
      {"Delete", {extendedKey(scan::del)}, LineAction::deleteChar, Insert::kept},
      {"Tab, Ctrl-I", {characterKey(9)}, LineAction::tab, Insert::kept},
      {"Insert, Ctrl-R", {extendedKey(scan::insert), characterKey(18)}, LineAction::toggleInsert,
       Insert::switched},
      {"Ctrl-T", {characterKey(20)}, LineAction::toggleFunctionKeys, Insert::kept},
      {"Left arrow, Ctrl-]", {extendedKey(scan::left), characterKey(29)}, LineAction::left,
       Insert::off},
      {"Right arrow, Ctrl-\\", {extendedKey(scan::right), characterKey(28)}, LineAction::right,
       Insert::off},
      {"Home, Ctrl-K", {extendedKey(scan::home), characterKey(11)}, LineAction::home, Insert::off},
      {"End, Ctrl-N", {extendedKey(scan::end), characterKey(14)}, LineAction::end, Insert::off},
      {"Ctrl-Left arrow, Ctrl-B", {extendedKey(scan::ctrlLeft), characterKey(2)},
       LineAction::wordLeft, Insert::off},
      {"Ctrl-Right arrow, Ctrl-F", {extendedKey(scan::ctrlRight), characterKey(6)},
       LineAction::wordRight, Insert::off},
      {"Ctrl-End, Ctrl-E", {extendedKey(scan::ctrlEnd), characterKey(5)}, LineAction::deleteToEnd,
       Insert::off},
      {"Esc, Ctrl-U", {characterKey(27), characterKey(21)}, LineAction::clear, Insert::off},
      {"Ctrl-J", {characterKey(10)}, LineAction::nothing, Insert::off},
      {"Enter, Ctrl-M", {characterKey(13)}, LineAction::finish, Insert::off},
      {"Ctrl-C, the break key", {characterKey(3), model::breakKey()}, LineAction::breakLine,
       Insert::off},
      {"F1 to F12", extended(scan::f1, scan::f10) + extended(scan::f11, scan::f12),
       LineAction::nothing, Insert::kept},
      {"Up, Down, Ctrl-Home, Ctrl-PgDn, PgUp, PgDn, Ctrl-PgUp, Shift-Tab, Ctrl-PrtSc, Ctrl-2",
       {extendedKey(scan::up), extendedKey(scan::down), extendedKey(scan::ctrlHome),
        extendedKey(scan::ctrlPageDown), extendedKey(scan::pageUp), extendedKey(scan::pageDown),
        extendedKey(scan::ctrlPageUp), extendedKey(scan::shiftTab),
        extendedKey(scan::ctrlPrintScreen), extendedKey(scan::ctrl2)},
       LineAction::beep, Insert::kept},
      {"Alt with a letter",
       extended(scan::altQ, scan::altP) + extended(scan::altA, scan::altL) +
           extended(scan::altZ, scan::altM),
       LineAction::beep, Insert::kept},
      {"Alt with a digit, minus or equals", extended(scan::alt1, scan::altEquals), LineAction::beep,
       Insert::kept},
      {"F1 to F12 with Shift, Ctrl or Alt",
       extended(scan::shiftF1, scan::altF10) + extended(scan::shiftF11, scan::altF12),
       LineAction::beep, Insert::kept},
      {"Ctrl-G, Ctrl-L, Ctrl-^, Ctrl-_",
       {characterKey(7), characterKey(12), characterKey(30), characterKey(31)}, LineAction::beep,
       Insert::kept},
  };
  return rows;
}

TEST(LineKeys, EveryKeyOfTheTable) {
  for (const Row& row : keyTable()) {
    SCOPED_TRACE(row.keys);
    for (const KeyEvent& key : row.events) {
      SCOPED_TRACE("code " + std::to_string(key.code));
      const LineKey got = classifyLineKey(key);
      EXPECT_EQ(got.action, row.action);
      // insertOff only tells off from the rest: kept and switched both expect false here, and a
      // switched row is recognised by its toggleInsert action.
      EXPECT_EQ(got.insertOff, row.insert == Insert::off);
    }
  }
}

// The table covers every character code and every extended key that counts, each once.
TEST(LineKeys, TheTableNamesEveryKeyOnce) {
  std::set<std::pair<model::KeyKind, int>> seen;
  for (const Row& row : keyTable()) {
    for (const KeyEvent& key : row.events) {
      // second is false when the pair is already in the set, so a key listed twice fails here. The
      // kind belongs to the pair because character 8 and scan code 8 are different keys.
      EXPECT_TRUE(seen.emplace(key.kind, key.code).second) << row.keys << ": code " << int{key.code};
    }
  }
  // Starts at 1 because the table has no character 0. An extended key is required only where
  // isKnownScanCode accepts its code.
  for (int code = 1; code <= 255; ++code) {
    EXPECT_TRUE(seen.contains({model::KeyKind::character, code})) << "character " << code;
    if (model::isKnownScanCode(static_cast<std::uint8_t>(code))) {
      EXPECT_TRUE(seen.contains({model::KeyKind::extended, code})) << "scan code " << code;
    }
  }
}

// Extended keys that count nowhere are dropped without a sound; text never stands for
// an editing or break key, whatever its code.
TEST(LineKeys, KeysWithoutAPlaceInTheTable) {
  for (int code = 0; code <= 255; ++code) {
    const auto scanCode = static_cast<std::uint8_t>(code);
    // Known codes have their rows in the table and are checked there.
    if (model::isKnownScanCode(scanCode)) continue;
    SCOPED_TRACE("scan code " + std::to_string(code));
    EXPECT_EQ(classifyLineKey(extendedKey(scanCode)).action, LineAction::ignore);
    EXPECT_FALSE(classifyLineKey(extendedKey(scanCode)).insertOff);
  }
  for (int code = 1; code <= 255; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    SCOPED_TRACE("glyph " + std::to_string(code));
    const LineKey asText = classifyLineKey(model::glyphKey(c));
    // The expectation follows the character of the same code: 65 is entered either way, while 8 is
    // Backspace as a character and ignored as a glyph. Code 7, which beeps as a character, must be
    // dropped without a sound as a glyph.
    const bool entered = classifyLineKey(characterKey(c)).action == LineAction::enter;
    EXPECT_EQ(asText.action, entered ? LineAction::enter : LineAction::ignore);
    EXPECT_FALSE(asText.insertOff);
  }
}

}  // namespace
}  // namespace console
