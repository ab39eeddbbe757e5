#!/usr/bin/env python3
r"""A program for piyomaru's -O switch: it reads the ranking piyomaru hands
over and prints it, one tab-separated line per entry under a heading line.

    piyomaru -SK -O./read_handoff.py results/*.txt
    piyomaru -SK -Oexamples\read_handoff.bat results\*.txt     (Windows)

piyomaru starts it with three arguments (the offset of the entries array in
the segment, the last index, the marker 1995) and PIYOMARU_SEGMENT_FD, the
number of a descriptor on which the 65536-byte segment can be read; on
Windows, of a handle of a file mapping that it may map for reading (through
ctypes here). Standard library only; see the HAND-OFF section of piyomaru(1)
for the layout.
"""

import os
import struct
import sys

SEGMENT_SIZE = 65536
MARKER = "1995"
# One 40-byte record, little-endian, no gaps: the offsets of the owner,
# knight and pilot names, win rate and fuguchiri (doubles), credits (int32),
# then bouts, wins, grade, score, the fourth record figure, base score and
# rank (int16 each).
RECORD = struct.Struct("<HHHddihhhhhhh")
assert RECORD.size == 40


def fail(reason):
    print("read_handoff.py: " + reason, file=sys.stderr)
    sys.exit(2)  # a non-zero status: piyomaru then ends with status 1


def read_segment():
    fd_text = os.environ.get("PIYOMARU_SEGMENT_FD")
    if fd_text is None or not fd_text.isdigit():
        fail("PIYOMARU_SEGMENT_FD is not set: run me through piyomaru -O")
    if os.name == "nt":
        return map_segment(int(fd_text))
    fd = int(fd_text)
    segment = b""
    while len(segment) < SEGMENT_SIZE:
        # pread: the descriptor is shared, so its position is never relied on.
        chunk = os.pread(fd, SEGMENT_SIZE - len(segment), len(segment))
        if not chunk:
            fail("the segment is %d bytes long, not %d" % (len(segment), SEGMENT_SIZE))
        segment += chunk
    return segment


def map_segment(handle):
    """Windows: the number is a handle, inherited from piyomaru, of a file
    mapping that may only be read. Map a view of it and copy the bytes."""
    import ctypes
    from ctypes import wintypes

    kernel32 = ctypes.WinDLL("kernel32", use_last_error=True)
    kernel32.MapViewOfFile.restype = ctypes.c_void_p
    kernel32.MapViewOfFile.argtypes = [wintypes.HANDLE, wintypes.DWORD, wintypes.DWORD, wintypes.DWORD,
                                       ctypes.c_size_t]
    kernel32.UnmapViewOfFile.argtypes = [ctypes.c_void_p]
    FILE_MAP_READ = 0x0004  # asking for more than reading would fail
    view = kernel32.MapViewOfFile(handle, FILE_MAP_READ, 0, 0, SEGMENT_SIZE)
    if not view:
        fail("cannot map the segment of handle %d: %s" % (handle, ctypes.FormatError(ctypes.get_last_error())))
    try:
        return ctypes.string_at(view, SEGMENT_SIZE)
    finally:
        kernel32.UnmapViewOfFile(view)


def number(value):
    """The shortest text that reads back as the same double, as the CSV of
    piyomaru --format=csv writes it (0 rather than 0.0)."""
    text = repr(value)
    return text[:-2] if text.endswith(".0") else text


def name_at(segment, offset):
    """A name: Shift-JIS (code page 932) text ended by a zero byte."""
    end = segment.index(b"\0", offset)
    return segment[offset:end].decode("cp932", errors="replace")


def main():
    if len(sys.argv) != 4 or sys.argv[3] != MARKER:
        fail("usage: piyomaru -O%s: started with %r" % (sys.argv[0], sys.argv[1:]))
    entries_offset, last_index = int(sys.argv[1]) & 0xFFFF, int(sys.argv[2])
    segment = read_segment()
    sys.stdout.reconfigure(encoding="utf-8")  # whatever the locale: the names are Japanese
    print("\t".join(["rank", "owner", "pilot", "knight", "bouts", "wins", "grade", "extra", "credits", "score",
                     "baseScore", "winRate", "fuguchiri"]))
    for i in range(last_index + 1):
        (record_offset,) = struct.unpack_from("<H", segment, entries_offset + 2 * i)
        (owner, knight, pilot, win_rate, fuguchiri, credits, bouts, wins, grade, score, extra, base_score,
         rank) = RECORD.unpack_from(segment, record_offset)
        fields = [
            "" if rank < 0 else str(rank + 1),  # -1: the table was not sorted
            # The names keep the padding of their layout; trailing blanks
            # (half- and full-width) are dropped here.
            name_at(segment, owner).rstrip(" \u3000"),
            name_at(segment, pilot).rstrip(" \u3000"),
            name_at(segment, knight).rstrip(" \u3000"),
            str(bouts), str(wins), str(grade),
            "" if extra == -1 else str(extra),  # -1: the line had no fourth figure
            str(credits), str(score), str(base_score), number(win_rate), number(fuguchiri),
        ]
        print("\t".join(fields))
    sys.stdout.flush()


if __name__ == "__main__":
    main()
