// The console: the screen model, the terminal that shows it, the keyboard, the clock,
// and where input comes from and output goes, both chosen once at start. One Console is
// owned by the program object and passed by reference; tests make a headless one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/clock.h"
#include "console/keyboard_state.h"
#include "model/screen_state.h"
#include "terminal/terminal.h"

namespace console {

// Standard output when it is not the console: printed text goes out as bytes through
// one buffer, flushed before every wait for input and at every end.
struct RedirectedOutput {
  int fd = 1;       // -1: standard output was closed at start, so its text goes nowhere
  int errorFd = 2;  // standard error: takes the fatal report too when `fd` lost it
  bool toFile = false;  // `fd` is a file or the null device: writes never wait (writesNeverWait)
  std::string buffer;
  int column = 1;  // column count of the output, for the fit rule
};

// Where the keys come from. Read only by the keyboard (keyboard.cc) and by
// standardStreamsOnConsole.
enum class InputSource : std::uint8_t {
  terminalKeys,     // the console terminal's keys, decoded
  keyScript,        // a headless console: the keys of keyboard.script (tests)
  redirectedBytes,  // standard input is redirected: each byte stands for a key
};

// Where printed text goes. Read only by the screen output (screen.cc), flushOutput and
// standardStreamsOnConsole.
enum class OutputTarget : std::uint8_t {
  screen,           // the screen model, drawn on the terminal when there is one
  redirectedBytes,  // standard output is redirected: the printed codes as bytes
};

struct Console {
  model::ScreenState screen;
  terminal::Terminal terminal;
  KeyboardState keyboard;
  RedirectedOutput output;
  InputSource source = InputSource::keyScript;
  OutputTarget target = OutputTarget::screen;
  model::Clock clock = model::drivenClock();
};

// Start of the program: opens the console terminal (/dev/tty, else the one terminal of
// standard input and output) if there is one, takes W x H by the size rule, chooses
// the input source and the output target by the redirection of standard input and
// output, takes the real clock, saves the terminal settings and switches them to raw
// mode (no break checking). Nothing on the screen changes.
void consoleStart(Console& console);

// Neither standard input nor standard output is redirected (the fatal report then
// awaits a key). A headless test console counts as on the console.
bool standardStreamsOnConsole(const Console& console);

// Every end: flushes redirected output; if any screen operation ran, draws the last
// differences and shows the cursor at the model's cursor in the default shape, unless
// plain bytes (a report) were written to the terminal after the screen: the terminal is
// then held, and its cursor stays after them. Restores the terminal settings exactly as
// they were at start.
void consoleEnd(Console& console);

// For main's own run, whose process exits right after consoleEnd: the end leaves the
// signal dispositions to die with the process instead of putting them back.
void endsWithTheProcess(Console& console);

// A console with no terminal: the screen model works in memory, nothing is drawn, keys
// come only from keyboard.script and the clock is of the driven form. Neither stream is
// redirected.
Console makeHeadlessConsole(int width = 80, int height = 25);

// Writes the redirected-output buffer to its descriptor. When standard output is the
// terminal, those bytes stand on it outside the model, so the terminal is held
// (holdTerminal): nothing is drawn over them any more. Returns false when the bytes did
// not all get there (a full device, a pipe whose reader has gone); they are dropped
// either way, and the program goes on.
bool flushOutput(Console& console);

// Writes `bytes` to standard error as they are (the fatal report, when standard output
// lost it). A failure there is not reported anywhere.
void writeStandardError(const Console& console, std::string_view bytes);

// Writes `bytes` to standard output, or to standard error when standard output does not
// take them, at once and without allocating: the report of a program that had no room
// to start its console.
void writeBeforeStart(std::string_view bytes);

// Writes `bytes` to standard output as they are, after the screen is brought up to
// date: on the terminal they start at the screen's cursor and stay after it (the
// terminal is held), and redirected output keeps its order with them. False when
// standard output did not take them.
bool writePlain(Console& console, std::string_view bytes);

// Pauses for `length` on the console's clock while the terminal shows what was written
// last, handling signals meanwhile as every wait does. The driven clock is moved on by
// `length` at once.
void pauseOnTerminal(Console& console, model::ClockDuration length);

// The device number of the console's terminal, none when headless: the frame file may
// not be that terminal.
std::optional<dev_t> consoleDevice(const Console& console);

// After the end (consoleEnd, the file closed): ends the process by `signalNumber`, the
// outside signal that ended the program, under its default disposition.
[[noreturn]] void endProcessBySignal(int signalNumber);

// Brings the terminal up to date with the model (nothing when headless) and flushes
// redirected output: the sync point before every wait, beep and end.
void syncConsole(Console& console);

}  // namespace console
