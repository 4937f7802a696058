// cuepatch: patch the cue fields of a frame file in place.
#include <new>

#include "editor/memory_reserve.h"
#include "editor/program_run.h"

int main(int argc, char** argv) {
  if (!editor::keepMemoryForTheEnd()) return editor::endWithoutRoom();
  try {
    editor::Program program;
    return editor::runProgram(program, argc, argv);
  } catch (const std::bad_alloc&) {
    // No room for the program object itself; every later step ends with its report.
    return editor::endWithoutRoom();
  }
}
