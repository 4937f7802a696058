// What a terminal can do beyond the xterm-style sequences every supported terminal
// takes, decided by its TERM name.
#include "terminal/terminal_modes.h"

#include <string>
#include <string_view>

#include "terminal/terminal_answers.h"

namespace terminal {

namespace {

// GNU screen erases in the terminal's default background unless it was told to erase
// in colour (defbce on), which its "-bce" entries stand for. Its names are "screen" and
// its variants ("screen-256color", "screen.xterm-256color"), and as screen 5 names
// itself whatever it was told, "screen5" and its variants too.
bool namesGnuScreen(std::string_view name) {
  for (const std::string_view family : {std::string_view("screen"), std::string_view("screen5")}) {
    if (!name.starts_with(family)) continue;
    const std::string_view rest = name.substr(family.size());
    if (rest.empty() || rest.starts_with('.') || rest.starts_with('-')) return true;
  }
  return false;
}

// The family's own name, or one of its variants ("xterm-256color").
bool namesFamily(std::string_view name, std::string_view family) {
  return name.starts_with(family) && (name.size() == family.size() || name[family.size()] == '-');
}

// Keypad transmit as each family's terminfo entry has it (smkx, rmkx); the xterm form
// also for tmux, VTE, konsole, alacritty and any terminal not known here. st, mlterm and
// rxvt-unicode get no keypad application mode (ESC =): there the keypad's arrows, Home,
// Insert and Delete send the keypad's digit codes (SS3 x, SS3 w, SS3 p, SS3 n) while
// NumLock is off, which read as digits, whereas outside it they send the editing keys'
// own sequences and Enter sends CR; st keeps the cursor-key mode of its entry. The
// cursor colour only where OSC 112 gives it back: st and rxvt-unicode take OSC 12 but
// not 112; mlterm's default foreground and rxvt-unicode's reverse video in its place
// (terminal_modes.h).
//
// The cursor's shape where the terminal does not report it: rxvt-unicode, st and mlterm
// read CSI 0 SP q as a blinking block, and have a steady one (CSI 2 SP q, terminfo's Se)
// by default. The others reset to their own default with CSI 0 SP q: a terminal under an
// xterm name that does not report its shape is not xterm, which does, but VTE, konsole
// or alacritty, whose default that is (xterm's Se, the steady block, would stop the
// blinking of VTE's default cursor); tmux gives its outer terminal that terminal's own
// reset; kitty and alacritty under their own names read 0 as their default.
// Modes that go on together are set by one sequence (CSI ? 1 ; 1036 h), after the
// XTSAVE copy that the give-back restores.
constexpr TerminalModes kXtermMeta = {
    "\x1b[?1036s\x1b[?1;1036h\x1b=\x1b]12;#d0d0d0\x1b\\",
    "\x1b[?1l\x1b>\x1b[?1036l\x1b[?1036r\x1b]112\x1b\\"};
constexpr TerminalModes kXterm = {"\x1b[?1h\x1b=\x1b]12;#d0d0d0\x1b\\", "\x1b[?1l\x1b>\x1b]112\x1b\\"};
constexpr TerminalModes kMlterm = {.enter = "\x1b[?1036s\x1b[?1;1036h",
                                   .leave = "\x1b[?1l\x1b[?1036l\x1b[?1036r",
                                   .asksForeground = true,
                                   .cursorReset = "\x1b[2 q"};
constexpr TerminalModes kKitty = {.enter = "\x1b[?1h\x1b]12;#d0d0d0\x1b\\",
                                  .leave = "\x1b[?1l\x1b]112\x1b\\",
                                  .defaultShapeReport = "1"};
constexpr TerminalModes kGnuScreen = {"\x1b[?1h\x1b=", "\x1b[?1l\x1b>"};
constexpr TerminalModes kCursorKeysOnly = {  // st
    .enter = "\x1b[?1h", .leave = "\x1b[?1l", .cursorReset = "\x1b[2 q"};
constexpr TerminalModes kRxvt = {
    .enter = "\x1b[?5s\x1b[?5h", .leave = "\x1b[?5l\x1b[?5r", .cursorReset = "\x1b[2 q"};
// The Linux console: none of the modes; its own cursor sizes (CSI ? n c: 2 the underline,
// 4 the lower half of the cell, 0 its default), no shape to ask (ESC P is its palette
// sequence) and no keyboard protocol; bright foregrounds as bold.
constexpr TerminalModes kLinux = {.overwriteCursor = "\x1b[?2c",
                                  .insertCursor = "\x1b[?4c",
                                  .cursorReset = "\x1b[?0c",
                                  .asksCursorShape = false,
                                  .asksKeyboardProtocol = false,
                                  .boldBright = true};

}  // namespace

std::string foregroundGiveBack(std::string_view reported) {
  return "\x1b]10;" + std::string(reported) + "\x1b\\";
}

// The protocol goes on last and off first, so that the keys of every other mode's bytes
// are read as before.
ModeBytes modeBytes(const TerminalModes& modes, const TerminalAnswers& answers) {
  const bool foreground = modes.asksForeground && !answers.colour.empty();
  ModeBytes bytes;
  bytes.enter = modes.enter;
  if (foreground) bytes.enter += kLightForeground;
  if (answers.keyboardProtocol) bytes.enter += kExactKeysOn;
  if (answers.keyboardProtocol) bytes.leave = kExactKeysOff;
  bytes.leave += modes.leave;
  if (foreground) bytes.leave += foregroundGiveBack(answers.colour);
  const bool reported = !answers.cursorShape.empty() && answers.cursorShape != modes.defaultShapeReport;
  bytes.leave += reported ? "\x1b[" + answers.cursorShape + " q" : std::string(modes.cursorReset);
  return bytes;
}

bool erasesInColour(std::string_view termName) {
  return !namesGnuScreen(termName) || termName.ends_with("-bce");
}

bool erasesInPen(std::string_view termName) {
  return erasesInColour(termName) && !namesGnuScreen(termName) && !namesFamily(termName, "tmux");
}

// xterm's own entries and mlterm's set the eighth bit for Alt; VTE, konsole and kitty
// under an xterm name send the prefix already and ignore mode 1036.
TerminalModes terminalModes(std::string_view termName) {
  if (namesFamily(termName, "linux")) return kLinux;
  if (namesGnuScreen(termName)) return kGnuScreen;
  if (namesFamily(termName, "st") || namesFamily(termName, "stterm")) return kCursorKeysOnly;
  if (namesFamily(termName, "rxvt")) return kRxvt;
  if (namesFamily(termName, "kitty") || termName == "xterm-kitty") return kKitty;
  if (namesFamily(termName, "mlterm")) return kMlterm;
  if (namesFamily(termName, "xterm")) return kXtermMeta;
  return kXterm;
}

}  // namespace terminal
