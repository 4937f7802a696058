// The console's start and end, and its two sync points.
#include "console/console.h"

namespace console {

void consoleStart(Console& console) {
  openClosedStandardStreams();
  int width = 80;
  int height = 25;
  openTerminal(console.terminal, width, height);
  // The cursor starts at row 1, column 1: the first screen operation is always a clear.
  console.screen = makeScreenState(width, height);
  console.stdinRedirected = isRedirected(console.terminal, 0);
  console.stdoutRedirected = isRedirected(console.terminal, 1);
  console.keyboard.inputFd = 0;
  console.output.fd = 1;
}

void consoleEnd(Console& console, bool keepTerminalCursor) {
  flushOutput(console);
  closeTerminal(console.terminal, console.screen,
                keepTerminalCursor ? EndCursor::afterReport : EndCursor::atScreenCursor);
}

Console makeHeadlessConsole(int width, int height) {
  Console console;
  console.screen = makeScreenState(width, height);
  return console;
}

bool flushOutput(Console& console) {
  RedirectedOutput& output = console.output;
  if (output.buffer.empty()) return true;
  // On the terminal, the text goes where it can be read (placePlainText). A closed or
  // broken output loses its text but never stops the program.
  if (!console.stdoutRedirected) placePlainText(console.terminal, console.screen, output.buffer);
  const bool written = output.fd >= 0 && writeFully(output.fd, output.buffer);
  output.buffer.clear();
  // Standard output is the terminal: what was written stands there outside the model,
  // and a later redraw (after a resize) must not erase it.
  if (!console.stdoutRedirected) holdTerminal(console.terminal);
  return written;
}

void writeStandardError(const Console& console, std::string_view bytes) {
  if (console.output.errorFd >= 0) writeFully(console.output.errorFd, bytes);
}

bool writePlain(Console& console, std::string_view bytes) {
  syncConsole(console);
  console.output.buffer.append(bytes);
  return flushOutput(console);
}

void pauseOnTerminal(Console& console, int milliseconds) {
  if (console.terminal.fd < 0) return;
  sleepHandlingSignals(console.terminal, console.screen, milliseconds);
}

std::optional<unsigned long> consoleDevice(const Console& console) {
  return consoleDeviceNumber(console.terminal);
}

void syncConsole(Console& console) {
  syncTerminal(console.terminal, console.screen);
  flushOutput(console);
}

}  // namespace console
