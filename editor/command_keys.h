// The command keys of the frame view and the field edits. Each edit asks for a value,
// brings it into the field's range, writes that one field at once and shows the frame
// again, read back from the file.
#pragma once

#include "editor/frame_fields.h"
#include "editor/program.h"
#include "editor/step.h"

namespace editor {

// Polls until a command key arrives (sleeping, not spinning, while none is waiting).
Step runCommandKeys(Program& program);

Step editSound(Program& program);

// Volume, Priority, ID or Type.
Step editByteField(Program& program, const FieldPlace& field);

}  // namespace editor
