#include "editor/command_line.h"

#include "framefile/file_name.h"

namespace editor {

std::string commandLineTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

std::string typedFileName(std::string_view tail) {
  const auto end = tail.find_first_of(std::string_view("\r\0", 2));
  if (end != std::string_view::npos) tail = tail.substr(0, end);
  const auto start = tail.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(tail.substr(start));
}

std::string commandLineFileName(std::string_view tail) {
  return framefile::upperCased(typedFileName(tail));
}

}  // namespace editor
