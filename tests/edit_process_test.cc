// Scripted sessions of the binary through redirected standard input: the typed values
// of each field edit, the bytes stored (and nothing else changed), the transcript, and
// the keys that the key loop ignores.
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/run_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transcript.h"

namespace {

using namespace testing_support;

// Frame 2 has a negative Sound, so a view of it also shows a signed value.
const std::vector<CueFields> kFrames = {{100, 200, 10, 1, 2}, {-5, 128, 20, 2, 7}};

// One editable field as both sides of a test need it: what to type, what the program asks, and
// where the bytes land in the file.
struct Field {
  char key;
  const char* prompt;
  // Counted from 0, so with the 36-byte header before frame 1 the Sound bytes lie at 40 and 41 and
  // Volume at 45.
  std::size_t offset;  // in frame 1's record
  std::size_t bytes;
};

// The keys mix lower and upper case, so the edits cover both.
const Field kSound{'s', "Enter Sound", 4, 2};
const Field kVolume{'v', "Enter Volume", 9, 1};
const Field kPriority{'P', "Enter Priority", 8, 1};
const Field kId{'i', "Enter ID", 10, 1};
const Field kType{'T', "Enter Type", 11, 1};

// The fields the view must show after an edit. The copy leaves kFrames untouched. Keys are
// compared in the exact case of the constants above: a constant changed to the other case would
// match no line here, and the old value would be expected.
CueFields withValue(CueFields f, const Field& field, int value) {
  if (field.key == 's') f.sound = static_cast<std::int16_t>(value);
  if (field.key == 'v') f.volume = static_cast<std::uint8_t>(value);
  if (field.key == 'P') f.priority = static_cast<std::uint8_t>(value);
  if (field.key == 'i') f.id = static_cast<std::uint8_t>(value);
  if (field.key == 'T') f.type = static_cast<std::uint8_t>(value);
  return f;
}

TEST(EditProcess, TypedValuesAreLimitedRoundedAndStored) {
  struct Case {
    Field field;
    const char* typed;
    // The value after rounding and limiting, not the one typed.
    std::optional<int> stored;  // nothing: the program ends with `message`
    const char* message;
  };
  // Halves round to the even neighbour: 254.5 gives 254, 253.5 also gives 254, and -0.5 gives 0,
  // while -0.6 becomes -1, which a byte field refuses. The limits are not symmetric: too large a
  // value is cut to 255 or 32767, but one below the range ends the program. For a byte field,
  // -40000 is already below the 16-bit range, hence Overflow and not Illegal function call.
  const Case cases[] = {
      {kVolume, "256", 255, ""},          {kPriority, "99999", 255, ""},
      {kId, "255.4", 255, ""},            {kType, "254.5", 254, ""},
      {kVolume, "253.5", 254, ""},        {kPriority, "-0.5", 0, ""},
      {kId, "-0.6", {}, "Illegal function call"},
      {kType, "-40000", {}, "Overflow"},  {kVolume, "&HFF", 255, ""},
      {kSound, "40000", 32767, ""},       {kSound, "32767.4", 32767, ""},
      {kSound, "32767.5", 32767, ""},     {kSound, "2.5", 2, ""},
      {kSound, "-32768.5", -32768, ""},   {kSound, "-1", -1, ""},
      {kSound, "-32769", {}, "Overflow"},
  };
  const std::string original = frameFileBytes(2, kFrames);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.field.key) + " " + c.typed);
    TempDir dir;
    writeFile(dir.file("data.frm"), original);
    // The field key acts without a return, so the value follows it directly; the return ends the
    // value and q then leaves the key loop.
    const std::string input = std::string("1\r") + c.field.key + c.typed + "\rq";
    const ProcessResult run = runBinary({"data.frm"}, input, dir.path());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);

    // Starts as a full copy of the file, so the comparison below also catches a change to a byte
    // outside the field.
    std::string expectedFile = original;
    std::string transcript = summaryTranscript("DATA.FRM", 2) + "1\r\n" +
                             frameViewTranscript(" 1 ", kFrames[0]) + "\r\n" + c.field.prompt +
                             "? " + c.typed + "\r\n";
    if (c.stored) {
      // The unsigned cast gives the two's complement bytes, low byte first: -1 is stored as FF FF
      // and -32768 as 00 80.
      const auto value = static_cast<std::uint16_t>(*c.stored);
      expectedFile[36 + c.field.offset] = static_cast<char>(value & 0xFF);
      if (c.field.bytes == 2) expectedFile[36 + c.field.offset + 1] = static_cast<char>(value >> 8);
      transcript += frameViewTranscript(" 1 ", withValue(kFrames[0], c.field, *c.stored)) +
                    quitTranscript();
    } else {
      // The report follows the echoed value at once, with no second frame view and no quit text.
      transcript += reportTranscript(c.message);
    }
    EXPECT_EQ(readFile(dir.file("data.frm")), expectedFile);
    EXPECT_EQ(maskAddresses(run.output), transcript);
  }
}

// A write refused for the file-size limit (RLIMIT_FSIZE) ends as a full disk does: the
// report, the normal exit status, and no byte of the file changed within the limit.
// The header claims 1000 frames, so frame 1000 lies far past the end of the file.
TEST(EditProcess, WritePastTheFileSizeLimitIsDiskFull) {
  // This is 203832, which puts Sound at 203836 and 203837.
  constexpr std::size_t kFrame1000 = 36 + 204 * 999;  // offset of frame 1000's record
  struct Case {
    const char* name;
    Field field;
    rlim_t limit;
  };
  // With the limit at 203836 no byte of Sound fits; at 203837 its low byte fits and the high byte
  // does not. Volume, at 203841, lies far beyond 65536.
  const Case cases[] = {
      {"the limit far before the field", kVolume, 65536},
      {"the limit at the field's first byte", kSound, kFrame1000 + kSound.offset},
      {"the limit inside the field: a short write", kSound, kFrame1000 + kSound.offset + 1},
  };
  const std::string original = frameFileBytes(1000, {kFrames[0]});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir.file("data.frm"), original);
    const std::string input = std::string("1000\r") + c.field.key + "5\rq";
    RunOptions options;
    options.fileSize = c.limit;
    const ProcessResult run = runBinary({"data.frm"}, input, dir.path(), options);
    // The default action of SIGXFSZ kills the process, so a normal exit shows that the program
    // outlives the signal and reports the failed write itself.
    ASSERT_TRUE(run.exited) << "not ended by SIGXFSZ";
    EXPECT_EQ(run.status, 0);
    // The record is past the end of the file, so its fields are expected to show as zeros.
    EXPECT_EQ(maskAddresses(run.output), summaryTranscript("DATA.FRM", 1000) + "1000\r\n" +
                                             frameViewTranscript(" 1000 ", CueFields{}) +
                                             "\r\n" + c.field.prompt + "? 5\r\n" +
                                             reportTranscript("Disk full"));
    const std::string after = readFile(dir.file("data.frm"));
    // The file may have grown, since a short write can leave one byte past the old end. Hence a
    // bound on the size and a comparison of the original part alone.
    EXPECT_LE(after.size(), c.limit);
    EXPECT_EQ(after.substr(0, original.size()), original);
  }
}

// Control-C is among the ignored keys here, though it breaks off a field edit. N returns to the
// summary screen, where 0 ends the program. The NUL is appended as a separate character because a
// literal converted to a string would stop at it.
TEST(EditProcess, CommandKeysInEitherCaseAndIgnoredKeys) {
  const std::string summaryAgain = summaryTranscript("DATA.FRM", 2);
  const std::string quit = quitTranscript();
  // What is typed at the key loop after frame 1 is shown, and what the transcript then
  // holds after the frame view.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Q", quit},
      {"q", quit},
      {std::string("\r\n\x1b" "0123456789xyz\x03") + '\0' + " q", quit},
      {"n0\r", summaryAgain + "0\r\n" + quit},
      {"N0\r", summaryAgain + "0\r\n" + quit},
      {"", ""},  // the input ends at the key loop: a normal end, nothing more written
      {"\n", ""},
  };
  for (const auto& [keys, after] : cases) {
    SCOPED_TRACE(keys);
    TempDir dir;
    const std::string original = frameFileBytes(2, kFrames);
    writeFile(dir.file("data.frm"), original);
    const ProcessResult run = runBinary({"data.frm"}, "1\r" + keys, dir.path());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, summaryTranscript("DATA.FRM", 2) + "1\r\n" +
                              frameViewTranscript(" 1 ", kFrames[0]) + after);
    EXPECT_EQ(readFile(dir.file("data.frm")), original);
  }
}

// Text that is no number and a number too large for the prompt are both asked again. This differs
// from -40000 in the first test, which the prompt accepts and the field then refuses, ending the
// program.
TEST(EditProcess, RefusedValueIsAskedAgainAndTheFieldKeepsItsValueUntilThen) {
  TempDir dir;
  const std::string original = frameFileBytes(2, kFrames);
  writeFile(dir.file("data.frm"), original);
  const ProcessResult run = runBinary({"data.frm"}, "2\rvabc\r1E39\r77\rq", dir.path());
  std::string expected = original;
  // Frame 2 starts at 36 + 204 = 240, and Volume is 9 bytes into it.
  expected[240 + 9] = 77;
  EXPECT_EQ(readFile(dir.file("data.frm")), expected);
  EXPECT_EQ(run.output, summaryTranscript("DATA.FRM", 2) + "2\r\n" +
                            frameViewTranscript(" 2 ", kFrames[1]) + "\r\n" +
                            "Enter Volume? abc\r\n\r\nRedo from start\r\n" +
                            "Enter Volume? 1E39\r\n\r\nOverflow\r\nRedo from start\r\n" +
                            "Enter Volume? 77\r\n" +
                            frameViewTranscript(" 2 ", withValue(kFrames[1], kVolume, 77)) +
                            quitTranscript());
}

TEST(EditProcess, InputEndingInsideAnEditIsInputPastEndOfFile) {
  TempDir dir;
  const std::string original = frameFileBytes(2, kFrames);
  writeFile(dir.file("data.frm"), original);
  // No return follows 12, so the value is never complete and nothing may be stored.
  const ProcessResult run = runBinary({"data.frm"}, "1\rs12", dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile(dir.file("data.frm")), original);
  EXPECT_EQ(maskAddresses(run.output), summaryTranscript("DATA.FRM", 2) + "1\r\n" +
                                           frameViewTranscript(" 1 ", kFrames[0]) +
                                           "\r\nEnter Sound? 12" +
                                           reportTranscript("Input past end of file"));
}

TEST(EditProcess, BreakDuringAnEditWritesNothing) {
  TempDir dir;
  const std::string original = frameFileBytes(2, kFrames);
  writeFile(dir.file("data.frm"), original);
  // The break comes after the 9 is echoed but before a return; the output must stop at the break
  // text, without the quit text that q would bring.
  const ProcessResult run = runBinary({"data.frm"}, "1\rt9\x03q", dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile(dir.file("data.frm")), original);
  EXPECT_EQ(run.output, summaryTranscript("DATA.FRM", 2) + "1\r\n" +
                            frameViewTranscript(" 1 ", kFrames[0]) + "\r\nEnter Type? 9*Break*");
}

// Frame 1.125 has the base position 61.5: every field position is an exact half, and
// rounding to even puts Sound at 66 (and 67), Volume at 72, Priority at 70, ID at 72 and
// Type at 74. Volume and ID share byte 72, so an edit of either shows in both.
TEST(EditProcess, AFractionalFrameWhoseFieldsFallOnHalves) {
  const std::string original = frameFileBytes(2, kFrames);
  struct Case {
    Field field;
    const char* typed;
    // Offsets count from 0 while the positions above count from 1: byte 72 is offset 71, and
    // Sound's bytes 66 and 67 are offsets 65 and 66.
    std::vector<std::pair<std::size_t, unsigned char>> changed;  // offset, new byte
  };
  // Volume and ID both change offset 71. Sound -2 is FFFE, stored as FE and then FF.
  const Case cases[] = {
      {kVolume, "77", {{71, 77}}},
      {kId, "5", {{71, 5}}},
      {kPriority, "9", {{69, 9}}},
      {kType, "3", {{73, 3}}},
      {kSound, "-2", {{65, 0xFE}, {66, 0xFF}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.prompt);
    TempDir dir;
    writeFile(dir.file("data.frm"), original);
    const std::string input = std::string("1.125\r") + c.field.key + c.typed + "\rq";
    const ProcessResult run = runBinary({"data.frm"}, input, dir.path());
    ASSERT_TRUE(run.exited);
    std::string expected = original;
    for (const auto& [offset, byte] : c.changed) expected[offset] = static_cast<char>(byte);
    EXPECT_EQ(readFile(dir.file("data.frm")), expected);
    // Both views are built from the file's bytes at the rounded positions, the second from the
    // edited bytes, so a new Volume is expected to appear as ID too.
    EXPECT_EQ(run.output,
              summaryTranscript("DATA.FRM", 2) + "1.125\r\n" +
                  frameViewTranscript(" 1.125 ", cueFieldsAt(original, 66, 72, 70, 72, 74)) +
                  "\r\n" + c.field.prompt + "? " + c.typed + "\r\n" +
                  frameViewTranscript(" 1.125 ", cueFieldsAt(expected, 66, 72, 70, 72, 74)) +
                  quitTranscript());
  }
}

}  // namespace
