/*
 * Creates the program's ends as thrown ProgramEnd values and supplies the texts for reporting
 * them. A run-time error gets a source place through locate, while the normal, break and signal
 * ends carry a zero address.
 */
#include "editor/program_end.h"

#include <cstdio>
#include <string_view>

namespace editor {

namespace {

// FNV-1a over the base name, folded to 16 bits: stable across checkouts and build
// directories, since the full path that the compiler records is not.
std::uint16_t fileHash(std::string_view path) {
  const auto slash = path.find_last_of('/');
  // "editor/main.cc" is hashed as "main.cc"; a path without a slash is hashed whole. Files with
  // the same base name therefore share a hash.
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (const char c : path) {
    // Where char is signed, a byte above 127 would otherwise sign-extend and flip the upper 24
    // bits too.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  // Both halves count: 0x12345678 folds to 0x1234 ^ 0x5678 = 0x444C.
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

}  // namespace

ProgramEnd locate(ProgramEnd end, const std::source_location& where) {
  end.segment = fileHash(where.file_name());
  end.offset = static_cast<std::uint16_t>(where.line());
  return end;
}

std::string formatAddress(const ProgramEnd& end) {
  // Four digits, the colon, four digits and the terminating null fill exactly 10 characters.
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(end.segment),
                static_cast<unsigned>(end.offset));
  return text;
}

void raiseRunTimeError(int number, std::source_location where) {
  throw locate(ProgramEnd{EndKind::runTimeError, number, 0, 0, 0}, where);
}

void endProgram() { throw ProgramEnd{EndKind::normal, 0, 0, 0, 0}; }

void endOnBreak() { throw ProgramEnd{EndKind::breakKey, 0, 0, 0, 0}; }

// The values are positional: the error number stays 0 and the signal number comes third.
void endOnSignal(int signalNumber) { throw ProgramEnd{EndKind::signal, 0, signalNumber, 0, 0}; }

std::string errorMessageText(int number) {
  switch (number) {
    case 5: return "Illegal function call";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 13: return "Type mismatch";
    case 24: return "Device timeout";
    case 25: return "Device fault";
    case 27: return "Out of paper";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 57: return "Device I/O error";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 63: return "Bad record number";
    case 64: return "Bad file name";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 72: return "Disk-media error";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    // Unlisted numbers, such as 54, still yield a text.
    default: return "Unprintable error";
  }
}

}  // namespace editor
