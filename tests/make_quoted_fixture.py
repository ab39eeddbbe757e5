#!/usr/bin/env python3
"""Writes quoted.txt, a result file of entries in the host game's quoted record
format, to examples/ (run from the repository root); tests/fixtures/ links to it.

Each entry is a credits line (two numbers that add up to the credits), an
owner line and a record line, followed by the entry's 357 fields: field 2 is
the pilot, fields 7 to 10 the fourth record figure, wins, bouts and grade,
field 336 the knight. The other fields hold numbers and a few texts, some of
them with commas and line ends inside their quotes."""


def sj(s):
    return s.encode('cp932')


def q(text):
    return b'"' + sj(text) + b'"'


def entry_fields(index, pilot, extra, wins, bouts, grade, knight):
    # Fields are counted from 1; fields[n - 1] is field n.
    fields = [str((index * 37 + i * 11) % 1000).encode() for i in range(357)]
    fields[1 - 1] = str(index).encode()
    fields[2 - 1] = pilot
    fields[3 - 1] = q('パイロット' + str(index))   # the pilot's note, not used
    fields[4 - 1] = b'18'
    fields[5 - 1] = b'0'
    fields[6 - 1] = b'-1'
    fields[7 - 1] = str(extra).encode()
    fields[8 - 1] = str(wins).encode()
    fields[9 - 1] = str(bouts).encode()
    fields[10 - 1] = str(grade).encode()
    fields[40 - 1] = q('コメント、その１,その２')          # a comma inside the quotes
    fields[120 - 1] = b'"' + sj('二行の') + b'\r\n' + sj('メモ') + b'"'  # a line end inside
    fields[200 - 1] = b''
    fields[335 - 1] = q('機体メモ')
    fields[336 - 1] = knight
    fields[337 - 1] = q('武器')
    return fields


def field_lines(fields, per_line=10):
    lines = []
    for start in range(0, len(fields), per_line):
        lines.append(b','.join(fields[start:start + per_line]))
    return lines


def entry(index, credits_line, owner, record, pilot, extra, wins, bouts, grade, knight):
    return [sj(credits_line), q(owner), q(record)] + field_lines(
        entry_fields(index, pilot, extra, wins, bouts, grade, knight))


lines = [sj('ＱＺ７１　エントリーデータ'), b'']
# Kana owner, ASCII pilot and knight.
lines += entry(1, '12000,3450', 'やまだ', 'ENTRY01', q('KEN'), 3, 15, 25, 12, q('GALAHAD'))
# An owner too long for its 14 bytes, fitted to its half-width form, and a
# knight of 22 bytes fitted to 16 the same way.
lines += entry(2, '90000,9999', 'ヤマダ・タロウ様', 'ENTRY02', q('シンジ'), 0, 70, 88, 35,
               q('エヴァンゲリオン初号機'))
# ASCII owner, kanji knight.
lines += entry(3, '8000,1100', 'Tanaka', 'ENTRY03', q('ジロー'), -1, 8, 12, 5, q('鉄人２８号'))
# No pilot: the field holds an empty text.
lines += entry(4, '28800,-1500', 'すずき　はなこ', 'ENTRY04', b'""', 12, 22, 40, 10,
               q('ブルーエンジェル'))
data = b'\r\n'.join(lines) + b'\r\n'

with open('examples/quoted.txt', 'wb') as f:
    f.write(data)
