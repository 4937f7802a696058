// Drawing the screen model on the console terminal by differences: the terminal keeps a
// copy of what it shows, and each sync sends only the cells that changed, in one write
// (absolute moves, SGR colours, UTF-8 code page 437 glyphs). No alternate screen is used.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/screen_state.h"
#include "terminal/terminal.h"

namespace terminal {

// Sends the differences between what the terminal shows and `screen` in one write,
// then puts the terminal cursor at the model's cursor and shows it in the model's
// cursor shape (or hides it), in the family's forms (terminal_modes.h). The first sync
// (and the first after invalidateTerminal) sets the terminal's modes where they are not in force (the first, after a stop), hides
// the cursor, sets light grey on black and erases before it draws. Nothing at all
// is sent while no screen operation has run (screen.touched), nor when nothing changed,
// nor once the terminal is held.
// Cells beyond the terminal's real size are not drawn. A wrap-pending cursor (column
// W + 1) is shown on column W of its row; a cursor outside the visible part is hidden
// and shown again once it comes back. On a terminal that does not erase in colour the
// first sync sends every visible cell and no row end is erased.
void syncTerminal(Terminal& terminal, const model::ScreenState& screen);

// Before plain bytes go to the terminal through standard output after the screen (the
// fatal report, "*Break*", "Hit any key to return to system"; the screen synced): where
// they would not stand where the screen puts them (see visible_part.h), the terminal's
// cursor first goes to a fresh line at the bottom of the visible part, in light grey on
// black. Otherwise nothing is sent, so the bytes land at the screen's cursor or after
// the plain bytes before them. Nothing when headless or before any screen operation.
void placePlainText(Terminal& terminal, const model::ScreenState& screen, std::string_view bytes);

// For the end, after the last sync: when the screen's cursor is outside the visible part,
// the terminal's cursor goes to a fresh line at its bottom, so that what follows the
// program (a shell's prompt) does not write over the screen.
void bringCursorIntoView(Terminal& terminal, const model::ScreenState& screen);

// Bytes went to the terminal outside the model (the fatal report or "*Break*" on
// standard output): from now on nothing more is drawn, neither at a sync nor after a
// resize or a continue, so those bytes stay on the screen with the cursor after them.
void holdTerminal(Terminal& terminal);

// Forgets what the terminal shows, so the next sync redraws the visible part whole
// (after a resize or a continue).
void invalidateTerminal(Terminal& terminal);

// Syncs, then sounds BEL. Beeps that fall due within one screen update sound as one
// BEL: while no cell was drawn since the last BEL and no wait of 50 ms or more (a pause
// in the keys) came between, a beep is counted but not sent again (a long paste refused
// run by run would send thousands; the cursor shown for each key draws no cell).
void ringBell(Terminal& terminal, const model::ScreenState& screen);

// Writes bytes straight to the terminal (the fatal report when standard output is the
// terminal goes through standard output instead; this is for the device itself).
void writeTerminal(Terminal& terminal, const std::string& bytes);

// The SGR sequence that sets `attribute` on a terminal whose attribute in force is
// `previous` (0xFF: unknown, so everything is set from a reset). Empty when equal.
// `boldBright`: a bright foreground is bold and the normal colour (terminal_modes.h).
std::string attributeSgr(std::uint8_t attribute, std::uint8_t previous, bool boldBright = false);

}  // namespace terminal
