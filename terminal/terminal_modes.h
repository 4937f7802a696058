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
// VTE, kitty, alacritty and tmux; the Linux console takes none of them (its cursor and
// its bright colours have forms of their own); st and GNU screen only keypad transmit.
// mlterm draws its cursor in its default foreground, whatever OSC 12 says, and has no
// OSC 112 or 110: there the default foreground (OSC 10) is set light grey instead
// (kLightForeground; no cell of the screen shows it, each has colours of its own) and
// given back as the colour that the terminal reported at open (terminal_answers.h).
// Without a report it is left alone.
// rxvt-unicode draws its cursor in its default foreground too unless a cursor colour was
// set, has no OSC 112, and reports no colour in its default settings: there reverse
// video (DECSCNM, CSI ? 5 h) swaps its default colours, so that the cursor takes the
// default background, light in its default theme (black on white), while every cell
// keeps the colours of its own; the user's setting is saved before and put back after,
// as mode 1036 is.
struct TerminalModes {
  std::string_view enter{};
  std::string_view leave{};
  bool asksForeground = false;  // the default foreground stands in for the cursor colour
  // The cursor's shapes: the blinking underline of overwrite mode and the blinking block
  // of insert mode (mlterm draws no steady underline, and the PC's cursor blinks), and
  // the terminal's own reset of the shape, given back where it does not report the shape
  // it has (DECRQSS, asked where asksCursorShape).
  std::string_view overwriteCursor = "\x1b[3 q";
  std::string_view insertCursor = "\x1b[1 q";
  std::string_view cursorReset = "\x1b[0 q";
  bool asksCursorShape = true;
  // The report that stands for the terminal's own default shape, given back by its reset
  // rather than as reported: kitty reports its default (a blinking block) as 1, and
  // a blinking block set with CSI 1 SP q as 0.
  std::string_view defaultShapeReport{};
  bool asksKeyboardProtocol = true;  // the kitty keyboard protocol (CSI ? u)
  // Bright foregrounds as bold (SGR 1, cleared by SGR 22) with the normal colour: the
  // Linux console reads SGR 90-97 so, and keeps the bold for the next normal colour.
  bool boldBright = false;
};

inline constexpr std::string_view kLightForeground = "\x1b]10;#d0d0d0\x1b\\";

// The kitty keyboard protocol's disambiguation level, pushed on the terminal's stack of
// flags where the terminal reported them, and popped off again.
inline constexpr std::string_view kExactKeysOn = "\x1b[>1u";
inline constexpr std::string_view kExactKeysOff = "\x1b[<u";

// The bytes that set the default foreground to `reported` (an OSC 10 colour report).
std::string foregroundGiveBack(std::string_view reported);

TerminalModes terminalModes(std::string_view termName);

// Whether a terminal of this TERM name keeps the current background when it erases:
// all do (xterm, tmux, rxvt, VTE terminals, the Linux console) except GNU screen, whose
// names are "screen" and "screen-..." or "screen...." (its "-bce" entries excepted).
// Decided by name, not by terminfo: tmux erases in colour, yet its terminfo entries lack
// bce, so terminfo would cost every redraw in tmux a screen full of blank cells.
bool erasesInColour(std::string_view termName);

// Whether its erase also takes the current foreground, so that erasing draws blank cells
// exactly as writing them would (xterm, the Linux console and the others do). tmux keeps
// only the background of an erase, and GNU screen not even that: there blanks in another
// foreground than light grey are written.
bool erasesInPen(std::string_view termName);

struct TerminalAnswers;

// What the first screen sends to set the modes, and what every end, stop and crash sends
// to give them back, for the family's modes and the answers to its questions: the
// protocol where it was reported, the light foreground where the colour it gives back
// was reported; and the cursor's shape given back as reported (CSI n SP q), else as the
// family resets it.
struct ModeBytes {
  std::string enter;
  std::string leave;
};
ModeBytes modeBytes(const TerminalModes& modes, const TerminalAnswers& answers);

}  // namespace terminal
