// Start-up and every end of the program. runProgram starts the console, opens the
// frame file and runs the flow; whatever end the flow throws, finishProgram alone
// writes what that end writes (the fatal error report, "*Break*"), closes the file and
// restores the terminal. The exit status is 0 for every end.
#pragma once

#include <string>

#include "editor/program.h"
#include "ends/program_end.h"

namespace editor {

// The whole run from an already started console (tests give a headless one): opens
// the frame file, runs the flow and finishes whatever end it reaches, which it returns.
ends::ProgramEnd runFromStart(Program& program);

// What the end writes and restores, once the flow has thrown `end`. Returns the end
// that stands: `end`, or the outside signal that broke off the report's key wait.
ends::ProgramEnd finishProgram(Program& program, const ends::ProgramEnd& end);

// The fatal error report line pair: CR LF, message, " in module CUEPAT2B at address ",
// the address, CR LF.
std::string fatalReport(const ends::ProgramEnd& end);

// main: consoleStart, the run, the end. Returns the exit status (0); an outside signal
// ends the process by that signal instead, once the terminal is restored.
int runProgram(Program& program, std::string commandLineTail);

}  // namespace editor
