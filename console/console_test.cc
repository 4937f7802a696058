#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "terminal/terminal_open.h"
#include "tests/support/test_pty.h"
#include "tests/support/unanswered_open.h"

namespace console {
namespace {

// A console drawn on a pseudo-terminal of 80 x 25.
class ConsoleOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    int width = 0;
    int height = 0;
    terminal::testing::openUnanswered(console.terminal, pty, "xterm", width, height);
    console.screen = model::makeScreenState(width, height);
  }
  void TearDown() override { consoleEnd(console); }

  // Syncs; returns what the terminal received, read up to a marker written after it.
  std::string sync() {
    syncConsole(console);
    return pty.readOutput();
  }

  terminal::testing::Pty pty{80, 25};
  Console console = makeHeadlessConsole();
};

// Drawing by differences sends what changed, and a sync with nothing to send sends
// nothing at all. (That each sync is one write is counted where the writes leave the
// process, by the shim's test of a whole session.)
TEST_F(ConsoleOnPty, SyncSendsOnlyWhatChanged) {
  setColors(console, 14, 1);
  clearScreen(console);
  for (int row = 1; row <= 24; row += 3) {
    moveCursor(console, row, 5);
    setColors(console, row % 16, row % 8);
    writeText(console, "row " + std::to_string(row));
  }
  const std::string first = sync();
  EXPECT_NE(first.find("row 22"), std::string::npos) << "the first screen";

  moveCursor(console, 2, 70);
  writeText(console, "changed");
  moveCursor(console, 20, 1);
  writeText(console, "and here");
  setCursorShape(console, model::CursorShape::block);
  const std::string second = sync();
  EXPECT_NE(second.find("changed"), std::string::npos);
  EXPECT_NE(second.find("and here"), std::string::npos);
  EXPECT_EQ(second.find("row "), std::string::npos) << "unchanged rows sent again";

  EXPECT_EQ(sync(), "") << "nothing changed";
}

}  // namespace
}  // namespace console
