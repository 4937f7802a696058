// The program object: the console, the open frame file and the editor variables,
// owned together for one run and passed by reference to every screen of the flow.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "framefile/frame_file.h"

namespace editor {

struct EditorVariables {
  std::int16_t frameCount = 0;   // read from the header each time the summary is drawn
  float totalFrames = 0;         // frameCount, the bound for the frame number
  float frameNumber = 0;         // as typed: neither rounded nor checked for sign or fraction
  float basePosition = 0;        // frameNumber * 204 - 168, stored as a Single
  std::int16_t soundValue = 0;
  std::uint8_t fieldByte = 0;
  std::string commandKey;
  float typedValue = 0;
};

struct Program {
  console::Console console;
  // False while consoleStart has not finished (main's start): a console that did not
  // start knows no keyboard to wait on, so an end there awaits no key.
  bool consoleStarted = true;
  framefile::FrameFile frameFile;
  int fileNumber = 0;
  std::string commandLineTail;
  EditorVariables variables;
};

}  // namespace editor
