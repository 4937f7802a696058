#include "framefile/file_name.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>


namespace framefile {
namespace {

struct NameCase {
  const char* name;  // what the case shows, as the test's name
  std::string typed;
  std::string currentDirectory;
  int errorNumber;  // 0: resolves to `base` and `components`
  std::string base;
  std::vector<std::string> components;
};

// The case as a failure message shows it, control bytes escaped.
std::ostream& operator<<(std::ostream& out, const NameCase& c) {
  return out << ::testing::PrintToString(c.typed) << " in "
             << ::testing::PrintToString(c.currentDirectory);
}
// Where gtest prints the parameter (the list of tests): its name only.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

// One field of each of the name's components, in order.
std::vector<std::string> each(const ResolvedName& resolved, std::string NameComponent::*field) {
  std::vector<std::string> values;
  values.reserve(resolved.components.size());
  for (const NameComponent& component : resolved.components) values.push_back(component.*field);
  return values;
}

// Nine components of twelve characters ("abcdefgh.ijk") after "C:": 2 + 9 * 13 = 119.
std::string nineLongComponents() {
  std::string name;
  for (int i = 0; i < 9; ++i) name += "\\abcdefgh.ijk";
  return name;
}

std::vector<std::string> nineLongShortForms() { return std::vector<std::string>(9, "abcdefgh.ijk"); }

std::vector<std::string> plus(std::vector<std::string> parts, const std::string& last) {
  parts.push_back(last);
  return parts;
}

const std::string kHome = "/home/user";

const std::vector<NameCase> kNameCases = {
    // Empty name.
    {"EmptyName", "", kHome, 52, "", {}},
    {"EmptyNameWithoutCurrentDirectory", "", "", 52, "", {}},
    // Device prefixes: any case, with or without more after the colon, no other check.
    {"DeviceScrn", "SCRN:", kHome, 68, "", {}},
    {"DeviceScrnInLowerCase", "scrn:", kHome, 68, "", {}},
    {"DeviceScrnInMixedCaseBeforeAName", "ScRn:data.frm", kHome, 68, "", {}},
    {"DeviceScrnBeforeForbiddenCharacters", "SCRN:bad+name|*", kHome, 68, "", {}},
    {"DeviceKybd", "KYBD:", kHome, 68, "", {}},
    {"DeviceConsInLowerCase", "cons:", kHome, 68, "", {}},
    {"DeviceCom1", "COM1:", kHome, 68, "", {}},
    {"DeviceCom2BeforeAName", "com2:x", kHome, 68, "", {}},
    {"DeviceLpt1", "LPT1:", kHome, 68, "", {}},
    {"DeviceLpt2InLowerCase", "lpt2:", kHome, 68, "", {}},
    {"DeviceLpt3", "LPT3:", kHome, 68, "", {}},
    {"DevicePipeWithoutCurrentDirectory", "pipe:", "", 68, "", {}},
    // Not device prefixes: no colon, another device, the colon elsewhere.
    {"Lpt1WithoutColonIsAName", "LPT1", kHome, 0, kHome, {"LPT1"}},
    {"ScrnWithoutColonIsAName", "SCRN", kHome, 0, kHome, {"SCRN"}},
    {"Com3IsNoDevice", "COM3:", kHome, 64, "", {}},
    {"ScrIsNoDevice", "SCR:", kHome, 64, "", {}},
    {"ScrnxIsNoDevice", "SCRNX:", kHome, 64, "", {}},
    // Drives: C in either case; any other drive is unavailable.
    {"DriveCRootedByBackslash", "C:\\data.frm", kHome, 0, "/", {"data.frm"}},
    {"DriveCInLowerCaseRootedBySlash", "c:/data.frm", kHome, 0, "/", {"data.frm"}},
    {"DriveCWithoutSeparatorIsTheCurrentDirectory", "c:data.frm", kHome, 0, kHome, {"data.frm"}},
    {"DriveDIsUnavailable", "D:data.frm", kHome, 68, "", {}},
    {"DriveAIsUnavailable", "a:\\x", kHome, 68, "", {}},
    {"DigitDriveIsUnavailable", "1:x", kHome, 68, "", {}},
    {"DriveDIsUnavailableBeforeAnyOtherCheck", "d:bad+name", kHome, 68, "", {}},
    // Completion with the current directory, which is used as given.
    {"RelativeNameInTheCurrentDirectory", "data.frm", kHome, 0, kHome, {"data.frm"}},
    {"CurrentDirectoryUsedAsGiven", "data.frm", "/odd+dir/Very Long Directory Name.With.Dots", 0,
     "/odd+dir/Very Long Directory Name.With.Dots", {"data.frm"}},
    {"CurrentDirectoryIsTheRoot", "data.frm", "/", 0, "/", {"data.frm"}},
    {"RelativeNameWithoutCurrentDirectory", "data.frm", "", 68, "", {}},
    {"DriveCRelativeWithoutCurrentDirectory", "c:data.frm", "", 68, "", {}},
    {"RootedNameWithoutCurrentDirectory", "\\data.frm", "", 0, "/", {"data.frm"}},
    {"DriveCRootedWithoutCurrentDirectory", "C:/data.frm", "", 0, "/", {"data.frm"}},
    // Separators, "." and "..".
    {"BothSeparatorsSplitComponents", "a\\b/c", kHome, 0, kHome, {"a", "b", "c"}},
    {"RootedBySlash", "/a/b", kHome, 0, "/", {"a", "b"}},
    {"DotComponentIsSkipped", ".\\data.frm", kHome, 0, kHome, {"data.frm"}},
    {"RepeatedDotComponentsAreSkipped", "a\\.\\.\\b", kHome, 0, kHome, {"a", "b"}},
    {"DotDotClimbsOutOfATypedComponent", "sub\\..\\data.frm", kHome, 0, kHome, {"data.frm"}},
    {"DotDotTwiceClimbsOutOfTwo", "a\\b\\..\\..\\c", kHome, 0, kHome, {"c"}},
    {"DotDotClimbsIntoTheCurrentDirectory", "..\\data.frm", kHome, 0, "/home", {"data.frm"}},
    {"DotDotTwiceClimbsToTheRoot", "../../data.frm", kHome, 0, "/", {"data.frm"}},
    {"DotDotAboveTheRoot", "../../../data.frm", kHome, 64, "", {}},
    {"DotDotAtTheRoot", "..", "/", 64, "", {}},
    {"RootedDotDot", "\\..", kHome, 64, "", {}},
    {"DriveCRootedClimbAboveTheRoot", "C:\\a\\..\\..\\x", kHome, 64, "", {}},
    // Names that leave no typed component name the directory itself.
    {"DotAloneIsTheCurrentDirectory", ".", kHome, 0, kHome, {}},
    {"DriveCAloneIsTheCurrentDirectory", "c:", kHome, 0, kHome, {}},
    {"BackslashAloneIsTheRoot", "\\", kHome, 0, "/", {}},
    {"DriveCSlashIsTheRoot", "C:/", kHome, 0, "/", {}},
    {"DotDotAloneIsTheParentDirectory", "..", kHome, 0, "/home", {}},
    // Empty components.
    {"EmptyComponentBetweenSeparators", "a\\\\b", kHome, 64, "", {}},
    {"TrailingSeparator", "sub\\", kHome, 64, "", {}},
    {"ServerAndShare", "\\\\server\\share", kHome, 64, "", {}},
    // Forbidden characters anywhere after the drive, in any component.
    {"ForbiddenDoubleQuote", "da\"ta", kHome, 64, "", {}},
    {"ForbiddenPlus", "da+ta", kHome, 64, "", {}},
    {"ForbiddenComma", "da,ta", kHome, 64, "", {}},
    {"ForbiddenColon", "da:ta", kHome, 64, "", {}},
    {"ForbiddenSemicolon", "da;ta", kHome, 64, "", {}},
    {"ForbiddenLessThan", "da<ta", kHome, 64, "", {}},
    {"ForbiddenEquals", "da=ta", kHome, 64, "", {}},
    {"ForbiddenGreaterThan", "da>ta", kHome, 64, "", {}},
    {"ForbiddenOpeningBracket", "da[ta", kHome, 64, "", {}},
    {"ForbiddenClosingBracket", "da]ta", kHome, 64, "", {}},
    {"ForbiddenBar", "da|ta", kHome, 64, "", {}},
    {"ForbiddenInADirectory", "sub+dir\\data.frm", kHome, 64, "", {}},
    {"ForbiddenInADirectoryClimbedOutOf", "sub;dir\\..\\data.frm", kHome, 64, "", {}},
    {"ColonAfterTheDriveInALaterComponent", "C:\\x\\a:b", kHome, 64, "", {}},
    {"ForbiddenControlByte01", std::string("da\x01ta"), kHome, 64, "", {}},
    {"ForbiddenControlByte1F", std::string("data\x1f"), kHome, 64, "", {}},
    {"ForbiddenTab", "da\tta", kHome, 64, "", {}},
    {"ForbiddenNulByte", std::string("da\0ta", 5), kHome, 64, "", {}},
    // Blanks and other characters are ordinary; a trailing blank stays.
    {"BlankInside", "my data", kHome, 0, kHome, {"my data"}},
    {"TrailingBlankStays", "data ", kHome, 0, kHome, {"data "}},
    {"OtherPunctuationIsOrdinary", "a#b$c%d", kHome, 0, kHome, {"a#b$c%d"}},
    {"BytesAbove127AreOrdinary", "\x82t\xe9", kHome, 0, kHome, {"\x82t\xe9"}},
    // Dots.
    {"LeadingDot", ".profile", kHome, 64, "", {}},
    {"LeadingDotInADirectory", "sub\\.x\\data", kHome, 64, "", {}},
    {"TwoDotsThenALetter", "..x", kHome, 64, "", {}},
    {"ThreeDots", "...", kHome, 64, "", {}},
    {"FourDots", "....", kHome, 64, "", {}},
    {"TwoExtensions", "a.b.c", kHome, 64, "", {}},
    {"TwoDotsInside", "a..b", kHome, 64, "", {}},
    {"TwoExtensionsInADirectory", "dir.d.e\\data", kHome, 64, "", {}},
    {"TrailingDotIsDropped", "name.", kHome, 0, kHome, {"name"}},
    // The short form, in the case that was typed.
    {"TypedCaseIsKept", "Data.Frm", kHome, 0, kHome, {"Data.Frm"}},
    {"EightCharactersStay", "abcdefgh", kHome, 0, kHome, {"abcdefgh"}},
    {"NinthCharacterBecomesTheExtension", "abcdefghi", kHome, 0, kHome, {"abcdefgh.i"}},
    {"TenCharactersBecomeEightDotTwo", "abcdefghij", kHome, 0, kHome, {"abcdefgh.ij"}},
    {"LongNameBecomesEightDotThree", "abcdefghijklm", kHome, 0, kHome, {"abcdefgh.ijk"}},
    {"LongNameKeepsTheTypedCase", "AbCdEfGhIjKlMnOp", kHome, 0, kHome, {"AbCdEfGh.IjK"}},
    {"LongBaseBeforeAnExtension", "abcdefghi.txt", kHome, 64, "", {}},
    {"LongBaseBeforeATrailingDot", "abcdefghij.", kHome, 64, "", {}},
    {"ExtensionCutToThree", "name.text", kHome, 0, kHome, {"name.tex"}},
    {"BlankAfterTheExtensionIsDropped", "data.frm ", kHome, 0, kHome, {"data.frm"}},
    {"LongDirectoryIsShortened", "longdirectory\\x", kHome, 0, kHome, {"longdire.cto", "x"}},
    // Wildcards: only the last component is checked, in its typed spelling.
    {"StarInTheLastComponent", "*.frm", kHome, 64, "", {}},
    {"QuestionMarkInTheExtension", "data.fr?", kHome, 64, "", {}},
    {"StarInTheLastComponentOfAPath", "sub\\da*", kHome, 64, "", {}},
    {"StarAfterAThreeLetterExtension", "name.abc*", kHome, 64, "", {}},
    {"StarInADirectoryIsAName", "dir*\\data.frm", kHome, 0, kHome, {"dir*", "data.frm"}},
    {"QuestionMarkInADirectoryIsAName", "d?r\\data.frm", kHome, 0, kHome, {"d?r", "data.frm"}},
    {"StarDirectoryThenDot", "x*\\.", kHome, 64, "", {}},
    {"StarDirectoryClimbedOutOf", "x*\\..\\data", kHome, 0, kHome, {"data"}},
    // The 128-character limit counts "C:" and the typed components, short forms.
    {"LimitOf128Reached", nineLongComponents() + "\\abcd.efg", kHome, 0, "/",
     plus(nineLongShortForms(), "abcd.efg")},
    {"LimitOf128Exceeded", nineLongComponents() + "\\abcde.fgh", kHome, 64, "", {}},
    {"LimitCountsATypedDriveOnce", "C:" + nineLongComponents() + "\\abcd.efg", kHome, 0, "/",
     plus(nineLongShortForms(), "abcd.efg")},
    {"LimitLeavesTheCurrentDirectoryOut", nineLongComponents().substr(1) + "\\abcd.efg",
     "/a/very/long/current/directory/that/is/not/counted/towards/the/limit/at/all/nor/shortened",
     0,
     "/a/very/long/current/directory/that/is/not/counted/towards/the/limit/at/all/nor/shortened",
     plus(nineLongShortForms(), "abcd.efg")},
    {"LimitCountsShortForms",
     "\\abcdefghijklmnopqrstuvwxyz\\abcdefghijklmnopqrstuvwxyz\\abcdefghijklmnopqrstuvwxyz"
     "\\abcdefghijklmnopqrstuvwxyz\\abcdefghijklmnopqrstuvwxyz\\abcdefghijklmnopqrstuvwxyz"
     "\\abcdefghijklmnopqrstuvwxyz\\abcdefghijklmnopqrstuvwxyz\\abcdefghijklmnopqrstuvwxyz"
     "\\abcd.efg",
     kHome, 0, "/", plus(nineLongShortForms(), "abcd.efg")},
    {"LimitCountsWhatRemainsAfterClimbing", nineLongComponents() + "\\x\\..\\abcd.efg", kHome,
     0, "/", plus(nineLongShortForms(), "abcd.efg")},
};

// Each case is named by its `name`; a failure message gives its text.
class NameRules : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameRules, ResolveOrFail) {
  const NameCase& c = GetParam();
  SCOPED_TRACE(::testing::Message() << c);
  const ResolvedName resolved = resolveFileName(c.typed, c.currentDirectory);
  EXPECT_EQ(resolved.errorNumber, c.errorNumber);
  if (c.errorNumber == 0) {
    EXPECT_EQ(resolved.baseDirectory, c.base);
    EXPECT_EQ(each(resolved, &NameComponent::shortCodes), c.components);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, NameRules, ::testing::ValuesIn(kNameCases));

TEST(NameRules, KeepsTheTypedSpellingBesideTheShortForm) {
  const ResolvedName resolved =
      resolveFileName("LongDirectory\\gone\\..\\abcdefghij", "/home/user");
  ASSERT_EQ(resolved.errorNumber, 0);
  EXPECT_EQ(each(resolved, &NameComponent::shortCodes),
            (std::vector<std::string>{"LongDire.cto", "abcdefgh.ij"}));
  EXPECT_EQ(each(resolved, &NameComponent::typedCodes),
            (std::vector<std::string>{"LongDirectory", "abcdefghij"}));
}

// A name of characters with their host spelling: each character's code and bytes.
TypedName spelledName(const std::vector<std::pair<char, std::string>>& characters) {
  TypedName name;
  name.starts.push_back(0);
  for (const auto& [code, bytes] : characters) {
    name.codes.push_back(code);
    name.spelling += bytes;
    name.starts.push_back(name.spelling.size());
  }
  return name;
}

// "ä" (0x84) typed as its two UTF-8 bytes, the rest of `ascii` as itself.
TypedName withUmlaut(const std::string& ascii) {
  std::vector<std::pair<char, std::string>> characters;
  for (const char c : ascii) {
    characters.emplace_back(c == '@' ? '\x84' : c, c == '@' ? "\xc3\xa4" : std::string(1, c));
  }
  return spelledName(characters);
}

// The rules count characters, not bytes, and the short form keeps the typed bytes of
// the characters it keeps.
TEST(NameRules, CountCharactersAndSpellTheShortFormAsTyped) {
  struct Case {
    std::string typed;  // '@' stands for "ä"
    int errorNumber;
    std::vector<std::string> components;  // codes
    std::vector<std::string> spelled;     // host spelling
  };
  std::string nineLong;  // 2 + 9 * 13 = 119 characters, 128 bytes when spelled
  for (int i = 0; i < 9; ++i) nineLong += "\\@bcdefgh.ijk";
  const Case cases[] = {
      {"@bcdefgh.frm", 0, {"\x84" "bcdefgh.frm"}, {"\xc3\xa4" "bcdefgh.frm"}},
      {"@bcdefghij", 0, {"\x84" "bcdefgh.ij"}, {"\xc3\xa4" "bcdefgh.ij"}},
      {"x.@@@@", 0, {"x.\x84\x84\x84"}, {"x.\xc3\xa4\xc3\xa4\xc3\xa4"}},
      {"@\\..\\d@ta.frm", 0, {"d\x84ta.frm"}, {"d\xc3\xa4ta.frm"}},
      {nineLong + "\\@bcdefgh", 0,  // 128 characters
       plus(std::vector<std::string>(9, "\x84" "bcdefgh.ijk"), "\x84" "bcdefgh"),
       plus(std::vector<std::string>(9, "\xc3\xa4" "bcdefgh.ijk"), "\xc3\xa4" "bcdefgh")},
      {nineLong + "\\@bcdefgh.i", ends::kBadFileName, {}, {}},  // 130 characters
      {"@bcdefghi.frm", ends::kBadFileName, {}, {}},   // nine before the dot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const ResolvedName resolved = resolveFileName(withUmlaut(c.typed), kHome);
    EXPECT_EQ(resolved.errorNumber, c.errorNumber);
    EXPECT_EQ(each(resolved, &NameComponent::shortCodes), c.components);
    EXPECT_EQ(each(resolved, &NameComponent::shortSpelling), c.spelled);
  }
  // The same bytes read one code per byte are another name: nine before the dot.
  EXPECT_EQ(resolveFileName("\xc3\xa4" "bcdefgh.frm", kHome).errorNumber, ends::kBadFileName);
}

TEST(NameRules, KeepTheTypedSpellingOfEachComponent) {
  const ResolvedName resolved = resolveFileName(withUmlaut("L@ngDirectory\\@bcdefghij"), kHome);
  ASSERT_EQ(resolved.errorNumber, 0);
  EXPECT_EQ(each(resolved, &NameComponent::typedCodes),
            (std::vector<std::string>{"L\x84ngDirectory", "\x84" "bcdefghij"}));
  EXPECT_EQ(each(resolved, &NameComponent::typedSpelling),
            (std::vector<std::string>{"L\xc3\xa4ngDirectory", "\xc3\xa4" "bcdefghij"}));
  EXPECT_EQ(each(resolved, &NameComponent::shortSpelling),
            (std::vector<std::string>{"L\xc3\xa4ngDire.cto", "\xc3\xa4" "bcdefgh.ij"}));
}

// Starts that do not cut the spelling into one run per code are not trusted: the codes
// are then their own spelling.
TEST(NameRules, ASpellingThatDoesNotFitIsNotUsed) {
  TypedName name = withUmlaut("@.frm");
  name.starts.pop_back();
  const ResolvedName resolved = resolveFileName(name, kHome);
  ASSERT_EQ(resolved.errorNumber, 0);
  EXPECT_EQ(each(resolved, &NameComponent::shortSpelling), (std::vector<std::string>{"\x84.frm"}));
}

TEST(UpperCased, ChangesOnlyAToZ) {
  EXPECT_EQ(upperCased("data.frm aZ09_{}~"), "DATA.FRM AZ09_{}~");
  EXPECT_EQ(upperCased("\xe9\x82\x7f"), "\xe9\x82\x7f");
  EXPECT_EQ(upperCased(""), "");
}

}  // namespace
}  // namespace framefile
