// The screens and questions of the editor's flow, each naming the step that follows it.
#pragma once

namespace editor {

enum class Step {
  summaryScreen,
  chooseFrame,
  frameView,
  commandKeys,
  editSound,
  editVolume,
  editPriority,
  editId,
  editType,
  quitScreen,
};

}  // namespace editor
