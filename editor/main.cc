// cuepatch: patch the cue fields of a frame file in place.
#include "editor/command_line.h"
#include "editor/program_run.h"

int main(int argc, char** argv) {
  editor::Program program;
  return editor::runProgram(program, editor::commandLineTail(argc, argv));
}
