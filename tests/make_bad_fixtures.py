#!/usr/bin/env python3
"""Writes the damaged inputs under tests/fixtures/bad/ and the command lines of
the golden cases that read them (run from the repository root). The expected
out, err and status files of those cases are written by hand, not here."""

import os


def sj(s):
    return s.encode('cp932')


def pad(b, w):
    return b + b' ' * (w - len(b))


def std_line(owner, pilot, knight, rec, cr, score=b'1000'):
    return (b'| 1 |' + pad(sj(owner), 14) + b'|' + pad(sj(pilot), 16) + b'|' + pad(sj(knight), 16) + b'|' +
            rec + b'|' + cr + b'|' + score + b'|')


def quoted_fields(pilot, extra, wins, bouts, grade, knight):
    # Field n is fields[n - 1]; 357 fields follow a record line.
    fields = [b'0'] * 357
    fields[2 - 1] = pilot
    fields[7 - 1] = extra
    fields[8 - 1] = wins
    fields[9 - 1] = bouts
    fields[10 - 1] = grade
    fields[336 - 1] = knight
    return [b','.join(fields[i:i + 10]) for i in range(0, 357, 10)]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


bad = 'tests/fixtures/bad/'
golden = 'tests/golden/'

# NUL bytes: after the last tested column of a table line (the line counts),
# inside its owner column (the line ends there and is too short), and inside
# the text and number fields of a quoted entry (each field's text ends there).
nul_tail = bytearray(std_line('NULTAIL', 'P', 'K', b' 20 10 5--', b'12000'))
nul_tail[72] = 0
nul_owner = bytearray(std_line('NULOWNER', 'P', 'K', b' 20 10 5--', b'12000'))
nul_owner[8] = 0
lines = [b'NUL in lines', bytes(nul_tail), bytes(nul_owner),
         b'5000,0', b'"' + sj('ぬる') + b'"', b'"E"']
lines += quoted_fields(b'"KEN\0XYZ"', b'-1', b'1', b'2\x005', b'3', b'"NUL\0KNIGHT"')
write(bad + 'nul-bytes.txt', b'\r\n'.join(lines) + b'\r\n')

# A quoted entry whose fields stop in an open quote at the end of the file,
# and one that stops before its record line in the last file read.
lines = [b'7000,0', b'"' + sj('きれた') + b'"', b'"E"', b'1,"KEN",0,0,0,0,4,6,9,3', b'5,"open to the end']
write(bad + 'quoted-cut.txt', b'\r\n'.join(lines))
write(bad + 'quoted-unfinished.txt', b'9000,0\r\n"' + sj('まだ') + b'"\r\n')

# A QZ713 settings file that ends long before its 43rd field.
write(bad + 'short-host/kankyou.dtf', b'1,2,3,"G",4\r\n5,6\r\n')

write(golden + 'nul-bytes-in-lines-and-fields/args', b'-SK bad/nul-bytes.txt\n')
write(golden + 'quoted-entry-cut-off/args', b'-SK bad/quoted-cut.txt bad/quoted-unfinished.txt\n')
write(golden + 'host-settings-cut-off/args', b'-Ebad/short-host/ -SK standard.txt\n')
write(golden + 'directories-as-result-and-environment-files/args',
      b'-Ebad/short-host -SK bad bad/ standard.txt\n')
write(golden + 'formula-of-10000-digits/args', b'-C' + b'9' * 10000 + b' standard.txt\n')
# Two values, then 9 999 operators more than they can take.
ops = (b'+-*/\\@' * 2000)[:9999]
write(golden + 'formula-of-10000-operators/args', b"-SK '-CFW+" + ops + b"' standard.txt\n")
