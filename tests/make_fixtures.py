#!/usr/bin/env python3
"""Writes the Shift-JIS example files of examples/ (run from the repository root); tests/fixtures/
links to them."""
def sj(s): return s.encode('cp932')
def pad(b, w): return b + b' ' * (w - len(b))
def std_line(rank, owner, pilot, knight, rec, cr, score):
    return b'|' + pad(sj(rank),3) + b'|' + pad(sj(owner),14) + b'|' + pad(sj(pilot),16) + b'|' + pad(sj(knight),16) + b'|' + sj(rec) + b'|' + sj(cr) + b'|' + sj(score) + b'|'
def wide_line(rank, owner, pilot, knight, rec, cr, score):
    return b'|' + pad(sj(rank),3) + b'|' + pad(sj(owner),16) + b'|' + pad(sj(pilot),18) + b'|' + pad(sj(knight),18) + b'|' + sj(rec) + b'|' + sj(cr) + b'|' + sj(score) + b'|'
def unr_line(owner, pilot, knight, rec, cr):
    return pad(sj(owner),16) + b'|' + pad(sj(pilot),16) + b'|' + pad(sj(knight),16) + b'|' + sj(rec) + b'|' + sj(cr) + b'|'
# The bytes of every line that starts with a bar: a standard table line or
# label line, a wide one, or a correction line of the environment file.
BAR_LINE_LENGTHS = (76, 79, 52)

def write(path, lines, crlf=True):
    for line in lines:
        assert not line.startswith(b'|') or len(line) in BAR_LINE_LENGTHS, (path, len(line), line)
    eol = b'\r\n' if crlf else b'\n'
    open(path,'wb').write(eol.join(lines) + eol)

std_rule = b'+---+--------------+----------------+----------------+----------+-----+----+'
std_head = sj('|順 |   オーナー   |   パイロット   | アーマーナイト |  戦  績  | Ｃr |賞金|')
standard = [sj('第３回　ぴよまる杯　結果'), b'', std_rule, std_head, std_rule,
    std_line(' １','やまだ','KEN','GALAHAD',' 25 1512--','34500','4250'),
    std_line(' ２','すずき　はなこ','ハナコ','ブルーエンジェル',' 40 2210 3','28800','4090'),
    std_line(' ３','Tanaka','ジロー','鉄人',' 12  805--','09100','1660'),
    std_line('死 ','さとう','ヨシオ','ミカヅキ',' 30 1007--','15000','2300'),
    std_rule]
write('examples/standard.txt', standard)

o_rule = b'+---+----------------+------------------+------------------+-------+-----+----+'
o_head = sj('|順 |    オーナー    |    パイロット    |  アーマーナイト  | 戦 績 | Ｃr |賞金|')
wide = [sj('ＱＺ７１　公式ランキング'), o_rule, o_head, o_rule,
    wide_line(' １','やまだ','KEN','GALAHAD','25-15-C','34500','4250'),
    wide_line(' ２','ヤマダ・タロウ様','シンジ','エヴァンゲリオン初','88-70-Z','99999','9999'),
    wide_line(' ３','たかはし','','クロガネ','05-01-1','  120',' 120'),
    o_rule]
write('examples/wide.txt', wide)

unranked = [sj('参加者一覧（順位なし）'),
    unr_line('こばやし','マサル','ゴールドランサー','  7-  4-  2','   3300'),
    unr_line('やまだ','KEN','GALAHAD',' 26- 16- 12','  35600'),
    unr_line('ＡＬＥＸ　ＴＨＥ','ALEX','BUCEPHALUS','120- 99- 30','1234567')]
write('examples/unranked.txt', unranked)

def correction(owner, pilot, bouts, wins, credits):
    return b'|' + pad(sj(owner),16) + b'|' + pad(sj(pilot),18) + b'|' + sj(bouts.rjust(4)) + b'-' + sj(wins.rjust(4)) + b'-' + sj(credits.rjust(4)) + b'|'

environment = [sj('ぴよまる 環境ふぁいる （ＱＺ７１ 公式ランキング用）'),
    sj('# 桁あふれの補正: オーナー / パイロット / 百戦 / 百勝 / 十万Ｃr'),
    b'=G2000-@10\\F10*W10*D50*+++',
    correction('ヤマダ・タロウ様', 'シンジ', '2', '1', '3'),
    correction('たかはし', '', '1', '0', '0')]
write('examples/piyomaru.dat', environment)
