// The console's start and end, and its two sync points.
#include "console/console.h"

namespace console {

void consoleStart(Console& console) {
  const ClosedStreams closed = openClosedStandardStreams();
  int width = 80;
  int height = 25;
  openTerminal(console.terminal, width, height);
  // The cursor starts at row 1, column 1: the first screen operation is always a clear.
  console.screen = makeScreenState(width, height);
  // The one choice of where keys come from and where printed text goes. A headless
  // program counts both streams as redirected.
  console.source = isRedirected(console.terminal, 0) ? InputSource::redirectedBytes
                                                     : InputSource::terminalKeys;
  console.target = isRedirected(console.terminal, 1) ? OutputTarget::redirectedBytes
                                                     : OutputTarget::screen;
  console.clock = Clock{};
  console.keyboard.inputFd = 0;
  // An output closed at start takes nothing: the /dev/null in its place would swallow
  // the fatal report, which then goes to standard error as for a broken output.
  console.output.fd = closed.output ? -1 : 1;
}

bool standardStreamsOnConsole(const Console& console) {
  return console.source != InputSource::redirectedBytes &&
         console.target == OutputTarget::screen;
}

void consoleEnd(Console& console) {
  flushOutput(console);
  // A held terminal draws nothing more, so its cursor stays after the plain bytes.
  closeTerminal(console.terminal, console.screen, EndCursor::atScreenCursor);
}

Console makeHeadlessConsole(int width, int height) {
  Console console;
  console.screen = makeScreenState(width, height);
  console.source = InputSource::keyScript;
  console.target = OutputTarget::screen;
  console.clock = drivenClock();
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
  if (onTerminal) placePlainText(console.terminal, console.screen, output.buffer);
  const bool written = output.fd >= 0 && writeFully(output.fd, output.buffer);
  output.buffer.clear();
  if (onTerminal) holdTerminal(console.terminal);
  return written;
}

void writeStandardError(const Console& console, std::string_view bytes) {
  if (console.output.errorFd >= 0) writeFully(console.output.errorFd, bytes);
}

void writeBeforeStart(std::string_view bytes) {
  if (!writeFully(1, bytes)) writeFully(2, bytes);
}

bool writePlain(Console& console, std::string_view bytes) {
  syncConsole(console);
  console.output.buffer.append(bytes);
  return flushOutput(console);
}

void pauseOnTerminal(Console& console, ClockDuration length) {
  const ClockTime deadline = clockNow(console.clock) + length;
  sleepHandlingSignals(console.terminal, console.screen,
                       sleepMilliseconds(console.clock, deadline));
  reachDeadline(console.clock, deadline);
}

std::optional<unsigned long> consoleDevice(const Console& console) {
  return consoleDeviceNumber(console.terminal);
}

void syncConsole(Console& console) {
  syncTerminal(console.terminal, console.screen);
  flushOutput(console);
}

}  // namespace console
