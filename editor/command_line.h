// The frame file name from the command line. The command-line tail is the program's
// arguments joined by single blanks (there are no options).
#pragma once

#include <string>
#include <string_view>

namespace editor {

std::string commandLineTail(int argc, const char* const* argv);

// The name as typed: leading blanks skipped, the tail cut at a CR or NUL. It is opened
// in this spelling, so that a host file system that tells upper from lower case finds
// and creates the file the user typed.
std::string typedFileName(std::string_view tail);

// The name as shown: the typed name with a..z upper-cased; trailing blanks stay.
std::string commandLineFileName(std::string_view tail);

}  // namespace editor
