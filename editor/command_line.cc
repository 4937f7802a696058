/*
 * Builds the frame file's name from the program arguments: commandLineTail joins them,
 * typedFileName trims the result, typedName pairs its codes with the host spelling, and
 * commandLineFileName upper-cases those codes for display.
 */
#include "editor/command_line.h"

#include "model/cp437_text.h"
#include "framefile/file_name.h"

namespace editor {

std::string commandLineTail(int argc, const char* const* argv) {
  std::string tail;
  // Starts at 1 to leave out the program's own name.
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

std::string typedFileName(std::string_view tail) {
  // The explicit length 2 keeps the NUL in the search set; a plain literal would end before it.
  const auto end = tail.find_first_of(std::string_view("\r\0", 2));
  if (end != std::string_view::npos) tail = tail.substr(0, end);
  const auto start = tail.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(tail.substr(start));
}

framefile::TypedName typedName(std::string_view tail) {
  const std::string typed = typedFileName(tail);
  std::optional<model::Cp437Text> text = model::cp437FromUtf8(typed);
  // Plain ASCII, or bytes that are no such text: one code per byte.
  if (!text || text->codes == typed) return framefile::typedAsBytes(typed);
  return framefile::TypedName{std::move(text->codes), typed, std::move(text->starts)};
}

std::string commandLineFileName(std::string_view tail) {
  return framefile::upperCased(typedName(tail).codes);
}

}  // namespace editor
