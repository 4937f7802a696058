// What a terminal can do beyond the xterm-style sequences every supported terminal
// takes, decided by its TERM name.
#include "terminal/terminal_modes.h"

#include <string>
#include <string_view>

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
// not 112; mlterm's default foreground in its place (terminal_modes.h).
constexpr TerminalModes kXtermMeta = {
    "\x1b[?1h\x1b=\x1b[?1036s\x1b[?1036h\x1b]12;#d0d0d0\x1b\\",
    "\x1b[?1l\x1b>\x1b[?1036l\x1b[?1036r\x1b]112\x1b\\"};
constexpr TerminalModes kXterm = {"\x1b[?1h\x1b=\x1b]12;#d0d0d0\x1b\\", "\x1b[?1l\x1b>\x1b]112\x1b\\"};
constexpr TerminalModes kMlterm = {"\x1b[?1h\x1b[?1036s\x1b[?1036h", "\x1b[?1l\x1b[?1036l\x1b[?1036r", true};
constexpr TerminalModes kKitty = {"\x1b[?1h\x1b]12;#d0d0d0\x1b\\", "\x1b[?1l\x1b]112\x1b\\"};
constexpr TerminalModes kGnuScreen = {"\x1b[?1h\x1b=", "\x1b[?1l\x1b>"};
constexpr TerminalModes kCursorKeysOnly = {"\x1b[?1h", "\x1b[?1l"};  // st
constexpr TerminalModes kRxvt = {"", ""};
constexpr TerminalModes kLinux = {"", ""};

}  // namespace

std::string foregroundGiveBack(std::string_view reported) {
  return "\x1b]10;" + std::string(reported) + "\x1b\\";
}

bool erasesInColour(std::string_view termName) {
  return !namesGnuScreen(termName) || termName.ends_with("-bce");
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
