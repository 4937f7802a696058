// Whole sessions of the editor in-process on a headless console: scripted keys in,
// whole screens (text and colours) and the frame file's bytes out.
#include <gtest/gtest.h>

#include <algorithm>

#include "console/keyboard_state.h"
#include "tests/support/expected_screens.h"
#include "tests/support/flow_session.h"
#include "tests/support/transcript.h"

namespace editor {
namespace {

using testing_support::CueFields;
using testing_support::FlowSession;
using testing_support::frameFileBytes;
using testing_support::kBanner;
using testing_support::kRule;
using testing_support::putFrameView;
using testing_support::summaryScreen;

// Each entry lists Sound, Volume, Priority, ID and Type, in that order.
const std::vector<CueFields> kTwoFrames = {{100, 200, 10, 1, 2}, {-5, 128, 20, 2, 7}};

// Runs until the session waits at the key loop with no scripted key left.
void runToKeyLoop(FlowSession& session) {
  // Running out of keys is how these tests stop a session that would otherwise wait. The exception
  // leaves the screen as last drawn, so the caller can inspect it afterwards; a session that ends
  // by itself fails here.
  EXPECT_THROW(session.run(), console::KeyScriptExhausted);
}

// The summary with `typed` at the frame prompt and the frame view of `f` below it.
std::vector<std::string> frameViewScreen(const FlowSession& session, int count,
                                         const std::string& typed, const std::string& shown,
                                         const CueFields& f) {
  // The view is laid over the summary because selecting a frame does not clear the screen.
  std::vector<std::string> rows = summaryScreen(session.shownName(), count, typed);
  putFrameView(rows, shown, f);
  return rows;
}

TEST(EditorFlow, FrameViewOfFrameOneWithItsColours) {
  FlowSession session(frameFileBytes(2, kTwoFrames));
  session.type("1\r");
  runToKeyLoop(session);
  EXPECT_EQ(session.rows(), frameViewScreen(session, 2, "1", " 1", kTwoFrames[0]));
  EXPECT_EQ(session.colours(1), std::string(80, 'R'));
  // The name starts after 18 columns, and its width depends on the session's file name, so the end
  // of the yellow part is computed. Rows passed to colours() count from 1, while rows() is indexed
  // from 0: Sound is row 14 here but rows()[13].
  const std::size_t nameEnd = 18 + session.shownName().size();
  EXPECT_EQ(session.colours(3), std::string(18, '.') + std::string(nameEnd - 18, 'Y') +
                                    std::string(80 - nameEnd, '.'));
  EXPECT_EQ(session.colours(5), std::string(38, 'Y') + std::string(42, '.'));
  EXPECT_EQ(session.colours(7), std::string(21, 'B') + std::string(59, '.'));
  EXPECT_EQ(session.colours(12), std::string(80, '.'));
  // Label, number text and the 18 blanks after it: " 100 " is 5 wide, " 1 " 3.
  const int valueWidths[] = {5, 5, 4, 3, 3};
  for (int row = 14; row <= 18; ++row) {
    // For Sound this gives 16 + 5 + 18 = 39 yellow cells and 41 others; for Type, 16 + 3 + 18 = 37
    // and 43.
    const std::size_t yellow = 16 + static_cast<std::size_t>(valueWidths[row - 14]) + 18;
    EXPECT_EQ(session.colours(row), std::string(yellow, 'Y') + std::string(80 - yellow, '.'))
        << row;
  }
  EXPECT_EQ(session.colours(20), std::string(10, 'B') + std::string(70, '.'));
  EXPECT_EQ(session.screen().row, 22);
  EXPECT_EQ(session.screen().column, 1);
}

// The base position is frame * 204 - 168. Frame 1.5 gives 138, so Sound is at 143; frame .83 gives
// about 1.32, so Sound at 6.32 rounds to 6 and the fields lie in the file's first bytes. The count
// is set to 3, although only two frames are supplied, so that frame 3 is accepted.
TEST(EditorFlow, FieldsOfUnusualFrameNumbers) {
  std::string bytes = frameFileBytes(3, kTwoFrames);
  struct Case {
    const char* typed;
    const char* shown;
    std::vector<int> positions;  // Sound (two bytes), Volume, Priority, ID, Type
  };
  const Case cases[] = {
      {"1", " 1", {41, 46, 45, 47, 48}},
      {"1.5", " 1.5", {143, 148, 147, 149, 150}},
      {".83", " .83", {6, 11, 10, 12, 13}},
      {"3", " 3", {449, 454, 453, 455, 456}},  // wholly past the end: zeros
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FlowSession session(bytes);
    session.type(std::string(c.typed) + "\r");
    runToKeyLoop(session);
    // The expected values come from the file bytes at the positions written out above, not from
    // the editor's own arithmetic, so an error in the position formula shows up as a wrong screen.
    const CueFields f = testing_support::cueFieldsAt(bytes, c.positions[0], c.positions[1],
                                                     c.positions[2], c.positions[3], c.positions[4]);
    EXPECT_EQ(session.rows(), frameViewScreen(session, 3, c.typed, c.shown, f));
  }
}

// The values sit where signedness matters: read as signed bytes, 200 would show as -56, 255 as -1
// and 128 as -128. Sound takes the lowest 16-bit value.
TEST(EditorFlow, BytesShowUnsignedAndSoundSigned) {
  FlowSession session(frameFileBytes(1, {{-32768, 200, 255, 0, 128}}));
  session.type("1\r");
  runToKeyLoop(session);
  const auto rows = session.rows();
  EXPECT_EQ(rows[13], "        Sound : -32768");
  EXPECT_EQ(rows[14], "       Volume :  200");
  EXPECT_EQ(rows[15], "     Priority :  255");
  EXPECT_EQ(rows[17], "         Type :  128");
}

TEST(EditorFlow, RefusedLinesAskAgainOnNewRows) {
  FlowSession session(frameFileBytes(2, kTwoFrames));
  session.type("x\r1E39\r7%%\r0\r");
  const ends::ProgramEnd end = session.run();
  EXPECT_EQ(end.kind, ends::EndKind::normal);
  // The quit screen cleared everything; replay without the final 0 to see the prompts.
  FlowSession shown(frameFileBytes(2, kTwoFrames));
  // Without the final 0 the session stops while waiting at the fourth prompt, which keeps the
  // refusals on the screen.
  shown.type("x\r1E39\r7%%\r");
  EXPECT_THROW(shown.run(), console::KeyScriptExhausted);
  std::vector<std::string> expected = summaryScreen(shown.shownName(), 2, "x");
  const std::vector<std::string> asked = {
      "",  "Redo from start", " Edit which frame ? 1E39", "", "Overflow", "Redo from start",
      " Edit which frame ? 7%%", "", "Redo from start", " Edit which frame ?"};
  // The first prompt is at index 6, so the ten rows that follow fill indexes 7 to 16. The last
  // prompt is therefore on screen row 17, where the cursor is expected.
  std::copy(asked.begin(), asked.end(), expected.begin() + 7);
  EXPECT_EQ(shown.rows(), expected);
  EXPECT_EQ(shown.screen().row, 17);
  EXPECT_EQ(shown.screen().column, 21);
}

TEST(EditorFlow, NumberAboveTheCountDrawsTheSummaryAgainReadingTheCount) {
  // Frame .83 puts Priority on the high byte of the frame count (position 10).
  FlowSession session(frameFileBytes(2, kTwoFrames));
  // The count 2 is stored low byte first as 2, 0. Writing 1 as the Priority turns it into 2, 1,
  // which reads as 2 + 256 = 258 once n returns to the summary.
  session.type(".83\rp1\rn");
  runToKeyLoop(session);
  EXPECT_EQ(session.rows()[4], "            Total number of frames: 258");
  EXPECT_EQ(session.rows()[6], " Edit which frame ?");

  FlowSession above(frameFileBytes(2, kTwoFrames));
  // 2.5 lies above the count of 2, so the summary is drawn afresh with an empty prompt and no
  // message.
  above.type("2.5\r");
  EXPECT_THROW(above.run(), console::KeyScriptExhausted);
  EXPECT_EQ(above.rows(), summaryScreen(above.shownName(), 2));
}

TEST(EditorFlow, ZeroAndMinusZeroQuit) {
  // An empty line and a line of blanks count as 0, so they quit too.
  for (const char* typed : {"0\r", "-0\r", "\r", " \r"}) {
    SCOPED_TRACE(typed);
    FlowSession session(frameFileBytes(2, kTwoFrames));
    session.type(typed);
    const ends::ProgramEnd end = session.run();
    EXPECT_EQ(end.kind, ends::EndKind::normal);
    std::vector<std::string> expected(25);
    expected[1] = kBanner;
    EXPECT_EQ(session.rows(), expected);
    EXPECT_EQ(session.screen().row, 4);
  }
}

TEST(EditorFlow, PositionsBelowOneFailAfterTheFrameRows) {
  // Both numbers pass the check against the count, but .5 gives the base position -66 and -1 gives
  // -372, which puts Sound at -61 and -367. The first read fails, so the row for Sound stays
  // empty.
  for (const char* typed : {".5", "-1"}) {
    SCOPED_TRACE(typed);
    FlowSession session(frameFileBytes(2, kTwoFrames));
    session.type(std::string(typed) + "\r");
    session.type(" ");  // the key that ends the report's wait
    const ends::ProgramEnd end = session.run();
    EXPECT_EQ(end.kind, ends::EndKind::runTimeError);
    EXPECT_EQ(end.errorNumber, 63);
    const auto rows = session.rows();
    EXPECT_EQ(rows[10], kRule);
    EXPECT_EQ(rows[11], std::string(" FRAME #") + (typed[0] == '-' ? "-1" : " .5"));
    EXPECT_EQ(rows[13], "");
    EXPECT_EQ(testing_support::maskAddresses(session.output()),
              testing_support::reportTranscript("Bad record number") +
                  "\r\nHit any key to return to system\r\n");
  }
}

// With a count of -1, the number 1 is above the count and only brings the summary back, while -2
// is not above it and goes on to the frame view.
TEST(EditorFlow, NegativeCountRefusesPositiveNumbersAndTakesNegativeOnes) {
  FlowSession positive(frameFileBytes(-1, kTwoFrames));
  positive.type("1\r");
  EXPECT_THROW(positive.run(), console::KeyScriptExhausted);
  EXPECT_EQ(positive.rows()[4], "            Total number of frames:-1");
  EXPECT_EQ(positive.rows()[6], " Edit which frame ?");

  struct Case {
    const char* typed;
    int error;
  };
  // Each fails at the Sound read: one address for all. -1E37 and -3.4E38 place the base
  // position beyond the Single range as well.
  std::vector<std::string> addresses;
  // Frame -2 puts Sound at -571, a Long but no valid position, hence error 63. Frame -20000000
  // gives about -4.08E9, below the Long range, hence error 6.
  for (const Case& c : {Case{"-2", 63}, Case{"-20000000", 6}, Case{"-1E37", 6},
                        Case{"-3.4E38", 6}}) {
    SCOPED_TRACE(c.typed);
    FlowSession session(frameFileBytes(-1, kTwoFrames));
    session.type(std::string(c.typed) + "\r ");
    const ends::ProgramEnd end = session.run();
    EXPECT_EQ(end.kind, ends::EndKind::runTimeError);
    EXPECT_EQ(end.errorNumber, c.error);
    EXPECT_EQ(session.rows()[11].rfind(" FRAME #-", 0), 0u) << "the view is drawn up to the Sound row";
    EXPECT_EQ(session.rows()[13], "");
    addresses.push_back(formatAddress(end));
  }
  EXPECT_EQ(std::count(addresses.begin(), addresses.end(), addresses[0]),
            static_cast<std::ptrdiff_t>(addresses.size()));
}

// The break arrives after 12 is typed but before Enter, so the number input never hands a value to
// the edit and its write is not reached. The blank after the break ends the report's wait for a
// key.
TEST(EditorFlow, BreakAtThePromptEndsWithNothingWritten) {
  const std::string bytes = frameFileBytes(2, kTwoFrames);
  FlowSession session(bytes);
  session.type("1\rv12");
  session.type("\x03 ");
  const ends::ProgramEnd end = session.run();
  EXPECT_EQ(end.kind, ends::EndKind::breakKey);
  EXPECT_EQ(session.fileBytes(), bytes);
  EXPECT_EQ(session.rows()[22], "Enter Volume? 12");
  EXPECT_EQ(session.output(), "*Break*\r\nHit any key to return to system\r\n");
}

}  // namespace
}  // namespace editor
