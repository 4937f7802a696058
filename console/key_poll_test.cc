#include "console/key_poll.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "ends/program_end.h"

namespace console {
namespace {

using namespace std::string_literals;

TEST(PollKey, TurnsEachWaitingKeyIntoItsText) {
  struct Case {
    model::KeyEvent key;
    std::string text;
  };
  const Case cases[] = {
      {model::characterKey('Q'), "Q"},
      {model::characterKey(3), "\x03"},  // Ctrl-C is an ordinary character here
      {model::characterKey(13), "\r"},
      {model::characterKey(0x8E), "\x8E"},
      {model::glyphKey(0x15), "\x15"},  // a pasted section sign: its character, like any other
      {model::glyphKey(0x8E), "\x8E"},
      {model::extendedKey(model::scan::up), "\0\x48"s},
      {model::extendedKey(model::scan::f12), "\0\x86"s},
      {model::extendedKey(model::scan::ctrl2), "\0\x03"s},
      {model::extendedKey(0x01), ""},  // not an extended key that counts: used up
  };
  for (const Case& c : cases) {
    Console console = makeHeadlessConsole();
    console.keyboard.script.push_back(c.key);
    EXPECT_EQ(pollKey(console), c.text) << int(c.key.code);
    EXPECT_TRUE(console.keyboard.script.empty());
  }
}

TEST(PollKey, NoKeyGivesTheEmptyTextAndTheBreakKeyIsSkipped) {
  Console console = makeHeadlessConsole();
  EXPECT_EQ(pollKey(console), "");
  console.keyboard.script = {model::breakKey()};
  EXPECT_EQ(pollKey(console), "");
  console.keyboard.script = {model::breakKey(), model::characterKey('n')};
  EXPECT_EQ(pollKey(console), "n");
}

TEST(PollKey, RedirectedInputGivesOneByteEachTimeThenEndsTheProgram) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "q\0", 2), 2);
  close(fds[1]);
  Console console = makeHeadlessConsole();
  console.source = InputSource::redirectedBytes;
  console.keyboard.inputFd = fds[0];
  EXPECT_EQ(pollKey(console), "q");
  EXPECT_EQ(pollKey(console), "\0"s);
  try {
    pollKey(console);
    ADD_FAILURE() << "the end of input did not end the program";
  } catch (const ends::ProgramEnd& end) {
    EXPECT_EQ(end.kind, ends::EndKind::normal);
  }
  close(fds[0]);
}

TEST(ToLowerCase, OnlyAToZChange) {
  EXPECT_EQ(toLowerCase("Q"), "q");
  EXPECT_EQ(toLowerCase("\x8E"), "\x8E");
  EXPECT_EQ(toLowerCase("AZ@[az"), "az@[az");
  EXPECT_EQ(toLowerCase(""), "");
  // Up arrow's scan code is the code of H: it changes too, and the text still matches no
  // one-letter command.
  EXPECT_EQ(toLowerCase("\0\x48"s), "\0h"s);
}

}  // namespace
}  // namespace console
