// A pure decoder from terminal bytes to key events. Sequences are data: a table of
// byte sequences (xterm, VT220, rxvt, st, Linux console) matched with three outcomes: a
// complete key, need more bytes, or no match (dropped whole).
//
// What the bytes become:
// - 0x01..0x1F and 0x20..0x7E: the character key with that code (Ctrl-C is the
//   character 3; a terminal has no break key apart from it); 0x7F: Backspace (8);
//   0x00: Ctrl-2 (extended 0x03). 0x0A is Ctrl-J, which the line editor ignores, also
//   from a terminal that sends it for the keypad's Enter outside keypad-transmit mode
//   (alacritty): the two cannot be told apart, and Ctrl-J keeps the meaning the key table
//   gives it; in keypad-transmit mode that Enter is SS3 M.
// - UTF-8: a glyph (not a character key) with the code page 437 code of the character,
//   so that pasted text never acts as a key (a glyph of the codes 1..31 is not that
//   control key); dropped when it has none or when the UTF-8 is invalid (a stray byte
//   0xA0..0xFF is dropped alone; 0x80..0x9F are the 8-bit controls below).
// - CSI and SS3 sequences: the extended key of their PC scan code; an unknown
//   sequence, or a key combination without a scan code, is consumed to its final
//   byte and dropped. ESC before a sequence adds Alt (rxvt; xterm and mlterm with Alt
//   sending ESC), where the PC has that key with Alt. st, outside
//   keypad-transmit mode: CSI 4 h Insert, CSI P Delete, CSI J Ctrl-End; its other
//   forms there (Insert, Delete, Home and End with Shift or Ctrl) have no scan code and
//   are dropped.
// - The kitty keyboard protocol's reports, CSI code ; modifiers u: the key that the PC
//   gives for the same press (kitty_keys.h). While the terminal speaks the protocol
//   (exactKeys), its forms of the legacy sequences too: the lock keys' bits in their
//   modifiers are left out, and CSI P, CSI Q and CSI S are F1, F2 and F4.
// - The keypad in keypad-transmit mode: SS3 M is Enter (13); SS3 p..y, j, k, l, m, n, o
//   and X are the character keys 0..9, *, +, comma, -, ., / and =, as the PC keypad
//   gives its characters with NumLock on.
// - ESC and a letter, digit, minus or equals: that Alt key. ESC P and ESC X are Alt-P
//   and Alt-X when nothing follows them before the quiet time, or a control byte does; a
//   printable byte that follows sooner (as in a paste) makes them the DCS and SOS
//   strings below. ESC and anything
//   else but a string introducer: the Esc key (27), then that byte decoded on its own.
// - Input that is not typing: the strings that terminals send (answers, pastes of
//   escape text): OSC (ESC ]), DCS (ESC P), SOS (ESC X), APC (ESC _) and PM (ESC ^)
//   are dropped with their contents, however long and however many feeds they take, up
//   to and with BEL, CAN, SUB or ST in any encoding (ESC \, the byte 9C, the UTF-8
//   character C2 9C). Any other ESC ends the string and is decoded anew, as in a
//   terminal's own parser, so the Esc key ends a string that a typed ESC ] began. A
//   string that nothing ends is ended by the caller after a silence
//   (endStringSequence), so it cannot swallow the keyboard; its contents are never kept
//   and never typed. ESC ], ESC _ and ESC ^ with nothing after them before the quiet
//   time are Alt-], Alt-_ and Alt-^, which have no scan code: dropped (ESC P and ESC X:
//   Alt-P and Alt-X). Mouse reports (X10: CSI M and three raw bytes; SGR: CSI < ... M or
//   m; urxvt: CSI ... M) and mode, cursor and device reports are sequences without a
//   key, dropped whole; a '$' ends rxvt's Shift form only after one number, else it is
//   an intermediate (the mode report CSI ? 1036 ; 1 $ y).
// - The 8-bit controls, raw (9B, 8F, ...) or as UTF-8 characters (C2 9B, C2 8F, ...):
//   CSI and SS3 decode as ESC [ and ESC O; DCS, SOS, OSC, PM and APC start strings;
//   the other C1 controls are dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/key_event.h"

namespace model {

struct KeyDecoder {
  std::string pending;       // the start of a sequence that may still grow
  bool discarding = false;   // inside a sequence too long to be a key: skip to its end
  bool inString = false;     // inside a string sequence: drop to its end
  int stringContinuations = 0;  // continuation bytes of a UTF-8 character in the string
  bool stringAfterC2 = false;   // that character began with C2 (C2 9C is ST)
  bool exactKeys = false;    // the terminal reports keys by the kitty keyboard protocol
};

// Feeds bytes; appends every complete key event to `keys`. Bytes of an unfinished
// sequence stay pending. Unknown sequences and UTF-8 characters without a code page
// 437 code are dropped; extended keys without a known scan code are dropped too.
// The result does not depend on how the bytes are split between calls.
void feedBytes(KeyDecoder& decoder, std::string_view bytes, std::vector<KeyEvent>& keys);

// True when bytes are pending (the caller waits about 50 ms for more, then calls
// flushPending). Inside a string sequence nothing is pending but an ESC that may start
// its ST: the string goes on being dropped without a wait.
bool hasPending(const KeyDecoder& decoder);

// True inside a string sequence: the caller ends it after a silence.
bool inStringSequence(const KeyDecoder& decoder);

// The string sequence got no byte for a while: it ends there, and what follows is
// decoded as keys again. Nothing else changes (a pending ESC is flushPending's).
void endStringSequence(KeyDecoder& decoder);

// Nothing more arrived in time: a lone ESC becomes the Esc key (27), ESC O, ESC P and
// ESC X Alt-O, Alt-P and Alt-X, ESC [ the Esc key and '[', and ESC ], ESC _ and ESC ^
// nothing; the rest of an unfinished
// sequence or UTF-8 character is dropped. A string sequence stays in force (an ESC
// pending in it ends it and is the Esc key). Afterwards nothing is pending.
void flushPending(KeyDecoder& decoder, std::vector<KeyEvent>& keys);

// The sequences that two rows of the decoder's tables give to different keys (several
// terminals send some sequences alike; each must mean one key). Empty for a sound table.
std::vector<std::string> conflictingSequences();

}  // namespace model
