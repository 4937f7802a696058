// The summary screen (title bar, file name, frame count read afresh from the file)
// and the quit screen with its exit banner.
#pragma once

#include "editor/program.h"
#include "editor/step.h"

namespace editor {

// Draws the summary screen; the frame prompt follows on the row below it.
Step showSummaryScreen(Program& program);

// Draws the exit banner and ends the program normally.
[[noreturn]] void showQuitScreen(Program& program);

}  // namespace editor
