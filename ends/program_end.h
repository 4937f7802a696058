// The ends of the program. Every end (normal, fatal run-time error, break, outside
// signal) is thrown as one ProgramEnd value that only main catches; main then writes
// what the end writes, closes the frame file and restores the terminal. RAII does the
// rest, so every end cleans up the same way.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

#include "ends/run_time_error.h"

namespace ends {

enum class EndKind { normal, runTimeError, breakKey, signal };

struct ProgramEnd {
  EndKind kind = EndKind::normal;
  RunTimeError errorNumber = kNoError;  // for EndKind::runTimeError
  int signalNumber = 0;                 // for EndKind::signal
  std::uint16_t segment = 0;            // address of the failing step, see locate
  std::uint16_t offset = 0;
};

// Ends the program with the fatal error report of run-time error `error`.
// `where` is the call site of the failing step; callers that fail on behalf of their
// own caller pass their caller's location through.
[[noreturn]] void raiseRunTimeError(RunTimeError error,
                                    std::source_location where = std::source_location::current());

// The normal end: no text, no key wait.
[[noreturn]] void endProgram();

// The break end: "*Break*" after the typed text.
[[noreturn]] void endOnBreak();

// An outside signal (SIGTERM, SIGHUP, SIGUSR1 ...: any that ends a process by default)
// that ends the process by itself once the terminal is restored and the file closed.
[[noreturn]] void endOnSignal(int signalNumber);

// The report's address of a call site: segment = 16-bit hash of the source file's base
// name, offset = its line. Formatted "%04X:%04X".
ProgramEnd locate(ProgramEnd end, const std::source_location& where);
std::string formatAddress(const ProgramEnd& end);

}  // namespace ends
