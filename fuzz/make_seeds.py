#!/usr/bin/env python3
"""Writes the seed inputs (seed-*) of every fuzz target's corpus from the test
fixtures and the golden cases (run from the repository root). Inputs that the
fuzzers found later sit beside them and are left alone."""
import os
import shlex
import struct

FIXTURES = 'tests/fixtures'
GOLDEN = 'tests/golden'


def sj(s):
    return s.encode('cp932')


def fixture(name):
    return open(os.path.join(FIXTURES, name), 'rb').read()


def text_mode(raw):
    """The file as the line reader hands it over: CR LF read as LF."""
    return raw.split(b'\x1a')[0].replace(b'\r\n', b'\n')


def write(target, name, data):
    directory = os.path.join('fuzz/corpus', target)
    os.makedirs(directory, exist_ok=True)
    open(os.path.join(directory, 'seed-' + name), 'wb').write(data)


result_files = ['standard.txt', 'wide.txt', 'unranked.txt', 'quoted.txt']

# parse_line: a control byte, correction records, one line.
for name in result_files:
    lines = [l for l in text_mode(fixture(name)).split(b'\n') if len(l) >= 71 or l.startswith(b'"') or b',' in l]
    for i, line in enumerate(lines[:6]):
        write('parse_line', '%s-%d' % (name[:-4], i), b'\x00' + line + b'\n')
wide_lines = [l for l in text_mode(fixture('wide.txt')).split(b'\n') if len(l) >= 79]
# Three corrections, all naming the line's owner and pilot.
write('parse_line', 'wide-corrections', b'\x1f' + struct.pack('<9h', 1, 1, 0, 0, 0, 2, -1, 3, 327) + wide_lines[0] + b'\n')
write('parse_line', 'wide-correction-mismatch', b'\x01' + struct.pack('<3h', 1, 1, 1) + wide_lines[0] + b'\n')
write('parse_line', 'owner-line-state-1', b'\x20' + sj('"ヤマダ・タロウ様"') + b'\n')
write('parse_line', 'record-line-state-2', b'\x40"record"\n')
write('parse_line', 'credits-line', b'\x001200,300\n')
write('parse_line', 'quoted-off', b'\x80' + b'1200,300\n')
write('parse_line', 'unknown-state', b'\x60"x"\n')

# result_file: five control bytes (read size, switches, seed of the read mix), the file.
for name in result_files + ['piyomaru.dat']:
    raw = fixture(name)
    write('result_file', name[:-4], b'\x00\x01\x02\x03\x04' + raw)
    write('result_file', name[:-4] + '-bytewise', b'\x21\x55\xaa\x12\x34' + raw)
    write('result_file', name[:-4] + '-failing', b'\x13\x39\x05\x00\x00' + raw)
write('result_file', 'fields', b'\x04\x07\x00\x00\x00' + b'1,"a,b",\n"x" ,"\x83\x5c,",12\r\n-5,\t+7\r\r\n\x1arest')
write('result_file', 'quoted-off', b'\x08\x00\x00\x00\x00' + fixture('quoted.txt'))

# text: width, cutColumn start and count, then a name.
names = ['ヤマダ・タロウ', 'ヤマダ・タロウ様', '山田・太郎左衛門', 'ＴＡＲＯ＝ＹＡＭＡＤＡ', 'ALEXANDER THE GREAT',
         '長谷川太郎左衛門', 'Ａ長谷川太郎左衛門', '＝長谷川太郎左衛門', 'ガパヴぢヶ゛ＡＢＣ１２３', 'すずき　はなこ　 　',
         'エヴァンゲリオン初号機', 'ﾊﾟｲﾛｯﾄ']
for i, name in enumerate(names):
    width = 14 if i % 2 == 0 else 16
    write('text', 'name-%d' % i, bytes([width - 1]) + struct.pack('<hh', 6, 14) + sj(name))
write('text', 'lone-lead-byte', b'\x0d\x00\x00\x05\x00' + sj('メ') + b'\x81\x40\x20\x81\x40\x83')
write('text', 'me-at-sign', b'\x0d\x01\x00\x10\x00' + b'\x83\x81\x40')
write('text', 'line', b'\x0f\xfe\xff\x00\x01' + text_mode(fixture('standard.txt')).split(b'\n')[5] + b'\n')

# formula: two entries (bouts, wins, grade, extra, credits), the base credits, the formula.
entries = [struct.pack('<4hi', 30, 20, 5, -1, 12345) + struct.pack('<4hi', 57, 25, 12, 3, 1500),
           struct.pack('<4hi', 0, 0, 0, -2, 350000) + struct.pack('<4hi', 11, 6, 35, -1, 1000000)]
formulas = ['G2000-@10\\F10*W10*D50*+++', 'ad+e+', '1 2', '2.5', '5-', 'f10*', 'WF/', '99999999999', '1 0/',
            'G2000-@10\\F10*W10*D50*+++\n', '@', '   ', 'L d*e-', '1' * 40, '1 ' * 33 + '+' * 40, 'G1000000*G*']
for i, formula in enumerate(formulas):
    write('formula', 'formula-%d' % i, entries[i % 2] + struct.pack('<i', 2000) + formula.encode())

# run: a control byte, the arguments (one a line), then NUL and each file as
# its path, a line end and its contents.
def run_input(args, files, control=0):
    data = bytes([control]) + b''.join(a.encode() + b'\n' for a in args)
    for path, contents in files:
        data += b'\0' + path.encode() + b'\n' + contents
    return data


every_fixture = [(n, fixture(n)) for n in ['piyomaru.dat'] + result_files]
for case in sorted(os.listdir(GOLDEN)):
    args = shlex.split(open(os.path.join(GOLDEN, case, 'args')).read())
    write('run', case, run_input(args, every_fixture))
write('run', 'hand-off', run_input(['-SK', '-Opiyomaru-export', 'standard.txt', 'wide.txt'], every_fixture))
write('run', 'hand-off-unsorted', run_input(['-Oexport', '*.txt'], every_fixture, control=0x10))
write('run', 'csv', run_input(['--format=csv', '-SK', '*.txt'], every_fixture, control=0x20))
write('run', 'json', run_input(['--format=json', '-N', 'quoted.txt', 'unranked.txt'], every_fixture))
write('run', 'help', run_input(['--help'], []))
write('run', 'host-settings', run_input(['-Ecfg/', 'res/*.TXT'],
                                        [('cfg/kankyou.dtf', b',' * 42 + b'"FW*"\n'),
                                         ('res/standard.txt', fixture('standard.txt'))]))
write('run', 'file-trouble', run_input(['-SW', 'a.txt', 'b.txt', 'c*'],
                                       [('a.txt', fixture('standard.txt')), ('b.txt', fixture('wide.txt')),
                                        ('c1', fixture('unranked.txt'))], control=0x41))
write('run', 'stdout-full', run_input(['-DW', '-SK', '*.txt'], every_fixture, control=0x80))
write('run', 'read-ahead', run_input(['--jobs=3', '-SK', '*.txt', 'quoted.txt'], every_fixture))
write('run', 'utf8-locale', run_input(['-Xあ', 'nあme.txt', 'missing.txt'],
                                      [('nあme.txt', fixture('standard.txt'))], control=0x04))
