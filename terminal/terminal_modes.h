// The modes the program sets on the console terminal while its screen is shown, as
// bytes that set them and bytes that give them back, by terminal family. They are chosen
// from TERM once, at open, with a table of their own rather than terminfo, which the
// program does not read.
#pragma once

#include <string>
#include <string_view>

namespace terminal {

// `enter` goes out before the first screen is drawn, and again after a continue; `leave`
// at every end, stop and crash that follows an enter, before the terminal's default look
// (kDefaultLook). Where the family takes them, they hold:
// - keypad transmit (terminfo smkx and rmkx), in which the cursor keys and the keypad
//   send their SS3 forms and every key has one sequence of its own;
// - Alt as an ESC prefix (mode 1036) where Alt would otherwise set the eighth bit (xterm,
//   mlterm), the user's own setting saved before (XTSAVE) and put back after (XTRESTORE;
//   reset first, so that a terminal without XTRESTORE is left with its default);
// - a light grey cursor (OSC 12, #d0d0d0), which shows on the light grey on black screen
//   whatever the terminal's theme, given back as the terminal's own colour (OSC 112).
//   Not white: xterm draws a cursor of its default background's colour (white) in the
//   cell's own background, black here.
// Each only where the family takes it and can give it back: the cursor colour in xterm,
// VTE, kitty, alacritty and tmux; the Linux console takes none of them; st and GNU
// screen only keypad transmit.
// mlterm draws its cursor in its default foreground, whatever OSC 12 says, and has no
// OSC 112 or 110: there the default foreground (OSC 10) is set light grey instead
// (kLightForeground; no cell of the screen shows it, each has colours of its own) and
// given back as the colour that the terminal reported at open (terminal_answers.h).
// Without a report it is left alone.
struct TerminalModes {
  std::string_view enter;
  std::string_view leave;
  bool asksForeground = false;  // the default foreground stands in for the cursor colour
};

inline constexpr std::string_view kLightForeground = "\x1b]10;#d0d0d0\x1b\\";

// The bytes that set the default foreground to `reported` (an OSC 10 colour report).
std::string foregroundGiveBack(std::string_view reported);

TerminalModes terminalModes(std::string_view termName);

// Whether a terminal of this TERM name keeps the current background when it erases:
// all do (xterm, tmux, rxvt, VTE terminals, the Linux console) except GNU screen, whose
// names are "screen" and "screen-..." or "screen...." (its "-bce" entries excepted).
// Decided by name, not by terminfo: tmux erases in colour, yet its terminfo entries lack
// bce, so terminfo would cost every redraw in tmux a screen full of blank cells.
bool erasesInColour(std::string_view termName);

}  // namespace terminal
