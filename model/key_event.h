// The key events the keyboard delivers: character keys (codes 1..255 of code page
// 437), glyphs (characters that arrived as text), extended keys identified by their PC
// scan code, and the break key.
#pragma once

#include <cstdint>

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

// Scan codes of the extended keys that count (see also pollKey).
namespace scan {
constexpr std::uint8_t ctrl2 = 0x03;
constexpr std::uint8_t shiftTab = 0x0F;
constexpr std::uint8_t altQ = 0x10;  // Alt-Q W E R T Y U I O P = 0x10..0x19
constexpr std::uint8_t altA = 0x1E;  // Alt-A S D F G H J K L = 0x1E..0x26
constexpr std::uint8_t altZ = 0x2C;  // Alt-Z X C V B N M = 0x2C..0x32
constexpr std::uint8_t f1 = 0x3B;    // F1..F10 = 0x3B..0x44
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
constexpr std::uint8_t shiftF1 = 0x54;  // Shift-F1..F10 = 0x54..0x5D
constexpr std::uint8_t ctrlF1 = 0x5E;   // Ctrl-F1..F10 = 0x5E..0x67
constexpr std::uint8_t altF1 = 0x68;    // Alt-F1..F10 = 0x68..0x71
constexpr std::uint8_t ctrlPrintScreen = 0x72;
constexpr std::uint8_t ctrlLeft = 0x73;
constexpr std::uint8_t ctrlRight = 0x74;
constexpr std::uint8_t ctrlEnd = 0x75;
constexpr std::uint8_t ctrlPageDown = 0x76;
constexpr std::uint8_t ctrlHome = 0x77;
constexpr std::uint8_t alt1 = 0x78;  // Alt-1..9, 0, minus, equals = 0x78..0x83
constexpr std::uint8_t ctrlPageUp = 0x84;
constexpr std::uint8_t f11 = 0x85;
constexpr std::uint8_t f12 = 0x86;
constexpr std::uint8_t shiftF11 = 0x87;  // Shift-F11, Shift-F12, Ctrl-F11, Ctrl-F12, Alt-F11, Alt-F12 = 0x87..0x8C
}  // namespace scan

// True for the scan codes listed above: the only extended keys that count anywhere.
bool isKnownScanCode(std::uint8_t scanCode);

}  // namespace model
