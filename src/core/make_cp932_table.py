#!/usr/bin/env python3
"""Writes cp932_table.inc: every character that code page 932 can hold, by
glibc's CP932 conversion (run through the iconv program), as pairs of its
Unicode code point and its code, in code point order.

ASCII is left out (code page 932 keeps it as it is), and so is the private-use
area: its characters show as nothing readable, so a text that holds one is
refused. Usage: make_cp932_table.py > cp932_table.inc
"""
import subprocess
import sys

code_points = [cp for cp in range(0x80, 0x10000)
               if not 0xD800 <= cp < 0xE000 and not 0xE000 <= cp < 0xF900]
# One line per code point, its hex digits then the character: iconv -c drops
# the characters it cannot convert and leaves the digits.
lines = b"".join(b"%04X" % cp + chr(cp).encode("utf-8") + b"\n" for cp in code_points)
converted = subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", "CP932"], input=lines,
                           capture_output=True, check=True).stdout
pairs = []
for line in converted.split(b"\n"):
    if len(line) > 4:
        code = int.from_bytes(line[4:], "big")
        assert len(line) <= 6, line
        pairs.append((int(line[:4], 16), code))

out = sys.stdout
out.write("// Unicode code point and code page 932 code of every character the code page\n")
out.write("// holds but ASCII and the private-use area, in code point order.\n")
out.write("// Written by make_cp932_table.py from glibc's CP932 conversion.\n")
for i in range(0, len(pairs), 8):
    out.write(" ".join("{0x%04X, 0x%04X}," % p for p in pairs[i:i + 8]) + "\n")
