/*
 * Draws two screens on the program's console, each from a cleared state and from top to bottom.
 * The summary also refreshes the frame count in the program's variables and returns the step that
 * comes next. The quit screen hands nothing back: it leaves through the exception thrown by
 * ends::endProgram.
 */
#include "editor/summary_screen.h"

#include "console/screen.h"
#include "editor/command_line.h"
#include "editor/frame_fields.h"
#include "ends/program_end.h"

namespace editor {

namespace {

// The blanks around the text are printed in the title colours too, which is what makes it a bar.
constexpr std::string_view kTitleBar =
    "                         CUEPATCH 1.2b by DOR/KAVUS 2017                        ";
constexpr std::string_view kFileLabel = "            File: ";
constexpr std::string_view kCountLabel = "            Total number of frames:";
constexpr std::string_view kExitBanner = " D O R / K A V U S   2 0 1 7";

}  // namespace

Step showSummaryScreen(Program& program) {
  console::Console& c = program.console;
  EditorVariables& v = program.variables;
  console::clearScreen(c);
  console::setColors(c, console::kYellow, console::kRed);
  console::printText(c, kTitleBar, true);
  console::setColors(c, console::kLightGrey, console::kBlack);
  console::printText(c, "", true);
  console::printText(c, kFileLabel, false);
  console::setColors(c, console::kYellow, console::kBlack);
  console::printText(c, commandLineFileName(program.commandLineTail), true);
  console::setColors(c, console::kYellow, console::kBlack);
  console::printText(c, "", true);
  // One read feeds both variables, so frameCount and totalFrames agree when the frame prompt takes
  // over.
  v.frameCount = readInteger(program, kFrameCountPosition);
  v.totalFrames = v.frameCount;
  console::printText(c, kCountLabel, false);
  console::printInteger(c, v.frameCount, true);
  console::printText(c, "", true);
  return Step::chooseFrame;
}

void showQuitScreen(Program& program) {
  console::Console& c = program.console;
  console::clearScreen(c);
  console::printText(c, "", true);
  console::printText(c, kExitBanner, true);
  console::printText(c, "", true);
  // This throws, which keeps the [[noreturn]] promise; returning from here would be undefined
  // behaviour.
  ends::endProgram();
}

}  // namespace editor
