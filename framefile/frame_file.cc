#include "framefile/frame_file.h"

namespace framefile {

FrameFile::~FrameFile() = default;

}  // namespace framefile
