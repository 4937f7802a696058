#include "terminal/terminal_answers.h"

#include <gtest/gtest.h>

#include <string>

namespace terminal {
namespace {

struct SortCase {
  const char* what;
  std::string received;
  bool complete;
  std::string colour;
  std::string typed;
};

const SortCase kSortCases[] = {
    {"the report, then DA1", "\x1b]10;rgb:0000/0000/0000\x1b\\\x1b[?63;1;2c", true,
     "rgb:0000/0000/0000", ""},
    {"ended by BEL", "\x1b]10;rgb:ffff/fafa/f0f0\a\x1b[?1;2c", true, "rgb:ffff/fafa/f0f0", ""},
    {"1 to 4 digits a group", "\x1b]10;rgb:f/ee/ddd\x1b\\\x1b[?6c", true, "rgb:f/ee/ddd", ""},
    {"keys before, between and after stay keys, in order",
     "1\x1b[A\x1b]10;rgb:00/00/00\x1b\\x\x1b[?1;2c\x1bOM", true, "rgb:00/00/00",
     "1\x1b[Ax\x1bOM"},
    {"no report: DA1 alone (a terminal that keeps its colour to itself)", "\x1b[?1;2c", true,
     "", ""},
    {"DA1 not yet: the wait goes on", "\x1b]10;rgb:00/00/00\x1b\\", false, "rgb:00/00/00", ""},
    {"a report cut off counts as typed", "a\x1b]10;rgb:00", false, "", "a\x1b]10;rgb:00"},
    {"a DA1 cut off counts as typed", "\x1b[?63;1", false, "", "\x1b[?63;1"},
    {"a report that is no colour is dropped whole", "\x1b]10;rgb:00/00/00;7\x1b\\\x1b[?1;2c",
     true, "", ""},
    {"a report broken by another sequence is left to the keys, as a string they drop",
     "\x1b]10;rgb:00/00/00\x1b[2J\x1b\\\x1b[?1;2c", true, "",
     "\x1b]10;rgb:00/00/00\x1b[2J\x1b\\"},
    {"a named colour is not sent back", "\x1b]10;black\x1b\\\x1b[?1;2c", true, "", ""},
    {"five digits", "\x1b]10;rgb:00000/0/0\x1b\\\x1b[?1;2c", true, "", ""},
    {"two groups", "\x1b]10;rgb:00/00\x1b\\\x1b[?1;2c", true, "", ""},
    {"an Up key is no DA1", "\x1b[A", false, "", "\x1b[A"},
};

TEST(ForegroundAnswer, SortsTheReportAndDa1FromTheKeysTypedMeanwhile) {
  for (const SortCase& c : kSortCases) {
    SCOPED_TRACE(c.what);
    const ForegroundAnswer answer = sortForegroundAnswer(c.received);
    EXPECT_EQ(answer.complete, c.complete);
    EXPECT_EQ(answer.colour, c.colour);
    EXPECT_EQ(answer.typed, c.typed);
  }
}

}  // namespace
}  // namespace terminal
