#include "editor/program_run.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <new>

#include "console/keyboard.h"
#include "editor/command_line.h"
#include "editor/memory_reserve.h"
#include "editor/program_flow.h"

namespace editor {

namespace {

constexpr std::string_view kModuleName = "CUEPAT2B";
// Long enough to read that a key is awaited; keys typed meanwhile are dropped.
constexpr auto kPauseBeforeKeyWait = std::chrono::milliseconds(500);

// The one end whose text must not be lost: when standard output refuses it (a full
// device, a pipe whose reader has gone), it goes to standard error as well.
void writeReport(Program& program, const ends::ProgramEnd& end) {
  std::array<char, kFatalReportRoom> room;
  const std::string_view report = fatalReport(end, room);
  console::Console& c = program.console;
  if (!console::writePlain(c, report)) console::writeStandardError(c, report);
}

void hitAnyKey(Program& program) {
  console::writePlain(program.console, "\r\nHit any key to return to system");
  // Keys pressed in the moment the report appears are not taken as the answer.
  console::pauseOnTerminal(program.console, kPauseBeforeKeyWait);
  console::discardTypeAhead(program.console);
  console::waitForAnyKeyPress(program.console);
  console::writePlain(program.console, "\r\n");
}

}  // namespace

std::string_view fatalReport(const ends::ProgramEnd& end, std::span<char, kFatalReportRoom> room) {
  const std::string_view message = ends::errorMessage(end.errorNumber);
  const int length = std::snprintf(
      room.data(), room.size(), "\r\n%.*s in module %.*s at address %04X:%04X\r\n",
      static_cast<int>(message.size()), message.data(), static_cast<int>(kModuleName.size()),
      kModuleName.data(), static_cast<unsigned>(end.segment), static_cast<unsigned>(end.offset));
  if (length <= 0) return {};
  return {room.data(), std::min(static_cast<std::size_t>(length), room.size() - 1)};
}

ends::ProgramEnd finishProgram(Program& program, const ends::ProgramEnd& end) {
  // Whatever ended the program, the end may need the room that was kept for it.
  releaseMemoryForTheEnd();
  console::Console& c = program.console;
  const bool reportOnTerminal =
      end.kind == ends::EndKind::runTimeError || end.kind == ends::EndKind::breakKey;
  if (end.kind == ends::EndKind::breakKey) {
    console::discardTypeAhead(c);
    console::writePlain(program.console, "*Break*");
  } else if (end.kind == ends::EndKind::runTimeError) {
    writeReport(program, end);
  }
  framefile::closeFrameFile(program.frameFile);
  ends::ProgramEnd finalEnd = end;
  if (reportOnTerminal && program.consoleStarted && console::standardStreamsOnConsole(c)) {
    try {
      hitAnyKey(program);
    } catch (const ends::ProgramEnd& interrupted) {
      // An outside signal or a hangup during the wait: the end goes on as that one.
      finalEnd = interrupted;
    }
  }
  // A report written to the terminal leaves the terminal's cursor after it.
  console::consoleEnd(c);
  return finalEnd;
}

ends::ProgramEnd runFromStart(Program& program) {
  try {
    try {
      program.fileNumber =
          framefile::openFrameFile(program.frameFile, typedName(program.commandLineTail),
                                   console::consoleDevice(program.console));
      runEditor(program);
    } catch (const std::bad_alloc&) {
      ends::raiseRunTimeError(ends::kOutOfMemory);
    }
  } catch (const ends::ProgramEnd& end) {
    return finishProgram(program, end);
  }
}

namespace {

// The start: the command line and consoleStart, where running out of memory is error 7
// as it is everywhere later; then the run.
ends::ProgramEnd startAndRun(Program& program, int argc, const char* const* argv) {
  program.consoleStarted = false;
  try {
    try {
      program.commandLineTail = commandLineTail(argc, argv);
      console::consoleStart(program.console);
      // The process exits right after the end: the dispositions need not be put back.
      console::endsWithTheProcess(program.console);
      program.consoleStarted = true;
    } catch (const std::bad_alloc&) {
      ends::raiseRunTimeError(ends::kOutOfMemory);
    }
  } catch (const ends::ProgramEnd& end) {
    return finishProgram(program, end);
  }
  return runFromStart(program);
}

}  // namespace

int runProgram(Program& program, int argc, const char* const* argv) {
  const ends::ProgramEnd end = startAndRun(program, argc, argv);
  if (end.kind == ends::EndKind::signal) console::endProcessBySignal(end.signalNumber);
  return 0;
}

int endWithoutRoom(std::source_location where) {
  const ends::ProgramEnd end = ends::locate(
      ends::ProgramEnd{ends::EndKind::runTimeError, ends::kOutOfMemory, 0, 0, 0}, where);
  std::array<char, kFatalReportRoom> room;
  const std::string_view report = fatalReport(end, room);
  if (!report.empty()) console::writeBeforeStart(report);
  return 0;
}

}  // namespace editor
