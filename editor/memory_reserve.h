// Room kept for the end of a program that runs out of memory. When an allocation fails,
// the reserve is given back and the allocation fails with std::bad_alloc, which the
// steps turn into run-time error 7 "Out of memory"; the end then has the reserve's room
// for throwing that end, the report and restoring the terminal. Memory is the process's,
// so the reserve is too: only main keeps one (tests that run many programs in one
// process keep none, and their ends lose nothing by it).
#pragma once

namespace editor {

// Allocates the reserve and has a failing allocation give it back first. False when
// there is no room even for that: the program cannot be sure of any allocation then.
bool keepMemoryForTheEnd();

// Gives the reserve back (nothing when none is kept): at every end, which may need the
// room whatever ended the program.
void releaseMemoryForTheEnd();

}  // namespace editor
