// A typed number that ends exactly at the right margin, in whole sessions: the cursor
// stands at column 1 of the next row on a blank in the prompt's colours.
#include <gtest/gtest.h>

#include <string>

#include "console/keyboard_state.h"
#include "tests/support/expected_screens.h"
#include "tests/support/flow_session.h"

namespace editor {
namespace {

using testing_support::FlowSession;
using testing_support::frameFileBytes;
using testing_support::summaryScreen;

TEST(MarginCellFlow, AFrameNumberEndingAtTheMarginShowsTheCursorOnABlueBlank) {
  // The prompt " Edit which frame ? " takes 20 columns; 60 typed characters fill row 7.
  const std::string typed = "1" + std::string(59, '0');
  FlowSession session(frameFileBytes(2, {{1, 2, 3, 4, 5}}));
  session.type(typed);
  EXPECT_THROW(session.run(), console::KeyScriptExhausted);
  EXPECT_EQ(session.rows(), summaryScreen(session.shownName(), 2, typed));
  EXPECT_EQ(session.colours(7), std::string(80, 'B'));
  EXPECT_EQ(session.colours(8), "B" + std::string(79, '.'));
  EXPECT_EQ(session.screen().row, 8);
  EXPECT_EQ(session.screen().column, 1);
}

}  // namespace
}  // namespace editor
