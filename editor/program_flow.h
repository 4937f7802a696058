// The flow of the editor as a loop over the next screen: each step draws or asks and
// names the step that follows, so a session of any length keeps a flat stack. The ends
// leave the loop by throwing ProgramEnd.
#pragma once

#include "editor/program.h"
#include "editor/step.h"

namespace editor {

// Runs one step and returns the next.
Step runStep(Program& program, Step step);

// Runs the steps from the summary screen on; returns only by throwing ProgramEnd.
[[noreturn]] void runEditor(Program& program);

}  // namespace editor
