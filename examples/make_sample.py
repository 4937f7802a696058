#!/usr/bin/env python3
"""Writes examples/sample.frm: a frame file of three frames with distinct cue fields.

Layout (offsets 0-based): bytes 0-7 a tag, 8-9 the frame count (little-endian), 10-35 the
rest of the header; then one 204-byte record per frame. In a record: Sound at 4-5
(signed, little-endian), Priority at 8, Volume at 9, ID at 10, Type at 11. Every other
byte holds a filler pattern, so that a change to anything but a field shows.
"""
import struct
import sys

FRAMES = [
    # sound, volume, priority, id, type
    (100, 200, 10, 1, 2),
    (-5, 128, 20, 2, 7),
    (32767, 0, 255, 3, 1),
]


def record(index, sound, volume, priority, ident, kind):
    data = bytearray((index * 16 + k) % 251 for k in range(204))
    data[4:6] = struct.pack("<h", sound)
    data[8] = priority
    data[9] = volume
    data[10] = ident
    data[11] = kind
    return bytes(data)


def main(path):
    header = bytearray(b"CUEFRAME") + struct.pack("<h", len(FRAMES)) + bytes(range(10, 36))
    body = b"".join(record(i + 1, *fields) for i, fields in enumerate(FRAMES))
    with open(path, "wb") as out:
        out.write(bytes(header) + body)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "examples/sample.frm")
