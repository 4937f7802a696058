/*
 * Asks for a frame number and draws that frame's cue fields with the key menu. chooseFrame must
 * come first: it sets v.frameNumber and v.basePosition, from which showFrameView computes the
 * field positions. After an edit the view is drawn again over its old text without clearing the
 * screen, which is why blanks follow the values.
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
// Constants, not std::string objects: nothing may allocate before main, where running
// out of memory could not be reported.
constexpr std::string_view kPromptRowBlank = "                                                ";
// Overwrites what a longer earlier value left.
constexpr std::string_view kAfterValue = kPromptRowBlank.substr(0, 18);

constexpr int kPromptRow = 23;
// The view's twelve lines from row 10 leave the cursor on row 22; an edit's empty line then puts
// its prompt on row 23, which is kPromptRow.
constexpr int kViewRow = 10;

// The read comes before the label, so a failing read stops before any of this row is drawn.
void showByteField(Program& program, const FieldWindow& window, const FieldPlace& field) {
  console::Console& c = program.console;
  EditorVariables& v = program.variables;
  v.fieldByte = readByte(program, window, fieldPosition(v.basePosition, field.distance));
  console::printText(c, field.label, false);
  console::printInteger(c, v.fieldByte, false);
  console::printText(c, kAfterValue, true);
}

}  // namespace

Step chooseFrame(Program& program) {
  console::Console& c = program.console;
  EditorVariables& v = program.variables;
  console::setColors(c, console::kYellow, console::kBlue);
  v.frameNumber = console::inputNumber(c, kFramePrompt);
  console::setColors(c, console::kLightGrey, console::kBlack);
  // With 10 frames, 11 leads to the summary and 0 quits; both leave v.basePosition as it was.
  if (v.frameNumber > v.totalFrames) return Step::summaryScreen;
  if (v.frameNumber == 0) return Step::quitScreen;
  v.basePosition = basePositionOf(v.frameNumber);
  return Step::frameView;
}

Step showFrameView(Program& program) {
  console::Console& c = program.console;
  EditorVariables& v = program.variables;
  console::moveCursor(c, kPromptRow, 1);
  console::printText(c, kPromptRowBlank, true);
  console::moveCursor(c, kViewRow, 1);
  console::printText(c, "", true);
  console::printText(c, kRule, true);
  console::printText(c, kFrameLabel, false);
  console::printFloat(c, v.frameNumber, false);
  console::printText(c, kAfterValue, true);
  console::printText(c, "", true);
  console::setColors(c, console::kYellow, console::kBlack);
  // One read for the five fields; each row still takes its field just before it is drawn.
  const FieldWindow window = readFieldWindow(program, v.basePosition);
  // For frame 1 the base is 204 - 168 = 36, so Sound takes positions 41 and 42, Priority 45,
  // Volume 46, ID 47 and Type 48.
  v.soundValue = readInteger(program, window, fieldPosition(v.basePosition, kSound.distance));
  console::printText(c, kSound.label, false);
  console::printInteger(c, v.soundValue, false);
  console::printText(c, kAfterValue, true);
  showByteField(program, window, kVolume);
  showByteField(program, window, kPriority);
  showByteField(program, window, kId);
  showByteField(program, window, kType);
  console::printText(c, "", true);
  console::setColors(c, console::kYellow, console::kBlue);
  console::printText(c, kMenuPrompt, false);
  // Set back before returning, so that an edit's prompt and the next blanking of row 23 do not
  // come out on blue.
  console::setColors(c, console::kLightGrey, console::kBlack);
  console::printText(c, kMenuFirst, true);
  console::printText(c, kMenuSecond, true);
  return Step::commandKeys;
}

}  // namespace editor
