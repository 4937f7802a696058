// The console's start and end, and its two sync points.
#include "console/console.h"

#include <cstdlib>

#include "terminal/terminal_open.h"
#include "terminal/terminal_render.h"
#include "terminal/terminal_signals.h"
#include "terminal/terminal_waits.h"
#include "terminal/write_fully.h"

namespace console {

void consoleStart(Console& console) {
  const terminal::ClosedStreams closed = terminal::openClosedStandardStreams();
  int width = 80;
  int height = 25;
  // The one reading of TERM: below here the terminal family is an argument.
  const char* termName = std::getenv("TERM");
  console.clock = model::Clock{};
  terminal::openTerminal(console.terminal, termName == nullptr ? "" : termName, console.clock, width,
                         height);
  // The cursor starts at row 1, column 1: the first screen operation is always a clear.
  console.screen = model::makeScreenState(width, height);
  // The one choice of where keys come from and where printed text goes. A headless
  // program counts both streams as redirected.
  console.source = terminal::isRedirected(console.terminal, 0) ? InputSource::redirectedBytes
                                                     : InputSource::terminalKeys;
  console.target = terminal::isRedirected(console.terminal, 1) ? OutputTarget::redirectedBytes
                                                     : OutputTarget::screen;
  console.keyboard.inputFd = 0;
  // Legacy keys read the same either way, so the protocol's forms are decoded from the
  // start, also while a stop has switched it off.
  console.keyboard.decoder.exactKeys = console.terminal.exactKeys;
  // An output closed at start takes nothing: the /dev/null in its place would swallow
  // the fatal report, which then goes to standard error as for a broken output.
  console.output.fd = closed.output ? -1 : 1;
  console.output.toFile = console.target == OutputTarget::redirectedBytes &&
                          console.output.fd >= 0 && terminal::writesNeverWait(1);
}

bool standardStreamsOnConsole(const Console& console) {
  return console.source != InputSource::redirectedBytes &&
         console.target == OutputTarget::screen;
}

void consoleEnd(Console& console) {
  flushOutput(console);
  // A held terminal draws nothing more, so its cursor stays after the plain bytes.
  terminal::closeTerminal(console.terminal, console.screen, terminal::EndCursor::atScreenCursor);
}

void endsWithTheProcess(Console& console) { terminal::leaveHandlersToTheExit(console.terminal); }

Console makeHeadlessConsole(int width, int height) {
  Console console;
  console.screen = model::makeScreenState(width, height);
  console.source = InputSource::keyScript;
  console.target = OutputTarget::screen;
  console.clock = model::drivenClock();
  return console;
}

bool flushOutput(Console& console) {
  RedirectedOutput& output = console.output;
  if (output.buffer.empty()) return true;
  // Standard output is the terminal: the text goes where it can be read
  // (placePlainText), and then stands there outside the model, so that a later redraw
  // (after a resize) must not erase it. A closed or broken output loses its text but
  // never stops the program.
  const bool onTerminal = console.target == OutputTarget::screen;
  if (onTerminal) terminal::placePlainText(console.terminal, console.screen, output.buffer);
  const bool written = output.fd >= 0 && (output.toFile ? terminal::writeToFile(output.fd, output.buffer)
                                                         : terminal::writeFully(output.fd, output.buffer));
  output.buffer.clear();
  if (onTerminal) terminal::holdTerminal(console.terminal);
  return written;
}

void writeStandardError(const Console& console, std::string_view bytes) {
  if (console.output.errorFd >= 0) terminal::writeFully(console.output.errorFd, bytes);
}

void writeBeforeStart(std::string_view bytes) {
  if (!terminal::writeFully(1, bytes)) terminal::writeFully(2, bytes);
}

bool writePlain(Console& console, std::string_view bytes) {
  syncConsole(console);
  console.output.buffer.append(bytes);
  return flushOutput(console);
}

void pauseOnTerminal(Console& console, model::ClockDuration length) {
  const model::ClockTime deadline = model::clockNow(console.clock) + length;
  terminal::sleepHandlingSignals(console.terminal, console.screen, console.clock, deadline);
}

std::optional<dev_t> consoleDevice(const Console& console) {
  return terminal::consoleDeviceNumber(console.terminal);
}

void endProcessBySignal(int signalNumber) { terminal::killBySignal(signalNumber); }

void syncConsole(Console& console) {
  terminal::syncTerminal(console.terminal, console.screen);
  flushOutput(console);
}

}  // namespace console
