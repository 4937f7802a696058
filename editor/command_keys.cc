/*
 * Turns a key press into the next Step, and stores an edited value in the frame file. The edits
 * depend on v.basePosition, which must already hold the chosen frame's base. They return
 * Step::frameView, so the screen shows what the file now holds rather than the typed number.
 */
#include "editor/command_keys.h"

#include "console/key_poll.h"
#include "console/number_entry.h"
#include "console/screen.h"
#include "ends/program_end.h"
#include "editor/rounding.h"

namespace editor {

namespace {

struct Command {
  std::string_view key;
  Step step;
};

// Compared in this order, as whole texts.
constexpr Command kCommands[] = {
    {"q", Step::quitScreen}, {"n", Step::summaryScreen}, {"v", Step::editVolume},
    {"s", Step::editSound},  {"p", Step::editPriority},  {"i", Step::editId},
    {"t", Step::editType},
};

}  // namespace

Step runCommandKeys(Program& program) {
  EditorVariables& v = program.variables;
  for (;;) {
    v.commandKey = console::toLowerCase(console::pollKey(program.console));
    if (v.commandKey.empty()) {
      console::sleepBetweenPolls(program.console);
      continue;
    }
    // A key that is not in the table leads straight to the next poll, without a sleep.
    // Lower-casing first lets Q and q both quit.
    for (const Command& command : kCommands) {
      if (v.commandKey == command.key) return command.step;
    }
  }
}

Step editByteField(Program& program, const FieldPlace& field) {
  EditorVariables& v = program.variables;
  console::printText(program.console, "", true);
  v.typedValue = console::inputNumber(program.console, field.prompt);
  // Too large an entry is limited, so 300 is stored as 255; one that rounds below zero raises the
  // error instead.
  if (v.typedValue > 255) v.typedValue = 255;
  const std::int16_t n = roundToInt16(v.typedValue);
  if (n < 0 || n > 255) ends::raiseRunTimeError(ends::kIllegalFunctionCall);
  v.fieldByte = static_cast<std::uint8_t>(n);
  writeByte(program, fieldPosition(v.basePosition, field.distance), v.fieldByte);
  return Step::frameView;
}

Step editSound(Program& program) {
  EditorVariables& v = program.variables;
  console::printText(program.console, "", true);
  v.typedValue = console::inputNumber(program.console, kSound.prompt);
  // Only the upper end is limited here: 40000 becomes 32767, while negative values stay, as Sound
  // is signed.
  if (v.typedValue > 32767) v.typedValue = 32767;
  v.soundValue = roundToInt16(v.typedValue);
  writeInteger(program, fieldPosition(v.basePosition, kSound.distance), v.soundValue);
  return Step::frameView;
}

}  // namespace editor
