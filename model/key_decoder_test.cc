#include "model/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace model {
namespace {

using Keys = std::vector<KeyEvent>;

// Everything the bytes give once the terminal has gone quiet.
Keys decodeWhole(const std::string& bytes) {
  KeyDecoder decoder;
  Keys keys;
  feedBytes(decoder, bytes, keys);
  flushPending(decoder, keys);
  return keys;
}

Keys decodeByteByByte(const std::string& bytes) {
  KeyDecoder decoder;
  Keys keys;
  for (const char b : bytes) feedBytes(decoder, std::string(1, b), keys);
  flushPending(decoder, keys);
  return keys;
}

KeyEvent ch(std::uint8_t code) { return characterKey(code); }
KeyEvent ext(std::uint8_t scanCode) { return extendedKey(scanCode); }
KeyEvent gl(std::uint8_t code) { return glyphKey(code); }

struct Case {
  const char* name;
  std::string bytes;
  Keys keys;
};

// A case prints as its label. The cases keep their index as their name, and ctest's
// test list shows each by what it prints instead: the label, short.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class KeyDecoderTable : public testing::TestWithParam<Case> {};

// The bytes fed at once and one at a time give the same keys.
TEST_P(KeyDecoderTable, WholeOrByteByByte) {
  const Case& c = GetParam();
  SCOPED_TRACE(testing::Message() << c.name << ": " << testing::PrintToString(c.bytes));
  EXPECT_EQ(decodeWhole(c.bytes), c.keys);
  EXPECT_EQ(decodeByteByByte(c.bytes), c.keys);
}

// Scan codes, written as the PC keyboard numbers them.
constexpr std::uint8_t kUp = 0x48, kDown = 0x50, kRight = 0x4D, kLeft = 0x4B;
constexpr std::uint8_t kHome = 0x47, kEnd = 0x4F, kInsert = 0x52, kDelete = 0x53;
constexpr std::uint8_t kPageUp = 0x49, kPageDown = 0x51;
constexpr std::uint8_t kCtrlLeft = 0x73, kCtrlRight = 0x74, kCtrlEnd = 0x75;
constexpr std::uint8_t kCtrlPageDown = 0x76, kCtrlHome = 0x77, kCtrlPageUp = 0x84;

const Case kXterm[] = {
    {"CsiUp", "\x1b[A", {ext(kUp)}},
    {"CsiDown", "\x1b[B", {ext(kDown)}},
    {"CsiRight", "\x1b[C", {ext(kRight)}},
    {"CsiLeft", "\x1b[D", {ext(kLeft)}},
    {"Ss3Up", "\x1bOA", {ext(kUp)}},
    {"Ss3Down", "\x1bOB", {ext(kDown)}},
    {"Ss3Right", "\x1bOC", {ext(kRight)}},
    {"Ss3Left", "\x1bOD", {ext(kLeft)}},
    {"CsiHome", "\x1b[H", {ext(kHome)}},
    {"CsiEnd", "\x1b[F", {ext(kEnd)}},
    {"Ss3Home", "\x1bOH", {ext(kHome)}},
    {"Ss3End", "\x1bOF", {ext(kEnd)}},
    {"Insert", "\x1b[2~", {ext(kInsert)}},
    {"Delete", "\x1b[3~", {ext(kDelete)}},
    {"PageUp", "\x1b[5~", {ext(kPageUp)}},
    {"PageDown", "\x1b[6~", {ext(kPageDown)}},
    {"CtrlLeft", "\x1b[1;5D", {ext(kCtrlLeft)}},
    {"CtrlRight", "\x1b[1;5C", {ext(kCtrlRight)}},
    {"CtrlHome", "\x1b[1;5H", {ext(kCtrlHome)}},
    {"CtrlEnd", "\x1b[1;5F", {ext(kCtrlEnd)}},
    {"CtrlPageUp", "\x1b[5;5~", {ext(kCtrlPageUp)}},
    {"CtrlPageDown", "\x1b[6;5~", {ext(kCtrlPageDown)}},
    {"OldXtermShiftF3", "\x1bO2R", {ext(0x56)}},
    {"OldXtermCtrlF1", "\x1bO5P", {ext(0x5E)}},
    {"ShiftTab", "\x1b[Z", {ext(0x0F)}},
};
INSTANTIATE_TEST_SUITE_P(Xterm, KeyDecoderTable, testing::ValuesIn(kXterm));

const Case kVt220[] = {
    {"Home", "\x1b[1~", {ext(kHome)}},
    {"End", "\x1b[4~", {ext(kEnd)}},
    {"Insert", "\x1b[2~", {ext(kInsert)}},
    {"Delete", "\x1b[3~", {ext(kDelete)}},
    {"F1", "\x1b[11~", {ext(0x3B)}},
    {"F4", "\x1b[14~", {ext(0x3E)}},
    {"ShiftF1", "\x1b[11;2~", {ext(0x54)}},
    {"CtrlF4", "\x1b[14;5~", {ext(0x61)}},
    {"AltF2", "\x1b[12;3~", {ext(0x69)}},
    {"CtrlHome", "\x1b[1;5~", {ext(kCtrlHome)}},
    {"CtrlEnd", "\x1b[4;5~", {ext(kCtrlEnd)}},
};
INSTANTIATE_TEST_SUITE_P(Vt220, KeyDecoderTable, testing::ValuesIn(kVt220));

const Case kRxvt[] = {
    {"Home", "\x1b[7~", {ext(kHome)}},
    {"End", "\x1b[8~", {ext(kEnd)}},
    {"CtrlHome", "\x1b[7^", {ext(kCtrlHome)}},
    {"CtrlEnd", "\x1b[8^", {ext(kCtrlEnd)}},
    {"CtrlLeft", "\x1bOd", {ext(kCtrlLeft)}},
    {"CtrlRight", "\x1bOc", {ext(kCtrlRight)}},
    {"CtrlPageUp", "\x1b[5^", {ext(kCtrlPageUp)}},
    {"CtrlPageDown", "\x1b[6^", {ext(kCtrlPageDown)}},
    {"CtrlF1", "\x1b[11^", {ext(0x5E)}},
    {"ShiftF3", "\x1b[25~", {ext(0x56)}},
    {"ShiftF10", "\x1b[34~", {ext(0x5D)}},
    {"ShiftF11", "\x1b[23$", {ext(0x87)}},
    {"CtrlF12", "\x1b[24^", {ext(0x8A)}},
    {"AltF1", "\x1b\x1bOP", {ext(0x68)}},
    {"AltF1Csi", "\x1b\x1b[11~", {ext(0x68)}},
    {"AltF12", "\x1b\x1b[24~", {ext(0x8C)}},
    {"AltPageUpHasNoScanCode", "\x1b\x1b[5~", {}},
    {"AltUpHasNoScanCode", "\x1b\x1b[A", {}},
    {"CtrlUpHasNoScanCode", "\x1bOa", {}},
    {"ShiftUpHasNoScanCode", "\x1b[a", {}},
};
INSTANTIATE_TEST_SUITE_P(Rxvt, KeyDecoderTable, testing::ValuesIn(kRxvt));

const Case kLinuxConsole[] = {
    {"F1", "\x1b[[A", {ext(0x3B)}},
    {"F2", "\x1b[[B", {ext(0x3C)}},
    {"F3", "\x1b[[C", {ext(0x3D)}},
    {"F4", "\x1b[[D", {ext(0x3E)}},
    {"F5", "\x1b[[E", {ext(0x3F)}},
    {"F6", "\x1b[17~", {ext(0x40)}},
    {"Home", "\x1b[1~", {ext(kHome)}},
    {"End", "\x1b[4~", {ext(kEnd)}},
    {"UnknownBracketForm", "\x1b[[Zk", {ch('k')}},
};
INSTANTIATE_TEST_SUITE_P(LinuxConsole, KeyDecoderTable, testing::ValuesIn(kLinuxConsole));

const Case kBytes[] = {
    {"Letter", "a", {ch('a')}},
    {"Tilde", "~", {ch('~')}},
    {"EnterIsThirteen", "\r", {ch(13)}},
    {"LineFeed", "\n", {ch(10)}},
    {"Tab", "\t", {ch(9)}},
    {"CtrlCIsACharacter", "\x03", {ch(3)}},
    {"CtrlH", "\x08", {ch(8)}},
    {"DelIsBackspace", "\x7f", {ch(8)}},
    {"NulIsCtrl2", std::string(1, '\0'), {ext(0x03)}},
    {"CtrlBackslash", "\x1c", {ch(28)}},
    {"Mixed", "ab\x1b[Acd", {ch('a'), ch('b'), ext(kUp), ch('c'), ch('d')}},
};
INSTANTIATE_TEST_SUITE_P(Bytes, KeyDecoderTable, testing::ValuesIn(kBytes));

const Case kAlt[] = {
    {"AltX", "\x1bx", {ext(0x2D)}},
    {"AltShiftX", "\x1bX", {ext(0x2D)}},
    {"AltQ", "\x1bq", {ext(0x10)}},
    {"AltP", "\x1bp", {ext(0x19)}},
    {"AltA", "\x1b" "a", {ext(0x1E)}},
    {"AltL", "\x1bl", {ext(0x26)}},
    {"AltZ", "\x1bz", {ext(0x2C)}},
    {"AltM", "\x1bm", {ext(0x32)}},
    {"Alt1", "\x1b" "1", {ext(0x78)}},
    {"Alt9", "\x1b" "9", {ext(0x80)}},
    {"Alt0", "\x1b" "0", {ext(0x81)}},
    {"AltMinus", "\x1b-", {ext(0x82)}},
    {"AltEquals", "\x1b=", {ext(0x83)}},
    {"EscThenBlank", "\x1b ", {ch(27), ch(' ')}},
    {"EscThenEnter", "\x1b\r", {ch(27), ch(13)}},
    {"LoneEscAfterQuiet", "\x1b", {ch(27)}},
    {"TwoLoneEsc", "\x1b\x1b", {ch(27), ch(27)}},
    {"EscEscLetter", "\x1b\x1bx", {ch(27), ext(0x2D)}},
    {"AltOAfterQuiet", "\x1bO", {ext(0x18)}},
    {"EscBracketAfterQuiet", "\x1b[", {ch(27), ch('[')}},
    {"UnfinishedSequenceDropped", "\x1b[1;", {}},
};
INSTANTIATE_TEST_SUITE_P(Alt, KeyDecoderTable, testing::ValuesIn(kAlt));

const Case kUtf8[] = {
    {"EAcute", "\xc3\xa9", {gl(0x82)}},
    {"BoxVerticalRight", "\xe2\x94\x9c", {gl(0xC3)}},
    {"EuroHasNoCode", "\xe2\x82\xac", {}},
    {"EmojiHasNoCode", "\xf0\x9f\x98\x80", {}},
    {"SmileyIsCodeOne", "\xe2\x98\xba", {gl(0x01)}},
    {"HouseIs7F", "\xe2\x8c\x82", {gl(0x7F)}},
    {"GreekBetaIsSharpS", "\xce\xb2", {gl(0xE1)}},
    // Glyphs of control codes are glyphs, never the control key of their code.
    {"SectionSignIsAGlyphOf15", "\xc2\xa7", {gl(0x15)}},
    {"PilcrowIsAGlyphOf14", "\xc2\xb6", {gl(0x14)}},
    {"EighthNoteIsAGlyphOf0D", "\xe2\x99\xaa", {gl(0x0D)}},
    {"LeftArrowIsAGlyphOf1B", "\xe2\x86\x90", {gl(0x1B)}},
    {"WhiteCircleIsAGlyphOf09", "\xe2\x97\x8b", {gl(0x09)}},
    {"InverseBulletIsAGlyphOf08", "\xe2\x97\x98", {gl(0x08)}},
    {"HeartIsAGlyphOf03", "\xe2\x99\xa5", {gl(0x03)}},
    {"GlyphAndItsKeyDiffer", "\xe2\x99\xa5\x03", {gl(0x03), ch(0x03)}},
    {"StrayContinuationDropped", "\x80z", {ch('z')}},
    {"BadContinuationDecodedAnew", "\xc3" "A", {ch('A')}},
    {"OverlongSlashDropped", "\xc0\xaf", {}},
    {"SurrogateDropped", "\xed\xa0\x80", {}},
    {"TruncatedDroppedAfterQuiet", "\xe2\x94", {}},
    {"EscInsideCharacter", "\xc3\x1bx", {ext(0x2D)}},
};
INSTANTIATE_TEST_SUITE_P(Utf8, KeyDecoderTable, testing::ValuesIn(kUtf8));

// Each is followed by k: the sequence goes whole and nothing of it leaks as a key.
const Case kDropped[] = {
    {"UnknownTilde", "\x1b[99~k", {ch('k')}},
    {"MetaModifier", "\x1b[1;9Ak", {ch('k')}},
    {"ShiftUp", "\x1b[1;2Ak", {ch('k')}},
    {"CtrlUp", "\x1b[1;5Ak", {ch('k')}},
    {"CtrlDelete", "\x1b[3;5~k", {ch('k')}},
    {"AltInsert", "\x1b[2;3~k", {ch('k')}},
    {"ShiftTabWithCtrl", "\x1b[1;5Zk", {ch('k')}},
    {"ModifyOtherKeys", "\x1b[27;5;13~k", {ch('k')}},
    {"DeviceAttributesReply", "\x1b[?1;2ck", {ch('k')}},
    {"BracketedPasteStart", "\x1b[200~k", {ch('k')}},
    {"UnknownSs3", "\x1bOzk", {ch('k')}},
    {"Intermediate", "\x1b[1 qk", {ch('k')}},
    {"Overlong", "\x1b[" + std::string(40, '1') + "~k", {ch('k')}},
    {"OverlongAlt", "\x1b\x1b[" + std::string(40, ';') + "Ak", {ch('k')}},
    {"BrokenByControl", "\x1b[12\rk", {ch(13), ch('k')}},
    {"BrokenByEscape", "\x1b[12\x1b[Bk", {ext(kDown), ch('k')}},
};
INSTANTIATE_TEST_SUITE_P(Dropped, KeyDecoderTable, testing::ValuesIn(kDropped));

// Reports that a terminal sends unasked or as answers: consumed whole, so that nothing
// of them is typed; each is followed by k.
const Case kReports[] = {
    {"X10Mouse", "4\x1b[M !!2k", {ch('4'), ch('2'), ch('k')}},
    {"X10MouseRawHighBytes", "\x1b[M\xe0\xff\x9ck", {ch('k')}},
    {"X10MouseLooksLikeKeys", "\x1b[Mq\x1b[k", {ch('k')}},
    {"SgrMousePress", "\x1b[<0;10;5Mk", {ch('k')}},
    {"SgrMouseRelease", "\x1b[<0;10;5mk", {ch('k')}},
    {"UrxvtMouse", "\x1b[32;10;5Mk", {ch('k')}},
    {"PrivateModeReport", "\x1b[?1036;1$yk", {ch('k')}},
    {"AnsiModeReport", "\x1b[4;2$yk", {ch('k')}},
    {"CursorPositionReport", "\x1b[12;40Rk", {ch('k')}},
    {"ExtendedCursorPositionReport", "\x1b[?12;40;1Rk", {ch('k')}},
    {"FocusIn", "\x1b[Ik", {ch('k')}},
    {"RxvtShiftFormStillEndsAtDollar", "\x1b[23$k", {ext(0x87), ch('k')}},
};
INSTANTIATE_TEST_SUITE_P(Reports, KeyDecoderTable, testing::ValuesIn(kReports));

// The 8-bit CSI and SS3, raw and in UTF-8, are their 7-bit forms.
const Case kEightBit[] = {
    {"CsiUp", "\x9b" "A", {ext(kUp)}},
    {"Utf8CsiUp", "\xc2\x9b" "A", {ext(kUp)}},
    {"CsiSgrDropped", "\x9b" "31mk", {ch('k')}},
    {"Utf8CsiSgrDropped", "\xc2\x9b" "31mk", {ch('k')}},
    {"CsiCtrlPageUp", "\x9b" "5;5~", {ext(kCtrlPageUp)}},
    {"Ss3F1", "\x8f" "P", {ext(0x3B)}},
    {"Utf8Ss3F1", "\xc2\x8f" "P", {ext(0x3B)}},
    {"Ss3KeypadEnter", "\x8f" "M", {ch(13)}},
    {"CsiMouse", "\x9b" "M !!k", {ch('k')}},
    {"Utf8CsiModeReport", "\xc2\x9b?1036;1$yk", {ch('k')}},
    {"LoneStDropped", "\x9ck", {ch('k')}},
    {"LoneUtf8StDropped", "\xc2\x9ck", {ch('k')}},
    {"CsiBrokenByAKey", "\x9b" "1\rk", {ch(13), ch('k')}},
    {"LatinLettersAreNoControls", "\xc2\xa7\xc3\x9c", {gl(0x15), gl(0x9A)}},
};
INSTANTIATE_TEST_SUITE_P(EightBit, KeyDecoderTable, testing::ValuesIn(kEightBit));

// An 8-bit introducer alone is no key.
const Case kEightBitAlone[] = {
    {"Csi", "\x9b", {}},
    {"Utf8Csi", "\xc2\x9b", {}},
    {"Ss3", "\x8f", {}},
    {"Utf8Lead", "\xc2", {}},
};
INSTANTIATE_TEST_SUITE_P(EightBitAlone, KeyDecoderTable, testing::ValuesIn(kEightBitAlone));

// st outside keypad-transmit mode. Its forms of these keys with Shift or Ctrl have no
// scan code: each is followed by k, which shows that it went whole.
const Case kSt[] = {
    {"Insert", "\x1b[4h", {ext(kInsert)}},
    {"Delete", "\x1b[P", {ext(kDelete)}},
    {"CtrlEnd", "\x1b[J", {ext(kCtrlEnd)}},
    {"HomeAsXterm", "\x1b[H", {ext(kHome)}},
    {"EndAsVt220", "\x1b[4~", {ext(kEnd)}},
    {"ShiftInsertDropped", "\x1b[4lk", {ch('k')}},
    {"CtrlInsertDropped", "\x1b[Lk", {ch('k')}},
    {"ShiftDeleteDropped", "\x1b[2Kk", {ch('k')}},
    {"ShiftEndDropped", "\x1b[Kk", {ch('k')}},
    {"ShiftHomeDropped", "\x1b[2Jk", {ch('k')}},
    {"KeypadBeginDropped", "\x1b[Ek", {ch('k')}},
    {"AltInsertHasNoScanCode", "\x1b\x1b[4hk", {ch('k')}},
};
INSTANTIATE_TEST_SUITE_P(St, KeyDecoderTable, testing::ValuesIn(kSt));

// The keypad in keypad-transmit mode: the character keys that the PC keypad gives.
const Case kKeypad[] = {
    {"Enter", "\x1bOM", {ch(13)}},
    {"Digits", "\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy",
     {ch('0'), ch('1'), ch('2'), ch('3'), ch('4'), ch('5'), ch('6'), ch('7'), ch('8'), ch('9')}},
    {"Multiply", "\x1bOj", {ch('*')}},
    {"Add", "\x1bOk", {ch('+')}},
    {"Separator", "\x1bOl", {ch(',')}},
    {"Subtract", "\x1bOm", {ch('-')}},
    {"Decimal", "\x1bOn", {ch('.')}},
    {"Divide", "\x1bOo", {ch('/')}},
    {"Equals", "\x1bOX", {ch('=')}},
    {"ANumber", "\x1bOm\x1bOq\x1bOn\x1bOu\x1bOM", {ch('-'), ch('1'), ch('.'), ch('5'), ch(13)}},
    {"AltDigitHasNoKey", "\x1b\x1bOqk", {ch('k')}},
    {"ModifiedDigitHasNoKey", "\x1bO5qk", {ch('k')}},
    {"AltEnterHasNoKey", "\x1b\x1bOMk", {ch('k')}},
};
INSTANTIATE_TEST_SUITE_P(Keypad, KeyDecoderTable, testing::ValuesIn(kKeypad));

// String sequences go whole, with what they hold, up to their end; each is followed by
// k. DCS and SOS count too when a byte follows their introducer at once.
const Case kStrings[] = {
    {"OscEndedByBel", "\x1b]0;PWNED\x07k", {ch('k')}},
    {"OscEndedBySt", "\x1b]0;PWNED\x1b\\k", {ch('k')}},
    {"OscEmpty", "\x1b]\x07k", {ch('k')}},
    {"OscWithUtf8", "\x1b]2;caf\xc3\xa9 \xe2\x82\xac\x07k", {ch('k')}},
    {"OscWithControls", "\x1b]2;a\rb\tc\x03\x7f\x07k", {ch('k')}},
    {"OscClipboard", "\x1b]52;c;MTIzDQo=\x07k", {ch('k')}},
    {"Apc", "\x1b_Gf=24,s=1;AAAA\x1b\\k", {ch('k')}},
    {"Pm", "\x1b^privacy\x07k", {ch('k')}},
    {"CancelledByCan", "\x1b]0;x\x18k", {ch('k')}},
    {"CancelledBySub", "\x1b]0;x\x1ak", {ch('k')}},
    {"EndedByASequence", "\x1b]0;x\x1b[Ak", {ext(kUp), ch('k')}},
    {"EndedByAnAltKey", "\x1b]0;x\x1bxk", {ext(0x2D), ch('k')}},
    {"TwoInARow", "\x1b]0;a\x07\x1b]1;b\x1b\\k", {ch('k')}},
    {"AfterEscEsc", "\x1b\x1b]0;x\x07k", {ch(27), ch('k')}},
    {"OpenerInsideStartsAnother", "\x1b]0;\x1b]1;\x07k", {ch('k')}},
    {"Dcs", "\x1bPq#0;2;0;0;0#0~~@@vv\x1b\\k", {ch('k')}},
    {"DcsRequest", "\x1bP$qm\x1b\\k", {ch('k')}},
    {"Sos", "\x1bXhi\x07k", {ch('k')}},
    {"EightBitOsc", "\x9d" "0;x\x07k", {ch('k')}},
    {"EightBitOscInUtf8", "\xc2\x9d" "0;x\x07k", {ch('k')}},
    {"ColourReport", "\x1b]11;rgb:0000/0000/0000\x1b\\k", {ch('k')}},
    {"CyrillicEmInsideIsContents", "\x1b]2;\xd0\x9c\x07k", {ch('k')}},
    {"TitleWithUtf8EndedByUtf8St", "\x1b]2;\xd0\x9c\xc2\x9ck", {ch('k')}},
    {"OtherOpenerInsideIsContents", "\x1b]0;\x9b" "31m\x07k", {ch('k')}},
};
INSTANTIATE_TEST_SUITE_P(Strings, KeyDecoderTable, testing::ValuesIn(kStrings));

// A string introducer that nothing follows within the quiet time is what was typed.
const Case kIntroducersAlone[] = {
    {"AltBracketHasNoScanCode", "\x1b]", {}},
    {"AltUnderscoreHasNoCode", "\x1b_", {}},
    {"AltCaretHasNoScanCode", "\x1b^", {}},
    {"AfterAKey", "1\x1b]", {ch('1')}},
    {"DcsIsAltP", "\x1bP", {ext(0x19)}},
    {"SosIsAltX", "\x1bX", {ext(0x2D)}},
    {"DcsIntroducerThenEnter", "\x1bP\r", {ext(0x19), ch(13)}},
};
INSTANTIATE_TEST_SUITE_P(IntroducersAlone, KeyDecoderTable, testing::ValuesIn(kIntroducersAlone));

// The kitty keyboard protocol's reports (CSI code ; modifiers u): the keys the PC
// keyboard gives for the same presses.
const Case kKittyReports[] = {
    {"KittyEscIsEscAtOnce", "\x1b[27u", {ch(27)}},
    {"KittyEscThenDigit", "\x1b[27u1", {ch(27), ch('1')}},
    {"KittyAltDigit", "\x1b[49;3u", {ext(0x78)}},
    {"KittyAltLetter", "\x1b[97;3u", {ext(0x1E)}},
    {"KittyAltShiftLetterIsAltLetter", "\x1b[97;4u", {ext(0x1E)}},
    {"KittyAltMinusAndEquals", "\x1b[45;3u\x1b[61;3u", {ext(0x82), ext(0x83)}},
    {"KittyAltWithoutPcKey", "\x1b[91;3u", {}},
    {"KittyCtrlC", "\x1b[99;5u", {ch(3)}},
    {"KittyCtrlShiftLetter", "\x1b[97;6u", {ch(1)}},
    {"KittyCtrlBracketsAndTheRest", "\x1b[91;5u\x1b[92;5u\x1b[93;5u\x1b[54;5u\x1b[45;5u",
     {ch(27), ch(28), ch(29), ch(30), ch(31)}},
    {"KittyCtrl2", "\x1b[50;5u", {ext(0x03)}},
    {"KittyCtrlDigitWithoutPcKey", "\x1b[49;5u", {}},
    {"KittyCtrlAltIsNoPcKey", "\x1b[97;7u", {}},
    {"KittySuperIsNoPcKey", "\x1b[97;9u", {}},
    {"KittyLockBitsIgnored", "\x1b[97;67u\x1b[99;133u", {ext(0x1E), ch(3)}},
    {"KittyReleaseDropped", "\x1b[97;3:3u", {}},
    {"KittyRepeatIsAPress", "\x1b[97;3:2u", {ext(0x1E)}},
    {"KittyAlternatesIgnored", "\x1b[97:65;3u", {ext(0x1E)}},
    {"KittyEnterTabBackspace", "\x1b[13u\x1b[9u\x1b[127u", {ch(13), ch(9), ch(8)}},
    {"KittyCtrlEnterAndCtrlBackspace", "\x1b[13;5u\x1b[127;5u", {ch(10), ch(127)}},
    {"KittyShiftTab", "\x1b[9;2u", {ext(0x0F)}},
    {"KittyKeypadDigits", "\x1b[57399u\x1b[57400u\x1b[57408u", {ch('0'), ch('1'), ch('9')}},
    {"KittyKeypadSigns", "\x1b[57409u\x1b[57410u\x1b[57411u\x1b[57412u\x1b[57413u",
     {ch('.'), ch('/'), ch('*'), ch('-'), ch('+')}},
    {"KittyKeypadEnterEndsALine", "\x1b[57414u", {ch(13)}},
    {"KittyKeypadEqualAndSeparator", "\x1b[57415u\x1b[57416u", {ch('='), ch(',')}},
    {"KittyKeypadEditingKeys",
     "\x1b[57417u\x1b[57418u\x1b[57419u\x1b[57420u\x1b[57421u\x1b[57422u\x1b[57423u"
     "\x1b[57424u\x1b[57425u\x1b[57426u",
     {ext(kLeft), ext(kRight), ext(kUp), ext(kDown), ext(kPageUp), ext(kPageDown), ext(kHome),
      ext(kEnd), ext(kInsert), ext(kDelete)}},
    {"KittyKeypadCtrlHome", "\x1b[57423;5u", {ext(0x77)}},
    {"KittyKeypadBeginIsNoPcKey", "\x1b[57427u", {}},
    {"KittyKeypadDigitWithAltIsNoPcKey", "\x1b[57400;3u", {}},
    {"KittyUnknownFunctionalKey", "\x1b[57376u", {}},  // F13
    {"KittyNoCodeOrNoNumber", "\x1b[u\x1b[0u\x1b[?1u\x1b[99999999u", {}},
    {"KittyAfterEscIsAlt", "\x1b\x1b[97u", {ext(0x1E)}},
    {"KittyCtrlAfterEscIsNoPcKey", "\x1b\x1b[97;5u", {}},
};
INSTANTIATE_TEST_SUITE_P(KittyReports, KeyDecoderTable, testing::ValuesIn(kKittyReports));

// While the terminal speaks the protocol: its legacy forms, the lock keys' bits in their
// modifiers left out, and CSI P, Q and S as F1, F2 and F4; elsewhere CSI P is st's Delete.
TEST(KeyDecoderExactKeys, TheProtocolsLegacyFormsOnlyWhereItIsSpoken) {
  struct ExactCase {
    const char* bytes;
    Keys exact;
    Keys legacy;
  };
  const ExactCase cases[] = {
      {"\x1b[P", {ext(0x3B)}, {ext(kDelete)}},
      {"\x1b[Q", {ext(0x3C)}, {}},
      {"\x1b[S", {ext(0x3E)}, {}},
      {"\x1b[13~", {ext(0x3D)}, {ext(0x3D)}},
      {"\x1b[1;3P", {ext(0x68)}, {ext(0x68)}},
      {"\x1b[1;129A", {ext(kUp)}, {}},
      {"\x1b[1;133D", {ext(kCtrlLeft)}, {}},
      {"\x1b[1;65P", {ext(0x3B)}, {}},
      {"\x1b[5;129~", {ext(kPageUp)}, {}},
      {"\x1b[1;5H", {ext(0x77)}, {ext(0x77)}},
      {"\x1b[1;1:3A", {}, {}},
  };
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    KeyDecoder decoder;
    decoder.exactKeys = true;
    Keys keys;
    feedBytes(decoder, c.bytes, keys);
    flushPending(decoder, keys);
    EXPECT_EQ(keys, c.exact);
    EXPECT_EQ(decodeWhole(c.bytes), c.legacy);
  }
}

// F1 to F12 with each modifier, in xterm's forms and the rxvt ones. The expected codes
// come from the PC keyboard's ranges, not from a list.
TEST(KeyDecoderFunctionKeys, EveryFunctionKeyWithEveryModifier) {
  const std::string xtermF1toF4 = "PQRS";
  const int tildeNumber[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(testing::Message() << "F" << i + 1);
    const bool f11orF12 = i >= 10;
    const auto plain = static_cast<std::uint8_t>(f11orF12 ? 0x85 + (i - 10) : 0x3B + i);
    const auto shifted = static_cast<std::uint8_t>(f11orF12 ? 0x87 + (i - 10) : 0x54 + i);
    const auto ctrled = static_cast<std::uint8_t>(f11orF12 ? 0x89 + (i - 10) : 0x5E + i);
    const auto alted = static_cast<std::uint8_t>(f11orF12 ? 0x8B + (i - 10) : 0x68 + i);
    const std::string n = std::to_string(tildeNumber[i]);
    EXPECT_EQ(decodeWhole("\x1b[" + n + "~"), Keys{ext(plain)});
    EXPECT_EQ(decodeWhole("\x1b[" + n + ";2~"), Keys{ext(shifted)});
    EXPECT_EQ(decodeWhole("\x1b[" + n + ";5~"), Keys{ext(ctrled)});
    EXPECT_EQ(decodeWhole("\x1b[" + n + ";3~"), Keys{ext(alted)});
    EXPECT_EQ(decodeWhole("\x1b[" + n + "^"), Keys{ext(ctrled)});
    EXPECT_EQ(decodeWhole("\x1b\x1b[" + n + "~"), Keys{ext(alted)});
    // mlterm with Alt sending ESC: ESC before the Alt form is that Alt key too.
    EXPECT_EQ(decodeWhole("\x1b\x1b[" + n + ";3~"), Keys{ext(alted)});
    EXPECT_EQ(decodeWhole("\x1b\x1b[" + n + ";5~"), Keys{}) << "Ctrl-Alt: no PC key";
    if (i < 4) {
      const char final = xtermF1toF4[static_cast<std::size_t>(i)];
      EXPECT_EQ(decodeWhole(std::string("\x1bO") + final), Keys{ext(plain)});
      EXPECT_EQ(decodeWhole(std::string("\x1b\x1bO") + final), Keys{ext(alted)});
      EXPECT_EQ(decodeWhole(std::string("\x1b\x1b[1;3") + final), Keys{ext(alted)});
      EXPECT_EQ(decodeWhole(std::string("\x1b[1;2") + final), Keys{ext(shifted)});
      EXPECT_EQ(decodeWhole(std::string("\x1b[1;5") + final), Keys{ext(ctrled)});
      EXPECT_EQ(decodeWhole(std::string("\x1b[1;3") + final), Keys{ext(alted)});
    }
  }
}

// Every case at once, cut at every place: the keys are those of the cases in order.
TEST(KeyDecoderSplit, AnyCutOfAllCasesGivesTheSameKeys) {
  std::string all;
  Keys expected;
  auto add = [&](std::span<const Case> table, const std::string& separator) {
    for (const Case& c : table) {
      all += c.bytes + separator;
      expected.insert(expected.end(), c.keys.begin(), c.keys.end());
      if (!separator.empty()) expected.push_back(ch(13));
    }
  };
  add(kXterm, "");
  add(kVt220, "");
  add(kRxvt, "");
  add(kLinuxConsole, "");
  add(kBytes, "");
  add(kDropped, "");
  add(kSt, "");
  add(kKeypad, "");
  add(kStrings, "");
  add(kReports, "");
  add(kEightBit, "");
  // Some of these need the quiet time or the next byte to end them; a carriage return
  // ends each as the quiet time would and cannot be taken for an Alt key.
  add(kAlt, "\r");
  add(kUtf8, "\r");
  ASSERT_EQ(decodeWhole(all), expected);
  for (std::size_t cut = 0; cut <= all.size(); ++cut) {
    KeyDecoder decoder;
    Keys keys;
    feedBytes(decoder, std::string_view(all).substr(0, cut), keys);
    feedBytes(decoder, std::string_view(all).substr(cut), keys);
    flushPending(decoder, keys);
    ASSERT_EQ(keys, expected) << "cut at " << cut;
  }
}

TEST(KeyDecoderPending, LoneEscWaitsForTheQuietTime) {
  KeyDecoder decoder;
  Keys keys;
  feedBytes(decoder, "\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(hasPending(decoder));
  flushPending(decoder, keys);
  EXPECT_EQ(keys, Keys{ch(27)});
  EXPECT_FALSE(hasPending(decoder));
}

TEST(KeyDecoderPending, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder;
  Keys keys;
  feedBytes(decoder, "x\x1b[1", keys);
  EXPECT_EQ(keys, Keys{ch('x')});
  EXPECT_TRUE(hasPending(decoder));
  feedBytes(decoder, ";5", keys);
  feedBytes(decoder, "D", keys);
  EXPECT_EQ(keys, (Keys{ch('x'), ext(kCtrlLeft)}));
  EXPECT_FALSE(hasPending(decoder));
}

TEST(KeyDecoderPending, OverlongSequenceIsSkippedToItsEndWithoutGrowing) {
  KeyDecoder decoder;
  Keys keys;
  feedBytes(decoder, "\x1b[", keys);
  for (int i = 0; i < 10000; ++i) feedBytes(decoder, "1;", keys);
  EXPECT_LT(decoder.pending.size(), 64u);
  EXPECT_TRUE(hasPending(decoder));
  feedBytes(decoder, "~a", keys);
  EXPECT_EQ(keys, Keys{ch('a')});
  EXPECT_FALSE(hasPending(decoder));
}

TEST(KeyDecoderPending, FlushEndsAnOverlongSequence) {
  KeyDecoder decoder;
  Keys keys;
  feedBytes(decoder, "\x1b[" + std::string(50, '2'), keys);
  flushPending(decoder, keys);
  EXPECT_FALSE(hasPending(decoder));
  feedBytes(decoder, "2", keys);
  EXPECT_EQ(keys, Keys{ch('2')});
}

// ESC P waits for the quiet time: then it is Alt-P, and a key typed after it is that key.
TEST(KeyDecoderPending, AltPIsAltPOnceTheQuietTimePasses) {
  KeyDecoder decoder;
  Keys keys;
  feedBytes(decoder, "\x1bP", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(hasPending(decoder));
  flushPending(decoder, keys);
  feedBytes(decoder, "1", keys);
  EXPECT_EQ(keys, (Keys{ext(0x19), ch('1')}));
}

// A pasted string that the quiet time cuts, even twice, is dropped to its end: what
// follows a quiet time inside it is never typed, and nothing waits meanwhile.
TEST(KeyDecoderStrings, StringCutByQuietTimesIsDroppedToItsEnd) {
  KeyDecoder decoder;
  Keys keys;
  feedBytes(decoder, "1\x1b]0;PW", keys);
  flushPending(decoder, keys);
  EXPECT_FALSE(hasPending(decoder));
  feedBytes(decoder, "NED", keys);
  flushPending(decoder, keys);
  feedBytes(decoder, "!\x1b", keys);
  EXPECT_TRUE(hasPending(decoder)) << "the ESC may begin ST";
  feedBytes(decoder, "\\2", keys);
  EXPECT_EQ(keys, (Keys{ch('1'), ch('2')}));
  EXPECT_FALSE(hasPending(decoder));
}

// The Esc key ends a string that a typed ESC ] began, and is the Esc key.
TEST(KeyDecoderStrings, EscKeyEndsAString) {
  KeyDecoder decoder;
  Keys keys;
  feedBytes(decoder, "\x1b]12", keys);
  flushPending(decoder, keys);
  feedBytes(decoder, "\r", keys);
  EXPECT_TRUE(keys.empty());
  feedBytes(decoder, "\x1b", keys);
  flushPending(decoder, keys);
  feedBytes(decoder, "3\r", keys);
  EXPECT_EQ(keys, (Keys{ch(27), ch('3'), ch(13)}));
}

// Every string type, in each introducer's encoding, ends at each of its terminators;
// the key after it is typed.
TEST(KeyDecoderStrings, EveryStringEndsAtEachTerminatorInEveryEncoding) {
  const char kinds[] = {']', 'P', 'X', '_', '^'};
  const unsigned char eightBit[] = {0x9D, 0x90, 0x98, 0x9F, 0x9E};
  const std::string terminators[] = {"\x07", "\x1b\\", "\x9c", "\xc2\x9c", "\x18", "\x1a"};
  for (std::size_t k = 0; k < std::size(kinds); ++k) {
    const std::string introducers[] = {std::string{'\x1b', kinds[k]},
                                       std::string(1, static_cast<char>(eightBit[k])),
                                       std::string{'\xc2', static_cast<char>(eightBit[k])}};
    for (const std::string& introducer : introducers) {
      for (const std::string& terminator : terminators) {
        std::string bytes = introducer;
        bytes.append("1;42\r\x03q").append(terminator).append("k");
        SCOPED_TRACE(testing::PrintToString(bytes));
        EXPECT_EQ(decodeWhole(bytes), Keys{ch('k')});
        EXPECT_EQ(decodeByteByByte(bytes), Keys{ch('k')});
      }
    }
  }
}

// A string that nothing ends takes every byte, however many, and keeps none (the
// clipboard answer of 6,008 bytes, a run of 5,000 digits); the silence after it ends it,
// and what follows is typed.
TEST(KeyDecoderStrings, UnendedStringEndsAtTheSilenceWhateverItsLength) {
  for (const std::size_t length : {std::size_t{1}, std::size_t{4096}, std::size_t{5000}, std::size_t{6008}}) {
    SCOPED_TRACE(length);
    KeyDecoder decoder;
    Keys keys;
    feedBytes(decoder, "\x1b]52;c;", keys);
    for (std::size_t i = 0; i < length; ++i) {
      feedBytes(decoder, i % 3 == 0 ? "i" : "7", keys);
      ASSERT_LT(decoder.pending.size(), 2u);
    }
    flushPending(decoder, keys);
    feedBytes(decoder, "42", keys);
    EXPECT_TRUE(keys.empty()) << "the quiet time of ESC does not end a string";
    EXPECT_TRUE(inStringSequence(decoder));
    endStringSequence(decoder);
    EXPECT_FALSE(inStringSequence(decoder));
    feedBytes(decoder, "42\r", keys);
    EXPECT_EQ(keys, (Keys{ch('4'), ch('2'), ch(13)}));
  }
}

TEST(KeyDecoderStrings, StringsPastTheOldCapAreDroppedWhole) {
  const std::string content(5000, '7');
  EXPECT_EQ(decodeWhole("\x1b]" + content + "\x07" "42\r"), (Keys{ch('4'), ch('2'), ch(13)}));
  EXPECT_EQ(decodeWhole("\x1b_" + content + "\x1b\\k"), Keys{ch('k')});
  EXPECT_EQ(decodeWhole("\x1b^" + content + "xk"), Keys{});
}

// st's Ctrl-Delete outside keypad-transmit mode is CSI M alone, the start of an X10
// mouse report: after the quiet time it is dropped, and the next key is typed.
TEST(KeyDecoderPending, CsiMAloneIsDroppedAfterTheQuietTime) {
  KeyDecoder decoder;
  Keys keys;
  feedBytes(decoder, "\x1b[M", keys);
  EXPECT_TRUE(hasPending(decoder));
  flushPending(decoder, keys);
  feedBytes(decoder, "k", keys);
  EXPECT_EQ(keys, Keys{ch('k')});
}

// Alt-P typed and a digit 20 ms later, sooner than the quiet time: the two cannot be told
// from the start of a DCS string, so the digit goes with it; the silence ends the
// string, and the keys after it are typed.
TEST(KeyDecoderStrings, AltPThenADigitQuicklyLosesOnlyTheDigit) {
  KeyDecoder decoder;
  Keys keys;
  feedBytes(decoder, "\x1bP", keys);
  feedBytes(decoder, "4", keys);
  EXPECT_TRUE(inStringSequence(decoder));
  endStringSequence(decoder);
  feedBytes(decoder, "2\r", keys);
  EXPECT_EQ(keys, (Keys{ch('2'), ch(13)}));
}

// Several terminals send some sequences alike (CSI 1;5A comes from both cursor forms);
// wherever two rows of the tables meet, they give the same key.
TEST(KeyDecoderTables, NoSequenceMeansTwoKeys) {
  EXPECT_EQ(conflictingSequences(), std::vector<std::string>{});
}

}  // namespace
}  // namespace model
