// A pure decoder from terminal bytes to key events. Sequences are data: a table of
// byte sequences (xterm, VT220, rxvt, Linux console) matched with three outcomes: a
// complete key, need more bytes, or no match (dropped whole).
//
// What the bytes become:
// - 0x01..0x1F and 0x20..0x7E: the character key with that code (Ctrl-C is the
//   character 3; a terminal has no break key apart from it); 0x7F: Backspace (8);
//   0x00: Ctrl-2 (extended 0x03).
// - UTF-8: a glyph (not a character key) with the code page 437 code of the character,
//   so that pasted text never acts as a key (a glyph of the codes 1..31 is not that
//   control key); dropped when it has none or when the UTF-8 is invalid (a stray byte
//   0x80..0xFF is dropped alone).
// - CSI and SS3 sequences: the extended key of their PC scan code; an unknown
//   sequence, or a key combination without a scan code, is consumed to its final
//   byte and dropped. ESC before a sequence adds Alt (rxvt).
// - ESC and a letter, digit, minus or equals: that Alt key. ESC and anything else:
//   the Esc key (27), then that byte decoded on its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "terminal/key_event.h"

namespace console {

struct KeyDecoder {
  std::string pending;       // the start of a sequence that may still grow
  bool discarding = false;   // inside a sequence too long to be a key: skip to its end
};

// Feeds bytes; appends every complete key event to `keys`. Bytes of an unfinished
// sequence stay pending. Unknown sequences and UTF-8 characters without a code page
// 437 code are dropped; extended keys without a known scan code are dropped too.
// The result does not depend on how the bytes are split between calls.
void feedBytes(KeyDecoder& decoder, std::string_view bytes, std::vector<KeyEvent>& keys);

// True when bytes are pending (the caller waits about 50 ms for more, then calls
// flushPending).
bool hasPending(const KeyDecoder& decoder);

// Nothing more arrived in time: a lone ESC becomes the Esc key (27), ESC O Alt-O and
// ESC [ the Esc key and '['; the rest of an unfinished sequence or UTF-8 character is
// dropped. Afterwards nothing is pending.
void flushPending(KeyDecoder& decoder, std::vector<KeyEvent>& keys);

}  // namespace console
