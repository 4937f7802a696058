// Raw mode of a terminal, defined once for both terminals the program puts in it: the
// console, whose keys must arrive as their bytes, and a terminal named as the frame
// file, whose bytes must pass untranslated both ways.
#pragma once

#include <termios.h>

namespace terminal::tty {

enum class Output {
  keep,          // the console: output processing stays as the terminal had it
  untranslated,  // the frame file: eight-bit bytes out as they are, no parity
};

// `saved` in raw mode: no line editing, echo, signal keys, flow control or CR and NL
// translation of input; reads return at least one byte and never time out.
termios rawSettings(const termios& saved, Output output);

}  // namespace terminal::tty
