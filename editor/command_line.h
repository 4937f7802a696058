// The frame file name from the command line. The command-line tail is the program's
// arguments joined by single blanks (there are no options).
#pragma once

#include <string>
#include <string_view>

#include "framefile/file_name.h"

namespace editor {

std::string commandLineTail(int argc, const char* const* argv);

// The name as typed: leading blanks skipped, the tail cut at a CR or NUL. It is opened
// in this spelling, so that a host file system that tells upper from lower case finds
// and creates the file the user typed.
std::string typedFileName(std::string_view tail);

// The typed name as codes, with each code's host spelling: where it is UTF-8 text whose
// characters all have code page 437 codes, one code per character (so "ä.frm" is five
// characters for the name rules, and names the host file "ä.frm" in its UTF-8 bytes);
// other names one code per byte, spelled as that byte.
framefile::TypedName typedName(std::string_view tail);

// The name as shown: the typed name's codes with a..z upper-cased; trailing blanks stay.
std::string commandLineFileName(std::string_view tail);

}  // namespace editor
