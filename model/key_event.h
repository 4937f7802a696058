// The key events the keyboard delivers: character keys (codes 1..255 of code page
// 437), glyphs (characters that arrived as text), extended keys identified by their PC
// scan code, and the break key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

namespace model {

// A glyph carries a character code like a character key, but it came as text (a UTF-8
// character, typed or pasted), not from a key: it is entered where its code is entered
// as a character, and never stands for the key of its code (a pasted section sign,
// code 21, is not Ctrl-U). A kind of its own, so that every consumer decides what it means.
enum class KeyKind : std::uint8_t { character, glyph, extended, breakKey };

struct KeyEvent {
  KeyKind kind = KeyKind::character;
  std::uint8_t code = 0;  // character code, or scan code of an extended key
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

constexpr KeyEvent characterKey(std::uint8_t code) { return {KeyKind::character, code}; }
constexpr KeyEvent glyphKey(std::uint8_t code) { return {KeyKind::glyph, code}; }
constexpr KeyEvent extendedKey(std::uint8_t scanCode) { return {KeyKind::extended, scanCode}; }
constexpr KeyEvent breakKey() { return {KeyKind::breakKey, 0}; }

// The PC scan codes of the extended keys that count, named once; every other file uses
// these names. Rows of keys run on by position: Alt-Q W E R T Y U I O P, Alt-A S D F G H
// J K L, Alt-Z X C V B N M, Alt-1 to 9, 0, minus, equals, and F1 to F10 alone and with
// Shift, Ctrl or Alt.
}  // namespace model

namespace model::scan {
constexpr std::uint8_t ctrl2 = 0x03;
constexpr std::uint8_t shiftTab = 0x0F;
constexpr std::uint8_t altQ = 0x10;
constexpr std::uint8_t altP = 0x19;
constexpr std::uint8_t altA = 0x1E;
constexpr std::uint8_t altL = 0x26;
constexpr std::uint8_t altZ = 0x2C;
constexpr std::uint8_t altX = 0x2D;
constexpr std::uint8_t altM = 0x32;
constexpr std::uint8_t f1 = 0x3B;
constexpr std::uint8_t f10 = 0x44;
constexpr std::uint8_t home = 0x47;
constexpr std::uint8_t up = 0x48;
constexpr std::uint8_t pageUp = 0x49;
constexpr std::uint8_t left = 0x4B;
constexpr std::uint8_t right = 0x4D;
constexpr std::uint8_t end = 0x4F;
constexpr std::uint8_t down = 0x50;
constexpr std::uint8_t pageDown = 0x51;
constexpr std::uint8_t insert = 0x52;
constexpr std::uint8_t del = 0x53;
constexpr std::uint8_t shiftF1 = 0x54;
constexpr std::uint8_t shiftF10 = 0x5D;
constexpr std::uint8_t ctrlF1 = 0x5E;
constexpr std::uint8_t ctrlF10 = 0x67;
constexpr std::uint8_t altF1 = 0x68;
constexpr std::uint8_t altF10 = 0x71;
constexpr std::uint8_t ctrlPrintScreen = 0x72;
constexpr std::uint8_t ctrlLeft = 0x73;
constexpr std::uint8_t ctrlRight = 0x74;
constexpr std::uint8_t ctrlEnd = 0x75;
constexpr std::uint8_t ctrlPageDown = 0x76;
constexpr std::uint8_t ctrlHome = 0x77;
constexpr std::uint8_t alt1 = 0x78;
constexpr std::uint8_t altEquals = 0x83;
constexpr std::uint8_t ctrlPageUp = 0x84;
constexpr std::uint8_t f11 = 0x85;
constexpr std::uint8_t f12 = 0x86;
constexpr std::uint8_t shiftF11 = 0x87;
constexpr std::uint8_t shiftF12 = 0x88;
constexpr std::uint8_t ctrlF11 = 0x89;
constexpr std::uint8_t ctrlF12 = 0x8A;
constexpr std::uint8_t altF11 = 0x8B;
constexpr std::uint8_t altF12 = 0x8C;

// The scan codes that count, as runs of the names above, in ascending order.
struct Run {
  std::uint8_t first;
  std::uint8_t last;
};
constexpr Run kCounted[] = {
    {ctrl2, ctrl2},     {shiftTab, shiftTab},         {altQ, altP},
    {altA, altL},       {altZ, altM},                 {f1, f10},
    {home, pageUp},     {left, left},                 {right, right},
    {end, del},         {shiftF1, altF10},            {ctrlPrintScreen, ctrlHome},
    {alt1, altEquals},  {ctrlPageUp, f12},            {shiftF11, altF12},
};
}  // namespace model::scan

namespace model {

// True for the scan codes named above: the only extended keys that count anywhere.
constexpr bool isKnownScanCode(std::uint8_t scanCode) {
  for (const scan::Run& run : scan::kCounted) {
    if (scanCode >= run.first && scanCode <= run.last) return true;
  }
  return false;
}

// The runs hold their rows whole (ten Alt letters on the top row, twelve keys from
// Alt-1 to Alt-equals, F1 to F10 in each of four forms) and never overlap.
static_assert(scan::altP - scan::altQ == 9 && scan::altL - scan::altA == 8 &&
              scan::altM - scan::altZ == 6 && scan::altEquals - scan::alt1 == 11);
static_assert(scan::f10 - scan::f1 == 9 && scan::shiftF10 - scan::shiftF1 == 9 &&
              scan::ctrlF10 - scan::ctrlF1 == 9 && scan::altF10 - scan::altF1 == 9 &&
              scan::shiftF1 == scan::del + 1 && scan::ctrlF1 == scan::shiftF10 + 1 &&
              scan::altF1 == scan::ctrlF10 + 1);
}  // namespace model

namespace model::scan {
constexpr bool runsAscendApart() {
  for (std::size_t i = 0; i < std::size(kCounted); ++i) {
    if (kCounted[i].first > kCounted[i].last) return false;
    if (i > 0 && kCounted[i].first <= kCounted[i - 1].last) return false;
  }
  return true;
}
static_assert(runsAscendApart());
}  // namespace model::scan

namespace model {

// Alt with a letter, a digit, minus or equals: the scan code of its row's run plus its
// place in the row.
struct AltRow {
  std::string_view keys;
  std::uint8_t firstScan;
  std::uint8_t lastScan;
};

constexpr AltRow kAltRows[] = {
    {"qwertyuiop", scan::altQ, scan::altP},
    {"asdfghjkl", scan::altA, scan::altL},
    {"zxcvbnm", scan::altZ, scan::altM},
    {"1234567890-=", scan::alt1, scan::altEquals},
};

// Each row has a key for every code of its run.
constexpr bool altRowsFillTheirRuns() {
  for (const AltRow& row : kAltRows) {
    if (row.firstScan + row.keys.size() != std::size_t{row.lastScan} + 1) return false;
  }
  return true;
}
static_assert(altRowsFillTheirRuns());

// The scan code of Alt with `c` (either case for a letter); none for any other
// character.
constexpr std::optional<std::uint8_t> altScanCode(char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const AltRow& row : kAltRows) {
    const auto at = row.keys.find(c);
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(row.firstScan + at);
  }
  return std::nullopt;
}

}  // namespace model
