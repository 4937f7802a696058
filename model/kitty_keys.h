// The key reports of the kitty keyboard protocol (CSI code ; modifiers u), as the keys
// that the PC keyboard gives for the same presses.
#pragma once

#include <optional>
#include <string_view>

#include "model/key_event.h"

namespace model {

// `parameters`: the bytes between CSI and the final 'u' (such as "97;3" for Alt-A, or
// "27" for Esc). The key code is the unshifted key's Unicode code point or one of the
// protocol's own numbers for Esc, Enter, Tab, Backspace and the keypad; the modifiers
// are 1 + Shift 1, Alt 2, Ctrl 4 (the lock keys' bits are ignored). `withAlt` adds Alt,
// for a report after an ESC prefix. None for what the PC keyboard has no key for (Super,
// Ctrl with Alt, a release), and for anything that is no report: such a sequence is
// dropped.
std::optional<KeyEvent> kittyKey(std::string_view parameters, bool withAlt);

// A legacy form's modifier parameter without the lock keys' bits, which the protocol adds
// to them: `parameter` ("129", Num Lock alone) as the parameter that the same press
// without a lock key gives ("1"). Unchanged when it is no number.
std::string_view withoutLockBits(std::string_view parameter, std::string& storage);

}  // namespace model
