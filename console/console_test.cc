#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "terminal/terminal_open.h"
#include "tests/support/test_pty.h"

namespace console {
namespace {

// A console drawn on a pseudo-terminal of 80 x 25.
class ConsoleOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    int width = 0;
    int height = 0;
    terminal::openTerminalOn(console.terminal, pty.slave, "xterm", console.clock, width, height);
    console.screen = model::makeScreenState(width, height);
  }
  void TearDown() override { consoleEnd(console); }

  // Syncs; returns the writes this sync made, after reading what they sent.
  std::uint64_t syncWrites() {
    const auto writes = console.terminal.writesSent;
    const auto bytes = console.terminal.bytesSent;
    syncConsole(console);
    sent = pty.readBytes(console.terminal.bytesSent - bytes);
    return console.terminal.writesSent - writes;
  }

  terminal::testing::Pty pty{80, 25};
  Console console = makeHeadlessConsole();
  std::string sent;
};

// Drawing by differences sends each sync's bytes in one write, however many cells,
// rows, colours and cursor changes it holds; a sync with nothing to send writes nothing.
TEST_F(ConsoleOnPty, EachSyncIsOneWrite) {
  setColors(console, 14, 1);
  clearScreen(console);
  for (int row = 1; row <= 24; row += 3) {
    moveCursor(console, row, 5);
    setColors(console, row % 16, row % 8);
    writeText(console, "row " + std::to_string(row));
  }
  EXPECT_EQ(syncWrites(), 1u) << "the first screen";
  EXPECT_GT(sent.size(), 1000u);

  moveCursor(console, 2, 70);
  writeText(console, "changed");
  moveCursor(console, 20, 1);
  writeText(console, "and here");
  setCursorShape(console, model::CursorShape::block);
  EXPECT_EQ(syncWrites(), 1u) << "two rows and the cursor";
  EXPECT_GT(sent.size(), 15u);

  EXPECT_EQ(syncWrites(), 0u) << "nothing changed";
  EXPECT_EQ(sent, "");
}

}  // namespace
}  // namespace console
