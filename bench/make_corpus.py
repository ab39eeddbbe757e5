#!/usr/bin/env python3
"""Writes a large, deterministic corpus of result files for the end-to-end benchmark.

The corpus is what a league's players would hand piyomaru after a long season:
result files of Shift-JIS text with CR LF line ends, each a mixture of wide,
standard and unranked table lines, entries in the game's quoted multi-line
record format (every one of their 357 fields written out), and the lines that
stand around them (titles, rules, label lines, notes, blank lines). About
12 000 owners recur across all files, so the merge replaces entries all the
time; an environment file holds the formula and a few hundred correction lines
for the owners of the wide tables.

    make_corpus.py OUT_DIR [--scale S] [--files N] [--lines-per-file L]

--scale multiplies the lines of every file (0.25, 0.5, 1, 2...) and keeps the
owners, their names and the environment file the same, so that runs over
different scales merge into the same ranking size. The same arguments always
write the same bytes.
"""

import argparse
import os
import random

OWNERS = 12000
CORRECTIONS = 300
SEED = 19950219

HIRAGANA = ("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん"
            "がぎぐげござじずぜぞだでどばびぶべぼぱぴぷぺぽ")
KATAKANA = ("アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン"
            "ガギグゲゴザジズゼゾダデドバビブベボパピプペポヴー")
KANJI = ("山田川中村小林高橋佐藤鈴木伊渡辺加松井上野本森石原清水池谷岡長部太郎次花子美香一二三四五"
         "六七八九十光明正和義信春夏秋冬龍虎鳳凰剣丸衛門左右")
ASCII_SYLLABLES = ("ka ki ku ke ko sa shi su se so ta chi tsu te to na ni nu ne no ha hi fu he ho "
                   "ma mi mu me mo ya yu yo ra ri ru re ro wa n ken jo max rex zed al").split()
FULL_LETTERS = "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"
KNIGHT_WORDS = ["GALAHAD", "LANCELOT", "BUCEPHALUS", "ランスロット", "ミカヅキ", "クロガネ", "ブルーエンジェル",
                "白虎丸", "鉄人", "ゴールドランサー", "エヴァンゲリオン初", "RED-COMET", "シルバーナイト",
                "疾風", "雷電", "ZERO", "ストライカー", "ナイトメア", "鳳凰", "TITAN-MK2"]
TITLES = ["ＱＺ７１　公式ランキング", "第%d回　ぴよまる杯　結果", "参加者一覧（順位なし）", "ＱＺ７１　エントリーデータ",
          "%d月の対戦結果", "※ 桁あふれは環境ふぁいるで補正すること", "リーグ戦　第%d節", "対戦表　%d/%02d/%02d",
          "Season %d results", "-- 以下、新規参加 --"]


def sjis(text):
    return text.encode("cp932")


def pad(name, width):
    """A name in a column of `width` bytes (the names are made to fit)."""
    return name + b" " * (width - len(name))


def cut(chars, width):
    """The leading characters of a name that fit in `width` bytes."""
    out = b""
    for ch in chars:
        b = sjis(ch)
        if len(out) + len(b) > width:
            break
        out += b
    return out


def make_name(rng, kind):
    if kind == "hiragana":
        n = rng.choice([2, 3, 3, 4, 4, 5, 6, 7, 8])  # 8 needs fitting in 14 bytes
        return "".join(rng.choice(HIRAGANA) for _ in range(n))
    if kind == "katakana":
        first = "".join(rng.choice(KATAKANA) for _ in range(rng.randint(2, 4)))
        if rng.random() < 0.4:
            first += "・" + "".join(rng.choice(KATAKANA) for _ in range(rng.randint(2, 3)))
            if rng.random() < 0.5:
                first += "様"
        return first
    if kind == "kanji":
        return "".join(rng.choice(KANJI) for _ in range(rng.choice([2, 3, 4, 4, 5, 6, 7, 8])))
    if kind == "ascii":
        words = []
        for _ in range(rng.randint(1, 3)):
            words.append("".join(rng.choice(ASCII_SYLLABLES) for _ in range(rng.randint(1, 3))).capitalize())
        return rng.choice([" ", "-", "_", ""]).join(words)
    if kind == "fullwidth":
        return "".join(rng.choice(FULL_LETTERS) for _ in range(rng.randint(2, 8)))
    # A long name, written whole only in quoted owner lines.
    return " ".join("".join(rng.choice(ASCII_SYLLABLES) for _ in range(3)).upper() for _ in range(3))


class Owner:
    pass


def make_owners():
    rng = random.Random(SEED)
    kinds = ["hiragana"] * 30 + ["katakana"] * 25 + ["kanji"] * 20 + ["ascii"] * 17 + ["fullwidth"] * 5 + ["long"] * 3
    seen = set()
    owners = []
    while len(owners) < OWNERS:
        kind = rng.choice(kinds)
        name = sjis(make_name(rng, kind))
        # Table columns hold 16 bytes; only the long kind is longer.
        if name in seen or (kind != "long" and not 2 <= len(name) <= 16) or (kind == "long" and len(name) <= 16):
            continue
        seen.add(name)
        o = Owner()
        o.name = name
        o.in_tables = len(name) <= 16
        o.in_standard = len(name) <= 14  # a standard line holds the name as this program prints it
        pilots = []
        for _ in range(rng.choice([1, 1, 1, 2])):
            if rng.random() < 0.1:
                pilots.append([])  # no pilot
            else:
                pilots.append(list(make_name(rng, rng.choice(["katakana", "ascii", "hiragana", "kanji"]))))
        o.pilots = pilots
        o.knight = list(rng.choice(KNIGHT_WORDS) + rng.choice(["", "", "II", "改", "Ｍｋ２", "・零式"]))
        o.strength = rng.random()
        # The name columns of each layout, one set for each pilot, made once.
        o.wide = [pad(name, 16) + b"|" + pad(cut(p, 18), 18) + b"|" + pad(cut(o.knight, 18), 18) + b"|"
                  for p in pilots]
        o.standard = [pad(name, 14) + b"|" + pad(cut(p, 16), 16) + b"|" + pad(cut(o.knight, 16), 16) + b"|"
                      for p in pilots]
        o.unranked = [pad(name, 16) + b"|" + pad(cut(p, 16), 16) + b"|" + pad(cut(o.knight, 16), 16) + b"|"
                      for p in pilots]
        o.quoted_pilots = [b'"' + sjis("".join(p)) + b'"' for p in pilots]
        o.quoted_knight = b'"' + sjis("".join(o.knight)) + b'"'
        owners.append(o)
    return owners


RANKS = [b" " + sjis(c) for c in "１２３４５６７８９"]
GRADES = b"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
DEAD = sjis("死 ")


def rank_text(i):
    return RANKS[i] if i < 9 else b"%3d" % (i + 1)


def below(rng, n):
    """A number from 0 to n - 1 (cheaper than randint, and as deterministic)."""
    return int(rng.random() * n)


def record(rng, owner, max_bouts):
    bouts = below(rng, max_bouts + 1)
    wins = max(0, min(bouts, int(bouts * (0.2 + 0.7 * owner.strength)) + below(rng, 5) - 2))
    grade = min(35, int(owner.strength * 30) + below(rng, 6))
    credits = 100 + below(rng, 99900)
    return bouts, wins, grade, credits


def wide_line(rng, i, owner):
    columns = owner.wide[below(rng, len(owner.wide))]
    bouts, wins, grade, credits = record(rng, owner, 99)
    return (b"|" + rank_text(i) + b"|" + columns + b"%2d-%2d-" % (bouts, wins) + GRADES[grade:grade + 1] +
            b"|%5d|%4d|\r\n" % (credits, below(rng, 10000)))


def standard_line(rng, i, owner):
    columns = owner.standard[below(rng, len(owner.standard))]
    bouts, wins, grade, credits = record(rng, owner, 999)
    rank = DEAD if rng.random() < 0.01 else rank_text(i)
    extra = b"--" if rng.random() < 0.7 else b"%2d" % below(rng, 100)
    return (b"|" + rank + b"|" + columns + b"%3d%3d%2d" % (bouts, wins, grade) + extra +
            b"|%5d|%4d|\r\n" % (credits, below(rng, 10000)))


def unranked_line(rng, owner):
    columns = owner.unranked[below(rng, len(owner.unranked))]
    bouts, wins, grade, credits = record(rng, owner, 999)
    credits *= (1, 1, 3, 10)[below(rng, 4)]
    return columns + b"%3d-%3d-%3d|%7d|\r\n" % (bouts, wins, grade, credits)


WIDE_RULE = b"+---+----------------+------------------+------------------+-------+-----+----+\r\n"
WIDE_LABELS = sjis("|順 |    オーナー    |    パイロット    |  アーマーナイト  | 戦 績 | Ｃr |賞金|\r\n")
STANDARD_RULE = b"+---+--------------+----------------+----------------+----------+-----+----+\r\n"
STANDARD_LABELS = sjis("|順 |   オーナー   |   パイロット   | アーマーナイト |  戦  績  | Ｃr |賞金|\r\n")
QUOTED_TEXTS = [b'"' + sjis(t) + b'"' for t in
                ["機体メモ", "武器", "コメント、その１,その２", "二行の\r\nメモ", "装甲:重", "", "ＳＰ", "left,right"]]


def quoted_entry(rng, number, owner):
    """A credits line, the owner line, the record line and the 357 fields after it."""
    credits = below(rng, 200001)
    lines = [b"%d,%d\r\n" % (credits // 10, credits - credits // 10), b'"' + owner.name + b'"\r\n',
             b'"ENTRY%02d"\r\n' % (number % 100)]
    which = below(rng, len(owner.quoted_pilots))
    bouts, wins, grade, _ = record(rng, owner, 999)
    if rng.random() < 0.002:
        bouts = -1  # a retired knight: fails the bout bounds and leaves the ranking
    fields = [b"%d" % number, owner.quoted_pilots[which], sjis('"パイロット%d"' % number), b"18", b"0", b"-1",
              b"%d" % (below(rng, 42) - 1), b"%d" % wins, b"%d" % bouts, b"%d" % grade]
    for n in range(11, 358):
        if n == 336:
            fields.append(owner.quoted_knight)
            continue
        r = rng.random()
        if r < 0.03:
            fields.append(QUOTED_TEXTS[int(r * 266.6)])  # r / 0.03 spread over the 8 texts
        elif r < 0.04:
            fields.append(b"")
        else:
            fields.append(b"%d" % int(r * 1000))
    for start in range(0, len(fields), 10):
        lines.append(b",".join(fields[start:start + 10]) + b"\r\n")
    return lines


def prose(rng):
    title = rng.choice(TITLES)
    count = title.count("%")
    args = tuple(rng.randint(1, 12) for _ in range(count))
    if count == 3:
        args = (1995, rng.randint(1, 12), rng.randint(1, 28))
    lines = [sjis(title % args if count else title) + b"\r\n"]
    for _ in range(rng.randint(0, 3)):
        lines.append(rng.choice([b"\r\n", sjis("　対戦数 %d 試合" % rng.randint(1, 500)) + b"\r\n",
                                 b"=" * 40 + b"\r\n", sjis("※ 敬称略") + b"\r\n"]))
    return lines


def write_file(path, rng, owners, table_owners, standard_owners, target_lines):
    lines = []
    while len(lines) < target_lines:
        section = rng.random()
        lines.extend(prose(rng))
        if section < 0.34:
            lines += [WIDE_RULE, WIDE_LABELS, WIDE_RULE]
            for i in range(rng.randint(30, 300)):
                lines.append(wide_line(rng, i, rng.choice(table_owners)))
            lines.append(WIDE_RULE)
        elif section < 0.64:
            lines += [b"\r\n", STANDARD_RULE, STANDARD_LABELS, STANDARD_RULE]
            for i in range(rng.randint(30, 300)):
                lines.append(standard_line(rng, i, rng.choice(standard_owners)))
            lines.append(STANDARD_RULE)
        elif section < 0.86:
            for _ in range(rng.randint(20, 200)):
                lines.append(unranked_line(rng, rng.choice(table_owners)))
        else:
            lines.append(b"\r\n")
            for n in range(rng.randint(3, 20)):
                lines.extend(quoted_entry(rng, n + 1, rng.choice(owners)))
    with open(path, "wb") as f:
        f.write(b"".join(lines))
    return len(lines)


def write_environment(path, owners):
    rng = random.Random(SEED + 1)
    wide_owners = [o for o in owners if o.in_tables]
    lines = [sjis("ぴよまる 環境ふぁいる （ベンチマーク用）") + b"\r\n",
             sjis("# 桁あふれの補正: オーナー / パイロット / 百戦 / 百勝 / 十万Ｃr") + b"\r\n"]

    def correction(owner, pilot):
        return (b"|" + pad(owner.name, 16) + b"|" + pad(cut(pilot, 18), 18) + b"|" +
                b"%4d-%4d-%4d|\r\n" % (below(rng, 4), below(rng, 3), below(rng, 11) - 1))

    # Corrections before the formula line are not taken.
    for owner in rng.sample(wide_owners, 5):
        lines.append(correction(owner, owner.pilots[0]))
    lines.append(b"=G2000-@10\\F10*W10*D50*+++\r\n")
    for owner in rng.sample(wide_owners, CORRECTIONS):
        lines.append(correction(owner, owner.pilots[0]))
        if rng.random() < 0.1:
            lines.append(correction(owner, owner.pilots[0]))  # both apply, one after the other
        if len(owner.pilots) > 1 and rng.random() < 0.3:
            lines.append(correction(owner, owner.pilots[1]))
    with open(path, "wb") as f:
        f.write(b"".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out_dir")
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--files", type=int, default=100)
    parser.add_argument("--lines-per-file", type=int, default=20000)
    args = parser.parse_args()

    owners = make_owners()
    table_owners = [o for o in owners if o.in_tables]
    standard_owners = [o for o in owners if o.in_standard]
    os.makedirs(args.out_dir, exist_ok=True)
    write_environment(os.path.join(args.out_dir, "piyomaru.dat"), owners)
    target = max(1, int(args.lines_per_file * args.scale))
    total = 0
    for n in range(args.files):
        rng = random.Random("%d/%d/%s" % (SEED, n, args.scale))
        total += write_file(os.path.join(args.out_dir, "result%03d.txt" % n), rng, owners, table_owners,
                            standard_owners, target)
    print("%d files, %d lines in %s" % (args.files, total, args.out_dir))


if __name__ == "__main__":
    main()
