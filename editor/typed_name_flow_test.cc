// A frame file named in UTF-8, in the whole-screen style of the flow tests: the summary
// shows the name's code page 437 codes, one cell per character, and the file opened is
// the one whose host name is the typed bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/keyboard_state.h"
#include "framefile/file_name.h"
#include "tests/support/expected_screens.h"
#include "tests/support/flow_session.h"

namespace editor {
namespace {

using testing_support::CueFields;
using testing_support::FlowSession;
using testing_support::frameFileBytes;
using testing_support::putFrameView;
using testing_support::summaryScreen;
using testing_support::TempDir;

const std::vector<CueFields> kFrames = {{100, 200, 10, 1, 2}, {-5, 128, 20, 2, 7}};

TEST(TypedNameFlow, AUtf8NameShowsItsCodesAndOpensTheFileTypedSo) {
  TempDir dir;
  const std::string bytes = frameFileBytes(2, kFrames);
  testing_support::writeFile(dir / "\xc3\xa4.frm", bytes);  // ä.frm
  FlowSession session(frameFileBytes(0, {}));
  session.program().commandLineTail = dir / "\xc3\xa4.frm";
  session.type("2\rs-7\r");
  EXPECT_THROW(session.run(), console::KeyScriptExhausted);

  // ä is the one code 0x84, shown in one cell: "ä.FRM" takes five.
  const std::string shown = framefile::upperCased(dir.path()) + "/\x84.FRM";
  std::vector<std::string> screen = summaryScreen(shown, 2, "2");
  putFrameView(screen, " 2", {-7, 128, 20, 2, 7});
  EXPECT_EQ(session.rows(), screen);
  const std::size_t nameEnd = 18 + shown.size();
  EXPECT_EQ(session.colours(3), std::string(18, '.') + std::string(nameEnd - 18, 'Y') +
                                    std::string(80 - nameEnd, '.'));
  std::string edited = bytes;
  edited.replace(36 + 204 + 4, 2, "\xf9\xff");
  EXPECT_EQ(testing_support::readFile(dir / "\xc3\xa4.frm"), edited);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "\xc3\xa4.frm"));
  EXPECT_FALSE(std::filesystem::exists(dir / "\x84.frm")) << "created by its codes";
}

}  // namespace
}  // namespace editor
