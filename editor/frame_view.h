// The frame prompt and the frame view: which frame, and its five fields as the file
// holds them now, with the menu of command keys.
#pragma once

#include "editor/program.h"
#include "editor/step.h"

namespace editor {

// Asks for the frame number. A number above the total goes back to the summary
// screen, 0 to the quit screen; any other fixes the base position.
Step chooseFrame(Program& program);

// Draws rows 10 to 23 of the frame view, reading each field just before its row.
Step showFrameView(Program& program);

}  // namespace editor
