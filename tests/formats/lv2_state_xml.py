#!/usr/bin/env python3
"""Prints the plug-in's own state held in an LV2 state file a host wrote (state.ttl): the text the
processor saved, taken out of the framework's printable encoding and its binary wrapper.

    lv2_state_xml.py STATE.ttl
"""
import re
import struct
import sys

# The framework's encoding: the byte count, a dot, then six bits per character, lowest bits first.
ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def decode(text):
    size, data = text.split(".", 1)
    size = int(size)
    out = bytearray(size)
    bit = 0
    for character in data:
        value = ALPHABET.index(character)
        for b in range(6):
            if bit >= size * 8:
                break
            if value & (1 << b):
                out[bit >> 3] |= 1 << (bit & 7)
            bit += 1
    return bytes(out)


match = re.search(r':StateString>\s+"([^"]+)"', open(sys.argv[1]).read())
if not match:
    sys.exit(f"{sys.argv[1]} holds no state of the plug-in")
blob = decode(match.group(1))
magic, length = struct.unpack("<II", blob[:8])
if magic != 0x21324356:
    sys.exit(f"{sys.argv[1]}: not the framework's binary wrapper")
print(blob[8:8 + length].decode("utf-8"))
