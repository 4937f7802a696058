#include "ends/program_end.h"

#include <cstdio>
#include <string_view>

namespace ends {

namespace {

// FNV-1a over the base name, folded to 16 bits: stable across checkouts and build
// directories, since the full path that the compiler records is not.
std::uint16_t fileHash(std::string_view path) {
  const auto slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (const char c : path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

}  // namespace

ProgramEnd locate(ProgramEnd end, const std::source_location& where) {
  end.segment = fileHash(where.file_name());
  end.offset = static_cast<std::uint16_t>(where.line());
  return end;
}

std::string formatAddress(const ProgramEnd& end) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(end.segment),
                static_cast<unsigned>(end.offset));
  return text;
}

void raiseRunTimeError(RunTimeError error, std::source_location where) {
  throw locate(ProgramEnd{EndKind::runTimeError, error, 0, 0, 0}, where);
}

void endProgram() { throw ProgramEnd{EndKind::normal, kNoError, 0, 0, 0}; }

void endOnBreak() { throw ProgramEnd{EndKind::breakKey, kNoError, 0, 0, 0}; }

void endOnSignal(int signalNumber) {
  throw ProgramEnd{EndKind::signal, kNoError, signalNumber, 0, 0};
}

}  // namespace ends
