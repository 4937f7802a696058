// A frame file named in UTF-8, on a real terminal (tmux at 80 x 25): the summary shows
// the name as typed, one cell per character, with the a to z part upper-cased, and the
// file so named is the one opened.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/expected_screens.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/terminal_run.h"

namespace testing_support {
namespace {

TEST(TerminalTypedName, AUtf8NameShowsAsTyped) {
  if (!tmuxAvailable()) CUEPATCH_SKIP(SkipCause::missingTool, kNoTmux);
  TempDir dir;
  writeFile(dir / "\xc3\xa4.frm", frameFileBytes(2, {}));  // ä.frm
  TmuxOptions options;
  options.directory = dir.path();
  const TmuxSession tmux(options,
                         "exec " + shellQuote(CUEPATCH_BINARY) + " " + shellQuote("\xc3\xa4.frm"));
  ASSERT_EQ(tmux.startError(), "");
  ASSERT_TRUE(screenBecomes(tmux, summaryScreen("\xc3\xa4.FRM", 2)));
  EXPECT_EQ(tmux.row(3), "            File: \xc3\xa4.FRM");
  // "ä.FRM" is five cells in the name's colour.
  EXPECT_EQ(rowColourLetters(tmux, 3),
            std::string(18, '.') + std::string(5, 'Y') + std::string(57, '.'));
}

}  // namespace
}  // namespace testing_support
