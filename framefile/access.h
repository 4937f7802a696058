// How the frame file is open: the first access the host granted of read and write,
// writing only, and reading only.
#pragma once

namespace framefile {

enum class Access { readWrite, writeOnly, readOnly };

}  // namespace framefile
