#include "model/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "model/cp437.h"
#include "model/kitty_keys.h"
#include "model/utf8.h"

namespace model {

namespace {

constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';
constexpr char kCan = '\x18';
constexpr char kSub = '\x1a';

// The keys that terminals send as sequences, before any modifier.
enum class Key : std::uint8_t {
  up, down, left, right, home, end, insert, del, pageUp, pageDown, backTab,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

enum Modifier : std::uint8_t { none, shift, ctrl, alt };

// PC scan code of each key alone and with Shift, Ctrl and Alt; 0 where the PC
// keyboard has none, so the combination is dropped.
struct KeyScanCodes {
  Key key;
  std::array<std::uint8_t, 4> scan;  // indexed by Modifier
};

// F1 to F10 run on from F1 in each form; F11 and F12 have codes of their own.
constexpr std::array<std::uint8_t, 4> functionKey(int n) {
  if (n == 11) return {scan::f11, scan::shiftF11, scan::ctrlF11, scan::altF11};
  if (n == 12) return {scan::f12, scan::shiftF12, scan::ctrlF12, scan::altF12};
  const auto at = [n](std::uint8_t f1) { return static_cast<std::uint8_t>(f1 + n - 1); };
  return {at(scan::f1), at(scan::shiftF1), at(scan::ctrlF1), at(scan::altF1)};
}

constexpr KeyScanCodes kScanCodes[] = {
    {Key::up, {scan::up, 0, 0, 0}},
    {Key::down, {scan::down, 0, 0, 0}},
    {Key::left, {scan::left, 0, scan::ctrlLeft, 0}},
    {Key::right, {scan::right, 0, scan::ctrlRight, 0}},
    {Key::home, {scan::home, 0, scan::ctrlHome, 0}},
    {Key::end, {scan::end, 0, scan::ctrlEnd, 0}},
    {Key::insert, {scan::insert, 0, 0, 0}},
    {Key::del, {scan::del, 0, 0, 0}},
    {Key::pageUp, {scan::pageUp, 0, scan::ctrlPageUp, 0}},
    {Key::pageDown, {scan::pageDown, 0, scan::ctrlPageDown, 0}},
    {Key::backTab, {scan::shiftTab, 0, 0, 0}},
    {Key::f1, functionKey(1)},   {Key::f2, functionKey(2)},   {Key::f3, functionKey(3)},
    {Key::f4, functionKey(4)},   {Key::f5, functionKey(5)},   {Key::f6, functionKey(6)},
    {Key::f7, functionKey(7)},   {Key::f8, functionKey(8)},   {Key::f9, functionKey(9)},
    {Key::f10, functionKey(10)}, {Key::f11, functionKey(11)}, {Key::f12, functionKey(12)},
};

// Every code the table gives is one that counts.
constexpr bool everyScanCodeCounts() {
  for (const KeyScanCodes& row : kScanCodes) {
    for (const std::uint8_t code : row.scan) {
      if (code != 0 && !isKnownScanCode(code)) return false;
    }
  }
  return true;
}
static_assert(everyScanCodeCounts());

// The sequences of xterm, VT220, rxvt and the Linux console, unmodified or with the
// modifier that the sequence itself stands for. The xterm, rxvt and ESC-prefix
// modifier forms of the unmodified ones are added from the tables below.
struct SequenceKey {
  std::string_view bytes;
  Key key;
  Modifier modifier = none;
};

constexpr SequenceKey kSequences[] = {
    // Cursor keys: normal and application mode.
    {"\x1b[A", Key::up}, {"\x1b[B", Key::down}, {"\x1b[C", Key::right}, {"\x1b[D", Key::left},
    {"\x1bOA", Key::up}, {"\x1bOB", Key::down}, {"\x1bOC", Key::right}, {"\x1bOD", Key::left},
    // Home and End: xterm, VT220 (Find, Select), rxvt.
    {"\x1b[H", Key::home}, {"\x1b[F", Key::end}, {"\x1bOH", Key::home}, {"\x1bOF", Key::end},
    {"\x1b[1~", Key::home}, {"\x1b[4~", Key::end}, {"\x1b[7~", Key::home}, {"\x1b[8~", Key::end},
    // The editing keypad.
    {"\x1b[2~", Key::insert}, {"\x1b[3~", Key::del},
    {"\x1b[5~", Key::pageUp}, {"\x1b[6~", Key::pageDown},
    {"\x1b[Z", Key::backTab},
    // Function keys: SS3 (xterm), CSI 11~..14~ (rxvt, old xterm), CSI [A..[E (Linux).
    {"\x1bOP", Key::f1}, {"\x1bOQ", Key::f2}, {"\x1bOR", Key::f3}, {"\x1bOS", Key::f4},
    {"\x1b[11~", Key::f1}, {"\x1b[12~", Key::f2}, {"\x1b[13~", Key::f3}, {"\x1b[14~", Key::f4},
    {"\x1b[[A", Key::f1}, {"\x1b[[B", Key::f2}, {"\x1b[[C", Key::f3}, {"\x1b[[D", Key::f4},
    {"\x1b[[E", Key::f5},
    {"\x1b[15~", Key::f5}, {"\x1b[17~", Key::f6}, {"\x1b[18~", Key::f7}, {"\x1b[19~", Key::f8},
    {"\x1b[20~", Key::f9}, {"\x1b[21~", Key::f10}, {"\x1b[23~", Key::f11}, {"\x1b[24~", Key::f12},
    // rxvt and the Linux console: Shift-F1 and Shift-F2 are F11 and F12 (23~, 24~),
    // Shift-F3..Shift-F10 continue as F13..F20.
    {"\x1b[25~", Key::f3, shift}, {"\x1b[26~", Key::f4, shift}, {"\x1b[28~", Key::f5, shift},
    {"\x1b[29~", Key::f6, shift}, {"\x1b[31~", Key::f7, shift}, {"\x1b[32~", Key::f8, shift},
    {"\x1b[33~", Key::f9, shift}, {"\x1b[34~", Key::f10, shift},
    // rxvt: Ctrl with the cursor keys is SS3 with a lower-case final.
    {"\x1bOa", Key::up, ctrl}, {"\x1bOb", Key::down, ctrl},
    {"\x1bOc", Key::right, ctrl}, {"\x1bOd", Key::left, ctrl},
};

// Sequences that stand for one key as they are: no modified or Alt forms are derived
// from them.
struct ExactSequence {
  std::string_view bytes;
  KeyEvent key;
};

constexpr ExactSequence kExactSequences[] = {
    // st outside keypad-transmit mode, for these keys and the keypad's with NumLock off.
    // Its other forms there (CSI 4 l, CSI L, CSI M, CSI 2 K, CSI K, CSI 2 J, CSI E: Insert,
    // Delete, End and Home with Shift or Ctrl, the keypad's 5) have no PC scan code and are
    // dropped, as the xterm forms of those keys are. CSI H is Home, as xterm sends it.
    {"\x1b[4h", extendedKey(scan::insert)},
    {"\x1b[P", extendedKey(scan::del)},
    {"\x1b[J", extendedKey(scan::ctrlEnd)},
    // The keypad in keypad-transmit mode: Enter, and the character keys that the PC
    // keypad gives with NumLock on (with '=' and ',' where a keypad has them).
    {"\x1bOM", characterKey(13)},
    {"\x1bOp", characterKey('0')}, {"\x1bOq", characterKey('1')}, {"\x1bOr", characterKey('2')},
    {"\x1bOs", characterKey('3')}, {"\x1bOt", characterKey('4')}, {"\x1bOu", characterKey('5')},
    {"\x1bOv", characterKey('6')}, {"\x1bOw", characterKey('7')}, {"\x1bOx", characterKey('8')},
    {"\x1bOy", characterKey('9')},
    {"\x1bOj", characterKey('*')}, {"\x1bOk", characterKey('+')}, {"\x1bOl", characterKey(',')},
    {"\x1bOm", characterKey('-')}, {"\x1bOn", characterKey('.')}, {"\x1bOo", characterKey('/')},
    {"\x1bOX", characterKey('=')},
};

// xterm's modifier parameter (1 + Shift 1, Alt 2, Ctrl 4): CSI 1;5D, CSI 5;5~, SS3 5D.
// Other combinations have no PC scan code; their sequences are dropped.
struct ModifierForm {
  std::string_view text;
  Modifier modifier;
};

constexpr ModifierForm kXtermModifiers[] = {{"2", shift}, {"3", alt}, {"5", ctrl}};

// rxvt replaces the final '~' of the editing and function keys: CSI 5^ is Ctrl-PgUp.
constexpr ModifierForm kRxvtFinals[] = {{"$", shift}, {"^", ctrl}};

// A sequence's key, and the key it stands for after an ESC prefix (rxvt's Alt, mlterm's
// and xterm's with Alt sending ESC): Alt and that key, where the PC has it.
struct TableEntry {
  std::string bytes;
  KeyEvent key;
  std::optional<KeyEvent> withAlt;
  friend bool operator<(const TableEntry& a, const TableEntry& b) { return a.bytes < b.bytes; }
};

std::uint8_t scanCodeOf(Key key, Modifier modifier) {
  for (const KeyScanCodes& row : kScanCodes) {
    if (row.key == key) return row.scan[modifier];
  }
  return 0;
}

bool isLetterForm(std::string_view bytes) {  // ESC [ A, ESC O P and the like
  return bytes.size() == 3 && (bytes[1] == '[' || bytes[1] == 'O') && bytes[2] >= 'A' &&
         bytes[2] <= 'Z';
}

bool isTildeForm(std::string_view bytes) {  // ESC [ 15 ~ and the like
  return bytes.size() >= 4 && bytes[1] == '[' && bytes.back() == '~' && bytes[2] != '[';
}

// The modified forms of one unmodified sequence.
std::vector<std::pair<std::string, Modifier>> modifiedForms(std::string_view bytes) {
  std::vector<std::pair<std::string, Modifier>> forms;
  const std::string text(bytes);
  if (isLetterForm(bytes)) {
    for (const ModifierForm& m : kXtermModifiers) {
      forms.emplace_back("\x1b[1;" + std::string(m.text) + text.back(), m.modifier);
      if (bytes[1] == 'O') forms.emplace_back("\x1bO" + std::string(m.text) + text.back(), m.modifier);
    }
  }
  if (isTildeForm(bytes)) {
    const std::string stem = text.substr(0, text.size() - 1);
    for (const ModifierForm& m : kXtermModifiers) forms.emplace_back(stem + ";" + std::string(m.text) + "~", m.modifier);
    for (const ModifierForm& m : kRxvtFinals) forms.emplace_back(stem + std::string(m.text), m.modifier);
  }
  return forms;
}

// Alt after Alt is Alt; after Shift or Ctrl it is a combination the PC has no key for.
void addEntry(std::vector<TableEntry>& table, std::string bytes, Key key, Modifier modifier) {
  const std::uint8_t scan = scanCodeOf(key, modifier);
  const std::uint8_t altScan = modifier == none || modifier == alt ? scanCodeOf(key, alt) : 0;
  if (scan == 0) return;
  const std::optional<KeyEvent> withAlt =
      altScan == 0 ? std::nullopt : std::optional<KeyEvent>(extendedKey(altScan));
  table.push_back({std::move(bytes), extendedKey(scan), withAlt});
}

std::vector<TableEntry> buildTable() {
  std::vector<TableEntry> table;
  for (const SequenceKey& sequence : kSequences) {
    addEntry(table, std::string(sequence.bytes), sequence.key, sequence.modifier);
    if (sequence.modifier != none) continue;
    for (auto& [bytes, modifier] : modifiedForms(sequence.bytes)) {
      addEntry(table, std::move(bytes), sequence.key, modifier);
    }
  }
  for (const ExactSequence& sequence : kExactSequences) {
    table.push_back({std::string(sequence.bytes), sequence.key, std::nullopt});
  }
  std::sort(table.begin(), table.end());
  return table;
}

// Two terminals may send the same sequence (CSI 1;5A from both cursor forms); it means
// one key, so the table keeps it once. (That both rows mean the same key is held by a
// test of conflictingSequences.)
const std::vector<TableEntry>& sequenceTable() {
  static const std::vector<TableEntry> table = [] {
    std::vector<TableEntry> all = buildTable();
    auto same = [](const TableEntry& a, const TableEntry& b) { return a.bytes == b.bytes; };
    all.erase(std::unique(all.begin(), all.end(), same), all.end());
    return all;
  }();
  return table;
}

std::optional<KeyEvent> lookUpSequence(std::string_view bytes, bool withAlt) {
  const auto& table = sequenceTable();
  const auto it = std::lower_bound(table.begin(), table.end(), bytes,
                                   [](const TableEntry& e, std::string_view b) { return e.bytes < b; });
  if (it == table.end() || it->bytes != bytes) return std::nullopt;
  return withAlt ? it->withAlt : std::optional<KeyEvent>(it->key);
}

// Where the terminal reports keys by the kitty keyboard protocol: its legacy forms with
// the lock keys' bits taken out of the modifier parameter (CSI 1;129A is Up), and
// written as the table has them; F1, F2 and F4 without modifiers are CSI P, Q and S
// there (st's CSI P, Delete, is not spoken by such a terminal).
std::string exactForm(std::string_view bytes) {
  std::string form(bytes);
  const std::size_t semicolon = bytes.find(';');
  if (bytes[1] == '[' && semicolon != std::string_view::npos) {
    const std::string_view parameter = bytes.substr(semicolon + 1, bytes.size() - semicolon - 2);
    std::string storage;
    const std::string modifier(withoutLockBits(parameter, storage));
    const std::string stem(bytes.substr(0, semicolon));
    const char final = bytes.back();
    if (modifier != "1") {
      form = stem + ";" + modifier + final;
    } else {
      form = stem == "\x1b[1" && final != '~' ? std::string("\x1b[") + final : stem + final;
    }
  }
  if (form == "\x1b[P" || form == "\x1b[Q" || form == "\x1b[S") form[1] = 'O';
  return form;
}

// The key of a complete CSI or SS3 sequence (`withAlt`: after an ESC prefix); none
// where it is dropped. CSI ... u is a report of the kitty keyboard protocol.
std::optional<KeyEvent> sequenceKey(std::string_view bytes, bool withAlt, bool exactKeys) {
  if (bytes[1] == '[' && bytes.back() == 'u') {
    return kittyKey(bytes.substr(2, bytes.size() - 3), withAlt);
  }
  if (!exactKeys) return lookUpSequence(bytes, withAlt);
  return lookUpSequence(exactForm(bytes), withAlt);
}

// How far an escape sequence reaches, by the CSI and SS3 grammar.
enum class Reach { complete, needMore, malformed, overlong };
struct Extent {
  Reach reach;
  std::size_t length = 0;  // complete: the whole sequence; malformed: up to the bad byte
};

// Longer sequences cannot be keys: they are skipped without being kept.
constexpr std::size_t kLongestSequence = 32;

bool isParameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool isFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

bool onlyDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// `s` starts with ESC and the introducer ('[' or 'O'). CSI takes parameters,
// intermediates and a final byte; rxvt ends shifted keys with '$' right after the
// parameters; the Linux console's function keys are CSI [ and a letter.
Extent sequenceExtent(std::string_view s) {
  const bool csi = s[1] == '[';
  std::size_t i = 2;
  if (csi && s.size() > 2 && s[2] == '[') {
    if (s.size() == 3) return {Reach::needMore};
    return isFinal(static_cast<unsigned char>(s[3])) ? Extent{Reach::complete, 4}
                                                      : Extent{Reach::malformed, 3};
  }
  bool parameters = true;
  for (;; ++i) {
    if (i >= kLongestSequence) return {Reach::overlong};
    if (i == s.size()) return {Reach::needMore};
    const auto c = static_cast<unsigned char>(s[i]);
    if (parameters && isParameter(c)) continue;
    // rxvt's Shift form ends with '$' after one number (CSI 23$); after any other
    // parameters '$' is an intermediate, as in a mode report (CSI ? 1036 ; 1 $ y).
    if (csi && parameters && c == '$' && onlyDigits(s.substr(2, i - 2))) return {Reach::complete, i + 1};
    parameters = false;
    if (csi && isIntermediate(c)) continue;
    if (isFinal(c)) return {Reach::complete, i + 1};
    return {Reach::malformed, i};
  }
}

enum class Outcome { key, needMore, drop, discard, string };
struct Step {
  Outcome outcome;
  std::size_t length = 0;  // bytes consumed
  KeyEvent key{};
};

Step keyStep(std::size_t length, KeyEvent key) { return {Outcome::key, length, key}; }
Step dropStep(std::size_t length) { return {Outcome::drop, length}; }
constexpr Step kNeedMore{Outcome::needMore};
constexpr KeyEvent kEscKey = characterKey(27);

// A complete sequence is its key, or dropped whole; `prefix` bytes (an ESC) before it.
Step tableStep(std::string_view bytes, std::size_t prefix, bool exactKeys) {
  if (const auto key = sequenceKey(bytes, prefix > 0, exactKeys)) {
    return keyStep(prefix + bytes.size(), *key);
  }
  return dropStep(prefix + bytes.size());
}

// A mouse report of the X10 form: CSI M and three raw bytes (button, column, row), any
// byte values. It is dropped whole, so that a terminal left in mouse mode by another
// program types nothing. (st sends CSI M alone for Ctrl-Delete outside keypad-transmit
// mode; it has no scan code and is dropped too, with what follows within the quiet time.)
constexpr std::string_view kX10MouseReport = "\x1b[M";
constexpr std::size_t kX10MouseReportLength = 6;

Step mouseReportStep(std::string_view s, bool flushing) {
  if (s.size() >= kX10MouseReportLength) return dropStep(kX10MouseReportLength);
  return flushing ? dropStep(s.size()) : kNeedMore;
}

// ESC [ or ESC O and what follows. Alone, or followed at once by a byte that cannot
// continue a sequence, they are the keys that were typed: ESC [ the Esc key and '[',
// ESC O Alt-O.
Step sequenceStep(std::string_view s, bool flushing, bool exactKeys) {
  const Extent extent = sequenceExtent(s);
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): 'O' is a letter of the Alt table.
  const Step introducerAlone = s[1] == 'O' ? keyStep(2, extendedKey(*altScanCode('O')))
                                           : keyStep(1, kEscKey);
  switch (extent.reach) {
    case Reach::complete:
      if (s.substr(0, extent.length) == kX10MouseReport) return mouseReportStep(s, flushing);
      return tableStep(s.substr(0, extent.length), 0, exactKeys);
    case Reach::overlong: return {Outcome::discard, kLongestSequence};
    case Reach::malformed: return extent.length == 2 ? introducerAlone : dropStep(extent.length);
    case Reach::needMore: break;
  }
  if (!flushing) return kNeedMore;
  return s.size() == 2 ? introducerAlone : dropStep(s.size());
}

// ESC ESC: the Alt form of a sequence (rxvt; xterm and mlterm with Alt sending ESC), else
// the Esc key and the second ESC anew.
Step doubleEscapeStep(std::string_view s, bool flushing, bool exactKeys) {
  if (s.size() == 2) return flushing ? keyStep(1, kEscKey) : kNeedMore;
  if (s[2] != '[' && s[2] != 'O') return keyStep(1, kEscKey);
  const Extent extent = sequenceExtent(s.substr(1));
  switch (extent.reach) {
    case Reach::complete: return tableStep(s.substr(1, extent.length), 1, exactKeys);
    case Reach::overlong: return {Outcome::discard, kLongestSequence + 1};
    case Reach::malformed: return extent.length == 2 ? keyStep(1, kEscKey) : dropStep(extent.length + 1);
    case Reach::needMore: return flushing ? keyStep(1, kEscKey) : kNeedMore;
  }
  return kNeedMore;
}

// OSC, APC and PM.
bool startsString(char c) { return c == ']' || c == '_' || c == '^'; }

// DCS (ESC P) and SOS (ESC X), whose introducers are also Alt-P and Alt-X.
bool startsStringOrAltKey(char c) { return c == 'P' || c == 'X'; }

// ESC and a string introducer: the string starts when a byte follows before the quiet
// time. Alone, they are Alt-], Alt-_ and Alt-^, which are no keys of the PC keyboard's
// table: dropped, as any extended key without a scan code is.
Step stringStartStep(std::string_view s, bool flushing) {
  if (s.size() == 2) return flushing ? dropStep(2) : kNeedMore;
  return {Outcome::string, 2};
}

// ESC P and ESC X: alone before the quiet time, Alt-P and Alt-X; a printable byte that
// follows before it (as in a paste) starts the DCS or SOS string. A control byte (Enter
// typed ahead after Alt-P) starts nothing: it is decoded on its own after the Alt key.
Step stringOrAltStartStep(std::string_view s, bool flushing) {
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): P and X are letters of the Alt table.
  const Step altKey = keyStep(2, extendedKey(*altScanCode(s[1])));
  if (s.size() == 2) return flushing ? altKey : kNeedMore;
  const auto next = static_cast<unsigned char>(s[2]);
  return next >= 0x20 && next <= 0x7E ? Step{Outcome::string, 2} : altKey;
}

Step escapeStep(std::string_view s, bool flushing, bool exactKeys) {
  if (s.size() == 1) return flushing ? keyStep(1, kEscKey) : kNeedMore;
  const char next = s[1];
  if (next == kEsc) return doubleEscapeStep(s, flushing, exactKeys);
  if (next == '[' || next == 'O') return sequenceStep(s, flushing, exactKeys);
  if (startsString(next)) return stringStartStep(s, flushing);
  if (startsStringOrAltKey(next)) return stringOrAltStartStep(s, flushing);
  if (const auto alt = altScanCode(next)) return keyStep(2, extendedKey(*alt));
  return keyStep(1, kEscKey);
}

// One UTF-8 character as its glyph; dropped when broken or without a code.
Step utf8Step(std::string_view s, bool flushing) {
  const Utf8Char c = firstUtf8Char(s);
  if (c.outcome == Utf8Char::Outcome::needMore) return flushing ? dropStep(c.length) : kNeedMore;
  if (c.outcome == Utf8Char::Outcome::invalid) return dropStep(c.length);  // the bad byte anew
  const int code = unicodeToCp437(c.codePoint);
  if (code < 1 || code > 0xFF) return dropStep(c.length);
  return keyStep(c.length, glyphKey(static_cast<std::uint8_t>(code)));
}

// The 8-bit control introducers, raw or as their UTF-8 characters (C2 and the byte).
constexpr unsigned char kCsi8 = 0x9B, kSs3 = 0x8F, kSt8 = 0x9C;
constexpr unsigned char kUtf8C1Lead = 0xC2;

bool isStringIntroducer8(unsigned char b) {
  return b == 0x90 || b == 0x98 || b == 0x9D || b == 0x9E || b == 0x9F;  // DCS SOS OSC PM APC
}

// An 8-bit CSI or SS3 (`length` bytes) and what follows: decoded as its 7-bit form.
// Alone it is no key and is dropped.
Step eightBitSequenceStep(std::string_view s, std::size_t length, char introducer, bool flushing,
                          bool exactKeys) {
  if (s.size() == length) return flushing ? dropStep(length) : kNeedMore;
  // No sequence that decodes reaches further than this; the copy stays small.
  const std::size_t reach = std::min(s.size() - length, kLongestSequence + kX10MouseReportLength);
  const std::string sevenBit = std::string{kEsc, introducer} + std::string(s.substr(length, reach));
  Step step = sequenceStep(sevenBit, flushing, exactKeys);
  if (step.outcome == Outcome::needMore) return step;
  // ESC [ alone is the Esc key and ESC O Alt-O; the 8-bit form alone is neither.
  if (step.length <= 2) return dropStep(length);
  step.length = step.length - 2 + length;
  return step;
}

// The byte `b` at the start of `s` begins an 8-bit control in `length` bytes (raw, or
// in UTF-8 after C2); 0 when it begins none, or may once more bytes come (`unsure`).
std::size_t eightBitControl(std::string_view s, unsigned char& b, bool& unsure) {
  b = static_cast<unsigned char>(s[0]);
  unsure = false;
  if (b >= 0x80 && b <= 0x9F) return 1;
  if (b != kUtf8C1Lead) return 0;
  if (s.size() == 1) {
    unsure = true;
    return 0;
  }
  b = static_cast<unsigned char>(s[1]);
  return b >= 0x80 && b <= 0x9F ? 2 : 0;
}

// 8-bit CSI and SS3 are their 7-bit forms, the 8-bit string introducers start strings;
// every other C1 control (a lone ST included) is dropped.
Step eightBitStep(std::string_view s, bool flushing, bool exactKeys, bool& handled) {
  unsigned char b = 0;
  bool unsure = false;
  const std::size_t length = eightBitControl(s, b, unsure);
  handled = length != 0;
  if (!handled) return kNeedMore;
  if (b == kCsi8) return eightBitSequenceStep(s, length, '[', flushing, exactKeys);
  if (b == kSs3) return eightBitSequenceStep(s, length, 'O', flushing, exactKeys);
  if (isStringIntroducer8(b)) return {Outcome::string, length};
  return dropStep(length);
}

Step decodeStep(std::string_view s, bool flushing, bool exactKeys) {
  const auto b = static_cast<unsigned char>(s[0]);
  if (b == 0x1B) return escapeStep(s, flushing, exactKeys);
  if (b >= 0x80) {
    bool handled = false;
    const Step control = eightBitStep(s, flushing, exactKeys, handled);
    if (handled) return control;
    return utf8Step(s, flushing);
  }
  if (b == 0x00) return keyStep(1, extendedKey(scan::ctrl2));
  if (b == 0x7F) return keyStep(1, characterKey(8));
  return keyStep(1, characterKey(b));
}

// Inside an overlong sequence: parameters and intermediates are skipped, a final byte
// ends it (skipped too), any other byte ends it and is decoded.
std::size_t skipDiscarded(KeyDecoder& decoder, std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (isParameter(c) || isIntermediate(c)) {
      ++i;
      continue;
    }
    decoder.discarding = false;
    return isFinal(c) ? i + 1 : i;
  }
  return i;
}

Step endString(KeyDecoder& decoder, std::size_t length) {
  decoder.inString = false;
  decoder.stringContinuations = 0;
  return dropStep(length);
}

bool isContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// The continuation bytes that follow a UTF-8 lead byte of the string's contents.
int continuationsAfter(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

// Inside a string sequence: its bytes are dropped up to its end, however many there
// are and however many feeds they take. BEL, CAN, SUB and ST end it and go with it:
// ST as ESC \, as the byte 9C, and as the UTF-8 character C2 9C; a 9C that continues
// a UTF-8 character of the contents (D0 9C is a Cyrillic letter) is contents. Any other
// ESC ends it and is decoded anew.
Step stringStep(KeyDecoder& decoder, std::string_view s, bool flushing) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (decoder.stringContinuations > 0 && isContinuation(c)) {
      if (decoder.stringAfterC2 && c == kSt8) return endString(decoder, i + 1);
      --decoder.stringContinuations;
      decoder.stringAfterC2 = false;
      continue;
    }
    decoder.stringContinuations = 0;
    if (c == kBel || c == kCan || c == kSub || c == kSt8) return endString(decoder, i + 1);
    if (c == kEsc) {
      if (i + 1 < s.size()) return endString(decoder, s[i + 1] == '\\' ? i + 2 : i);
      if (!flushing) return i == 0 ? kNeedMore : dropStep(i);  // ST's backslash may follow
      return endString(decoder, i);
    }
    decoder.stringContinuations = continuationsAfter(c);
    decoder.stringAfterC2 = c == kUtf8C1Lead;
  }
  return dropStep(s.size());
}

void decodePending(KeyDecoder& decoder, bool flushing, std::vector<KeyEvent>& keys) {
  const std::string_view s = decoder.pending;
  std::size_t at = 0;
  while (at < s.size()) {
    if (decoder.discarding) {
      at += skipDiscarded(decoder, s.substr(at));
      continue;
    }
    const Step step = decoder.inString ? stringStep(decoder, s.substr(at), flushing)
                                       : decodeStep(s.substr(at), flushing, decoder.exactKeys);
    if (step.outcome == Outcome::needMore) break;
    if (step.outcome == Outcome::key) keys.push_back(step.key);
    if (step.outcome == Outcome::discard) decoder.discarding = true;
    if (step.outcome == Outcome::string) {
      decoder.inString = true;
      decoder.stringContinuations = 0;
    }
    at += step.length;
  }
  decoder.pending.erase(0, at);
}

}  // namespace

void feedBytes(KeyDecoder& decoder, std::string_view bytes, std::vector<KeyEvent>& keys) {
  decoder.pending.append(bytes);
  decodePending(decoder, false, keys);
}

bool hasPending(const KeyDecoder& decoder) {
  return !decoder.pending.empty() || decoder.discarding;
}

bool inStringSequence(const KeyDecoder& decoder) { return decoder.inString; }

void endStringSequence(KeyDecoder& decoder) {
  if (!decoder.inString || !decoder.pending.empty()) return;
  endString(decoder, 0);
}

void flushPending(KeyDecoder& decoder, std::vector<KeyEvent>& keys) {
  decodePending(decoder, true, keys);
  decoder.pending.clear();
  decoder.discarding = false;
}

std::vector<std::string> conflictingSequences() {
  const std::vector<TableEntry> table = buildTable();
  std::vector<std::string> conflicts;
  for (std::size_t i = 1; i < table.size(); ++i) {
    if (table[i].bytes == table[i - 1].bytes && !(table[i].key == table[i - 1].key)) {
      conflicts.push_back(table[i].bytes);
    }
  }
  return conflicts;
}

}  // namespace model
