#include "editor/program_run.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ends/run_time_error.h"

namespace editor {
namespace {

// The report is composed in a fixed room: every error's message and the widest address
// fit whole, line ends included.
TEST(FatalReport, EveryErrorFitsItsRoom) {
  for (int number = 0; number <= 255; ++number) {
    SCOPED_TRACE(number);
    ends::ProgramEnd end{ends::EndKind::runTimeError, static_cast<ends::RunTimeError>(number), 0,
                         0xFFFF, 0xFFFF};
    std::array<char, kFatalReportRoom> room;
    EXPECT_EQ(fatalReport(end, room), "\r\n" + std::string(ends::errorMessage(number)) +
                                          " in module CUEPAT2B at address FFFF:FFFF\r\n");
  }
}

}  // namespace
}  // namespace editor
