// Start-up and every end of the program. runProgram starts the console, opens the
// frame file and runs the flow; whatever end the flow throws, finishProgram alone
// writes what that end writes (the fatal error report, "*Break*"), closes the file and
// restores the terminal. The exit status is 0 for every end.
#pragma once

#include <cstddef>
#include <source_location>
#include <span>
#include <string_view>

#include "editor/program.h"
#include "ends/program_end.h"

namespace editor {

// The whole run from an already started console (tests give a headless one): opens
// the frame file, runs the flow and finishes whatever end it reaches, which it returns.
ends::ProgramEnd runFromStart(Program& program);

// What the end writes and restores, once the flow has thrown `end`. Returns the end
// that stands: `end`, or the outside signal that broke off the report's key wait.
ends::ProgramEnd finishProgram(Program& program, const ends::ProgramEnd& end);

// Room for the longest fatal error report.
inline constexpr std::size_t kFatalReportRoom = 96;

// The fatal error report line pair: CR LF, message, " in module CUEPAT2B at address ",
// the address, CR LF. Composed in the caller's `room` without allocating, so that the
// end without room for a string writes the same report; returns the text in `room`.
std::string_view fatalReport(const ends::ProgramEnd& end, std::span<char, kFatalReportRoom> room);

// main: the command-line tail of `argv`, consoleStart, the run, the end. Returns the
// exit status (0); an outside signal ends the process by that signal instead, once the
// terminal is restored. Running out of memory anywhere in it, the start included, is
// run-time error 7.
int runProgram(Program& program, int argc, const char* const* argv);

// The end of a program that has no room even to start its console or its program
// object: the report of error 7 at `where`, written without allocating to standard
// output (standard error when that does not take it). Nothing else was touched, so
// nothing is restored and no key is awaited. Returns the exit status, 0.
int endWithoutRoom(std::source_location where = std::source_location::current());

}  // namespace editor
