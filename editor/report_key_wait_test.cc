// The key wait after the fatal report and "*Break*": the text, a pause of half a second
// on the console's clock, the keys typed meanwhile dropped, then one key.
#include <gtest/gtest.h>

#include <chrono>

#include "console/keyboard.h"
#include "editor/program_run.h"
#include "tests/support/flow_session.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/transcript.h"

namespace editor {
namespace {

using std::chrono::milliseconds;
using testing_support::FlowSession;
using testing_support::frameFileBytes;

model::ClockDuration clockTime(const console::Console& console) {
  return model::clockNow(console.clock) - model::ClockTime{};
}

// Whole sessions on the driven clock: the one timed step of such a session is the pause.
TEST(ReportKeyWait, ThePausePrecedingTheKeyLastsHalfASecond) {
  const struct {
    const char* name;
    std::string keys;
    ends::EndKind end;
    std::string output;
  } cases[] = {
      {"the fatal report", ".5\r ", ends::EndKind::runTimeError,
       testing_support::reportTranscript("Bad record number") +
           "\r\nHit any key to return to system\r\n"},
      {"the break", "1\x03 ", ends::EndKind::breakKey,
       "*Break*\r\nHit any key to return to system\r\n"},
  };
  for (const auto& c : cases) {
    FlowSession session(frameFileBytes(2, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}));
    session.type(c.keys);
    EXPECT_EQ(session.run().kind, c.end) << c.name;
    EXPECT_EQ(testing_support::maskAddresses(session.output()), c.output) << c.name;
    EXPECT_EQ(clockTime(session.program().console), milliseconds(500)) << c.name;
    EXPECT_TRUE(session.program().console.keyboard.script.empty()) << c.name << ": one key ends it";
  }
}

TEST(ReportKeyWait, NoPauseAndNoKeyWaitWithRedirectedOutput) {
  FlowSession session(frameFileBytes(2, {{1, 2, 3, 4, 5}}));
  session.program().console.target = console::OutputTarget::redirectedBytes;
  session.type(".5\r ");
  EXPECT_EQ(session.run().kind, ends::EndKind::runTimeError);
  EXPECT_EQ(clockTime(session.program().console), milliseconds(0));
  EXPECT_EQ(session.program().console.keyboard.script.size(), 1u) << "no key was awaited";
}

// A key typed before the wait (here one already waiting when the report is written)
// never answers it: only a key typed after the pause does.
TEST(ReportKeyWait, KeysTypedAheadDoNotAnswerTheReport) {
  Program program;
  program.console = console::makeHeadlessConsole();
  console::KeyboardState& keyboard = program.console.keyboard;
  keyboard.waiting = {model::characterKey('x')};
  keyboard.script = {model::characterKey('y')};
  ends::ProgramEnd report;
  report.kind = ends::EndKind::runTimeError;
  report.errorNumber = ends::kBadRecordNumber;
  EXPECT_EQ(finishProgram(program, report).kind, ends::EndKind::runTimeError);
  EXPECT_TRUE(keyboard.waiting.empty()) << "the key typed ahead was dropped";
  EXPECT_TRUE(keyboard.script.empty()) << "the key typed later answered the report";
}

}  // namespace
}  // namespace editor
