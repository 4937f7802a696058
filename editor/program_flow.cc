/*
 * Maps each Step to the function that carries it out and feeds the result back in, with one
 * Program passed through the whole session.
 */
#include "editor/program_flow.h"

#include "editor/command_keys.h"
#include "editor/frame_view.h"
#include "editor/summary_screen.h"

namespace editor {

Step runStep(Program& program, Step step) {
  switch (step) {
    case Step::summaryScreen: return showSummaryScreen(program);
    case Step::chooseFrame: return chooseFrame(program);
    case Step::frameView: return showFrameView(program);
    case Step::commandKeys: return runCommandKeys(program);
    case Step::editSound: return editSound(program);
    case Step::editVolume: return editByteField(program, kVolume);
    case Step::editPriority: return editByteField(program, kPriority);
    case Step::editId: return editByteField(program, kId);
    case Step::editType: return editByteField(program, kType);
    case Step::quitScreen: break;
  }
  // This call has to leave by throwing: no Step is returned after it, and running off the end here
  // would be undefined behaviour.
  showQuitScreen(program);  // the banner, then the normal end
}

void runEditor(Program& program) {
  Step step = Step::summaryScreen;
  for (;;) step = runStep(program, step);
}

}  // namespace editor
