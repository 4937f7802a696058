#include "model/kitty_keys.h"

#include <array>
#include <cstdint>
#include <string>

namespace model {

namespace {

constexpr unsigned kShift = 1;
constexpr unsigned kAlt = 2;
constexpr unsigned kCtrl = 4;
constexpr unsigned kLocks = 64 | 128;  // Caps Lock, Num Lock
constexpr unsigned kReleaseEvent = 3;

constexpr unsigned kEscape = 27;
constexpr unsigned kEnter = 13;
constexpr unsigned kTab = 9;
constexpr unsigned kBackspace = 127;

// The protocol's numbers for the keypad, from KP_0.
constexpr unsigned kKeypadZero = 57399;
constexpr unsigned kKeypadEnter = 57414;
// The keypad's characters in the order of its numbers from KP_0: 0-9, then decimal,
// divide, multiply, subtract, add; KP_ENTER between them and equal and separator.
constexpr std::string_view kKeypadCharacters = "0123456789./*-+";
constexpr unsigned kKeypadEqual = 57415;
constexpr unsigned kKeypadSeparator = 57416;

// KP_LEFT to KP_DELETE: the editing keys, alone and with Ctrl (0: none on the PC).
struct EditingKey {
  std::uint8_t alone;
  std::uint8_t withCtrl;
};
constexpr unsigned kKeypadLeft = 57417;
constexpr std::array<EditingKey, 10> kKeypadEditingKeys = {{
    {scan::left, scan::ctrlLeft},
    {scan::right, scan::ctrlRight},
    {scan::up, 0},
    {scan::down, 0},
    {scan::pageUp, scan::ctrlPageUp},
    {scan::pageDown, scan::ctrlPageDown},
    {scan::home, scan::ctrlHome},
    {scan::end, scan::ctrlEnd},
    {scan::insert, 0},
    {scan::del, 0},
}};

std::optional<KeyEvent> altKey(unsigned code) {
  if (code > 0x7E) return std::nullopt;
  const auto scanCode = altScanCode(static_cast<char>(code));
  if (!scanCode) return std::nullopt;
  return extendedKey(*scanCode);
}

// Ctrl with a key of the main keyboard: the control codes the PC gives.
std::optional<KeyEvent> ctrlKey(unsigned code) {
  if (code >= 'a' && code <= 'z') return characterKey(static_cast<std::uint8_t>(code - 'a' + 1));
  switch (code) {
    case '[': return characterKey(27);
    case '\\': return characterKey(28);
    case ']': return characterKey(29);
    case '6': return characterKey(30);
    case '-': return characterKey(31);
    case '2': return extendedKey(scan::ctrl2);
    case ' ': return characterKey(' ');
    case kEnter: return characterKey(10);
    case kBackspace: return characterKey(127);
    default: return std::nullopt;
  }
}

// A key of the main keyboard: Esc, Enter, Tab, Backspace and the printable characters.
std::optional<KeyEvent> mainKey(unsigned code, unsigned modifiers) {
  if ((modifiers & kCtrl) != 0) return (modifiers & kAlt) != 0 ? std::nullopt : ctrlKey(code);
  if ((modifiers & kAlt) != 0) return altKey(code);
  const bool shift = (modifiers & kShift) != 0;
  switch (code) {
    case kEscape: return characterKey(27);
    case kEnter: return characterKey(13);
    case kTab: return shift ? extendedKey(scan::shiftTab) : characterKey(9);
    case kBackspace: return characterKey(8);
    default: break;
  }
  if (code < 0x20 || code > 0x7E) return std::nullopt;
  if (shift && code >= 'a' && code <= 'z') code = code - 'a' + 'A';
  else if (shift) return std::nullopt;  // shifted text comes as text
  return characterKey(static_cast<std::uint8_t>(code));
}

std::optional<KeyEvent> keypadKey(unsigned code, unsigned modifiers) {
  if (code >= kKeypadLeft && code < kKeypadLeft + kKeypadEditingKeys.size()) {
    const EditingKey& key = kKeypadEditingKeys[code - kKeypadLeft];
    if (modifiers == 0) return extendedKey(key.alone);
    if (modifiers == kCtrl && key.withCtrl != 0) return extendedKey(key.withCtrl);
    return std::nullopt;
  }
  if (modifiers != 0) return std::nullopt;
  if (code == kKeypadEnter) return characterKey(13);
  if (code == kKeypadEqual) return characterKey('=');
  if (code == kKeypadSeparator) return characterKey(',');
  const unsigned index = code - kKeypadZero;
  if (code < kKeypadZero || index >= kKeypadCharacters.size()) return std::nullopt;
  return characterKey(static_cast<std::uint8_t>(kKeypadCharacters[index]));
}

// The number at the start of `field`, up to a ':' or its end; `fallback` when empty.
std::optional<unsigned> leadingNumber(std::string_view field, unsigned fallback) {
  const std::string_view digits = field.substr(0, field.find(':'));
  if (digits.empty()) return fallback;
  if (digits.size() > 7) return std::nullopt;
  unsigned value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// The event type after the modifiers' ':' (1 a press, 2 a repeat, 3 a release).
unsigned eventType(std::string_view field) {
  const std::size_t colon = field.find(':');
  if (colon == std::string_view::npos) return 1;
  return leadingNumber(field.substr(colon + 1), 1).value_or(0);
}

}  // namespace

std::optional<KeyEvent> kittyKey(std::string_view parameters, bool withAlt) {
  const std::size_t semicolon = parameters.find(';');
  const std::string_view codeField = parameters.substr(0, semicolon);
  const std::string_view rest =
      semicolon == std::string_view::npos ? std::string_view() : parameters.substr(semicolon + 1);
  const std::string_view modifierField = rest.substr(0, rest.find(';'));
  const std::optional<unsigned> code = leadingNumber(codeField, 0);
  const std::optional<unsigned> encoded = leadingNumber(modifierField, 1);
  if (!code || *code == 0 || !encoded || *encoded == 0) return std::nullopt;
  const unsigned event = eventType(modifierField);
  if (event == 0 || event >= kReleaseEvent) return std::nullopt;
  unsigned modifiers = (*encoded - 1) & ~kLocks;
  if (withAlt) modifiers |= kAlt;
  if ((modifiers & ~(kShift | kAlt | kCtrl)) != 0) return std::nullopt;  // Super, Hyper, Meta
  if (*code >= kKeypadZero && *code < kKeypadLeft + kKeypadEditingKeys.size()) {
    return keypadKey(*code, modifiers);
  }
  return mainKey(*code, modifiers);
}

std::string_view withoutLockBits(std::string_view parameter, std::string& storage) {
  const std::optional<unsigned> encoded = parameter.find(':') == std::string_view::npos
                                              ? leadingNumber(parameter, 1)
                                              : std::nullopt;
  if (!encoded || *encoded == 0 || ((*encoded - 1) & kLocks) == 0) return parameter;
  storage = std::to_string(((*encoded - 1) & ~kLocks) + 1);
  return storage;
}

}  // namespace model
