// A pure decoder from terminal bytes to key events. Sequences are data: a table of
// byte sequences (xterm, VT220, rxvt, Linux console) matched with three outcomes: a
// complete key, need more bytes, or no match (dropped whole).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/key_event.h"

namespace console {

struct KeyDecoder {
  std::string pending;  // the start of a sequence that may still grow
};

// Feeds bytes; appends every complete key event to `keys`. Bytes of an unfinished
// sequence stay pending. Unknown sequences and UTF-8 characters without a code page
// 437 code are dropped; extended keys without a known scan code are dropped too.
void feedBytes(KeyDecoder& decoder, std::string_view bytes, std::vector<KeyEvent>& keys);

// True when bytes are pending (the caller waits about 50 ms for more, then calls
// flushPending).
bool hasPending(const KeyDecoder& decoder);

// Nothing more arrived in time: a lone ESC becomes the Esc key (27); the rest of an
// unfinished sequence is decoded as far as it goes or dropped.
void flushPending(KeyDecoder& decoder, std::vector<KeyEvent>& keys);

}  // namespace console
