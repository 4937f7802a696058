/*
 * Asks for a frame number and draws that frame's fields, as two steps that hand over by returning
 * the next Step. chooseFrame leaves the number and its base position in program.variables, and
 * showFrameView computes each file position from them, so it relies on chooseFrame having run
 * first.
 */
#include "editor/frame_view.h"

#include <string>

#include "console/number_entry.h"
#include "console/screen.h"
#include "editor/frame_fields.h"

namespace editor {

namespace {

constexpr std::string_view kFramePrompt = " Edit which frame ";
constexpr std::string_view kRule =
    " - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -";
constexpr std::string_view kFrameLabel = " FRAME #";
constexpr std::string_view kMenuPrompt = " Hit key: ";
constexpr std::string_view kMenuFirst =
    " [S] sound   [V] volume   [P] priority   [I] id   [T] type";
constexpr std::string_view kMenuSecond = "           [N] new     [Q] quit";
constexpr std::string_view kBlanks = "                                                ";
// After a field's value: overwrites what a longer earlier value left.
constexpr std::string_view kAfterValue = kBlanks.substr(0, 18);
constexpr std::string_view kPromptRowBlank = kBlanks.substr(0, 48);

constexpr int kPromptRow = 23;
constexpr int kViewRow = 10;

// Volume, priority, id and type share this path and the one fieldByte, so each call overwrites the
// value before it and the last field drawn is what remains there.
void showByteField(Program& program, const FieldPlace& field) {
  console::Console& c = program.console;
  EditorVariables& v = program.variables;
  v.fieldByte = readByte(program, fieldPosition(v.basePosition, field.distance));
  console::printText(c, field.label, false);
  console::printInteger(c, v.fieldByte, false);
  console::printText(c, kAfterValue, true);
}

}  // namespace

Step chooseFrame(Program& program) {
  console::Console& c = program.console;
  EditorVariables& v = program.variables;
  console::setColors(c, 14, 1);
  v.frameNumber = console::inputNumber(c, kFramePrompt);
  // Reset before the branches, so that each of the three returns leaves the same colours behind.
  console::setColors(c, 7, 0);
  if (v.frameNumber > v.totalFrames) return Step::summaryScreen;
  if (v.frameNumber == 0) return Step::quitScreen;
  // With 2 frames, 3 has already gone to the summary and 0 to the quit screen. Frame 2 gives 2 *
  // 204 - 168 = 240. Negative and fractional numbers also get here: 0.5 gives -66.
  v.basePosition = basePositionOf(v.frameNumber);
  return Step::frameView;
}

Step showFrameView(Program& program) {
  console::Console& c = program.console;
  EditorVariables& v = program.variables;
  console::moveCursor(c, kPromptRow, 1);
  console::printText(c, kPromptRowBlank, true);
  // The line break after the blanks moved the cursor off row 23, so drawing needs this explicit
  // start at row 10.
  console::moveCursor(c, kViewRow, 1);
  console::printText(c, "", true);
  console::printText(c, kRule, true);
  console::printText(c, kFrameLabel, false);
  console::printFloat(c, v.frameNumber, false);
  console::printText(c, kAfterValue, true);
  console::printText(c, "", true);
  console::setColors(c, 14, 0);
  // Sound is read as an integer into its own variable, which is why it does not go through
  // showByteField.
  v.soundValue = readInteger(program, fieldPosition(v.basePosition, kSound.distance));
  console::printText(c, kSound.label, false);
  console::printInteger(c, v.soundValue, false);
  console::printText(c, kAfterValue, true);
  showByteField(program, kVolume);
  showByteField(program, kPriority);
  showByteField(program, kId);
  showByteField(program, kType);
  console::printText(c, "", true);
  console::setColors(c, 14, 1);
  console::printText(c, kMenuPrompt, false);
  console::setColors(c, 7, 0);
  console::printText(c, kMenuFirst, true);
  console::printText(c, kMenuSecond, true);
  return Step::commandKeys;
}

}  // namespace editor
