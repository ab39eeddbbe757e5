#!/usr/bin/env python3
"""Writes unicode_tables.cc: what reading a UTF-8 file needs to know about
Unicode, so that the program carries its own tables and needs no iconv or ICU
when it runs.

- the code page 932 form of every character of the Basic Multilingual Plane,
  as glibc's CP932 conversion encodes it (a character that normalization
  form C gives for a CP932 character without a form of its own takes that
  character's code) (the seven characters whose Unicode
  forms differ between the Microsoft and the JIS mappings map in either form;
  U+00A5 and U+203E map to 0x5C and 0x7E, as in Shift-JIS);
- canonical decompositions, canonical combining classes and the composition
  pairs of Unicode normalization form C (from Python's unicodedata), but for
  the one-to-one decompositions of characters that have a code of their own;
- the characters of East Asian Width W or F, and of general category Cf.

Run it with the Python 3 of a glibc system from this folder:
    python3 make_unicode_tables.py > unicode_tables.cc
"""

import ctypes
import ctypes.util
import sys
import unicodedata

MAX_CODE_POINT = 0x10FFFF
NO_FORM = 0xFFFF


def glibc_cp932_encoder():
    libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
    libc.iconv_open.restype = ctypes.c_void_p
    libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    libc.iconv.restype = ctypes.c_size_t
    pchar = ctypes.POINTER(ctypes.c_char_p)
    psize = ctypes.POINTER(ctypes.c_size_t)
    libc.iconv.argtypes = [ctypes.c_void_p, pchar, psize, pchar, psize]
    cd = libc.iconv_open(b"CP932", b"UTF-8")
    if cd == ctypes.c_void_p(-1).value or cd is None:
        sys.exit("this machine's iconv has no CP932")
    failed = ctypes.c_size_t(-1).value

    def encode(cp):
        data = chr(cp).encode("utf-8")
        libc.iconv(cd, None, None, None, None)
        inb = ctypes.create_string_buffer(data, len(data))
        outb = ctypes.create_string_buffer(8)
        ip = ctypes.c_char_p(ctypes.addressof(inb))
        il = ctypes.c_size_t(len(data))
        op = ctypes.c_char_p(ctypes.addressof(outb))
        ol = ctypes.c_size_t(8)
        r = libc.iconv(cd, ctypes.byref(ip), ctypes.byref(il), ctypes.byref(op), ctypes.byref(ol))
        if r == failed or il.value:
            return None
        out = outb.raw[: 8 - ol.value]
        return out if out else None

    return encode


def cp932_forms():
    encode = glibc_cp932_encoder()
    forms = {}
    for cp in range(0x10000):
        if 0xD800 <= cp <= 0xDFFF:
            continue
        out = encode(cp)
        if out is None:
            continue
        if len(out) == 1:
            # C1 controls and the lone bytes 0x80, 0xA0, 0xFD to 0xFF that some
            # tables give private-use characters are no characters of a result file.
            if cp >= 0x80 and not (0xFF61 <= cp <= 0xFF9F) and cp not in (0xA5, 0x203E):
                continue
            forms[cp] = out[0]
        elif len(out) == 2:
            forms[cp] = out[0] << 8 | out[1]
    # Normalization form C comes first, so a character that it turns into
    # another one (U+212B ANGSTROM SIGN into U+00C5) would lose its code; the
    # character it becomes takes the code, unless it has one of its own.
    for cp, form in sorted(forms.items()):
        composed = unicodedata.normalize("NFC", chr(cp))
        if len(composed) == 1 and ord(composed) != cp and ord(composed) not in forms:
            forms[ord(composed)] = form
    return forms


def ranges(predicate):
    result = []
    start = None
    for cp in range(MAX_CODE_POINT + 2):
        inside = cp <= MAX_CODE_POINT and not (0xD800 <= cp <= 0xDFFF) and predicate(chr(cp))
        if inside and start is None:
            start = cp
        elif not inside and start is not None:
            result.append((start, cp - 1))
            start = None
    return result


def full_decomposition(ch):
    decomposition = unicodedata.decomposition(ch)
    if not decomposition or decomposition.startswith("<"):
        return [ord(ch)]
    parts = []
    for code in decomposition.split():
        parts.extend(full_decomposition(chr(int(code, 16))))
    return parts


def main():
    forms = cp932_forms()
    out = []
    w = out.append
    w("// Written by make_unicode_tables.py from glibc's CP932 conversion and")
    w("// Unicode %s (Python's unicodedata); do not edit." % unicodedata.unidata_version)
    w("")
    w('#include "text/unicode_tables.h"')
    w("")
    w("namespace piyomaru::unicode {")
    w("")

    # Code page 932 forms, one page of 256 characters at a time; page 0 of the
    # page table is the empty page.
    pages = [[NO_FORM] * 256]
    index = []
    for page in range(256):
        row = [forms.get(page << 8 | low, NO_FORM) for low in range(256)]
        if all(v == NO_FORM for v in row):
            index.append(0)
        else:
            index.append(len(pages))
            pages.append(row)
    w("const uint8_t kCp932PageIndex[256] = {")
    for i in range(0, 256, 32):
        w("    " + ",".join(str(v) for v in index[i : i + 32]) + ",")
    w("};")
    w("")
    w("const uint16_t kCp932Pages[%d][256] = {" % len(pages))
    for row in pages:
        w("    {")
        for i in range(0, 256, 16):
            w("        " + ",".join("0x%X" % v for v in row[i : i + 16]) + ",")
        w("    },")
    w("};")
    w("")

    # Decompositions, combining classes, compositions.
    decompositions = []
    pool = []
    kept = set()
    for cp in range(MAX_CODE_POINT + 1):
        if 0xAC00 <= cp <= 0xD7A3 or 0xD800 <= cp <= 0xDFFF:
            continue  # Hangul syllables decompose by rule
        ch = chr(cp)
        parts = full_decomposition(ch)
        # A character with a code of its own keeps it: normalization form C
        # would fold U+212B and 44 compatibility ideographs of the IBM rows
        # (U+FA10 into U+585A, another code) into other characters, and the
        # program's own output, written out as UTF-8, would not read back as
        # it was. Only such one-to-one decompositions are left out.
        if len(parts) == 1 and parts != [cp] and cp in forms:
            kept.add(cp)
            continue
        if parts != [cp]:
            decompositions.append((cp, len(pool), len(parts)))
            pool.extend(parts)
    classes = []
    for cp in range(MAX_CODE_POINT + 1):
        ccc = unicodedata.combining(chr(cp))
        if not ccc:
            continue
        if classes and classes[-1][1] == cp - 1 and classes[-1][2] == ccc:
            classes[-1] = (classes[-1][0], cp, ccc)
        else:
            classes.append((cp, cp, ccc))
    compositions = []
    for cp in range(MAX_CODE_POINT + 1):
        if 0xAC00 <= cp <= 0xD7A3 or 0xD800 <= cp <= 0xDFFF:
            continue
        ch = chr(cp)
        decomposition = unicodedata.decomposition(ch)
        if not decomposition or decomposition.startswith("<"):
            continue
        parts = [int(code, 16) for code in decomposition.split()]
        # A pair composes back unless NFC leaves it decomposed (the exclusions).
        if len(parts) == 2 and unicodedata.normalize("NFC", ch) == ch:
            compositions.append((parts[0], parts[1], cp))
    compositions.sort()
    seconds = sorted({second for _, second, _ in compositions})

    w("const Decomposition kDecompositions[] = {")
    for cp, offset, length in decompositions:
        w("    {0x%X, %d, %d}," % (cp, offset, length))
    w("};")
    w("const std::size_t kDecompositionCount = sizeof kDecompositions / sizeof kDecompositions[0];")
    w("const char32_t kDecompositionPool[] = {")
    for i in range(0, len(pool), 12):
        w("    " + ",".join("0x%X" % v for v in pool[i : i + 12]) + ",")
    w("};")
    w("")
    w("const CombiningClassRange kCombiningClasses[] = {")
    for first, last, ccc in classes:
        w("    {0x%X, 0x%X, %d}," % (first, last, ccc))
    w("};")
    w("const std::size_t kCombiningClassCount = sizeof kCombiningClasses / sizeof kCombiningClasses[0];")
    w("")
    w("const Composition kCompositions[] = {")
    for first, second, composed in compositions:
        w("    {0x%X, 0x%X, 0x%X}," % (first, second, composed))
    w("};")
    w("const std::size_t kCompositionCount = sizeof kCompositions / sizeof kCompositions[0];")
    w("const char32_t kCompositionSeconds[] = {")
    for i in range(0, len(seconds), 12):
        w("    " + ",".join("0x%X" % v for v in seconds[i : i + 12]) + ",")
    w("};")
    w("const std::size_t kCompositionSecondCount = sizeof kCompositionSeconds / sizeof kCompositionSeconds[0];")
    w("")

    # One bit per BMP character: set unless the character is a starter that
    # normalization form C keeps as it is and that joins nothing before it
    # (combining class 0, NFC quick check Yes). A precomposed kana such as
    # U+304C is such a starter: it is decomposed only when a mark follows it.
    combining = set()
    for first, last, _ in classes:
        combining.update(range(first, last + 1))
    second_set = set(seconds)
    bits = [0] * (0x10000 // 8)
    for cp in range(0x10000):
        if 0xD800 <= cp <= 0xDFFF:
            continue
        ch = chr(cp)
        if (cp in combining or cp in second_set or 0x1161 <= cp <= 0x11C2
                or (unicodedata.normalize("NFC", ch) != ch and cp not in kept)):
            bits[cp >> 3] |= 1 << (cp & 7)
    w("const uint8_t kNormalizationCheck[8192] = {")
    for i in range(0, len(bits), 32):
        w("    " + ",".join(str(v) for v in bits[i : i + 32]) + ",")
    w("};")
    w("")

    wide = ranges(lambda ch: unicodedata.east_asian_width(ch) in ("W", "F"))
    w("const CodeRange kWideRanges[] = {")
    for first, last in wide:
        w("    {0x%X, 0x%X}," % (first, last))
    w("};")
    w("const std::size_t kWideRangeCount = sizeof kWideRanges / sizeof kWideRanges[0];")
    w("")
    fmt = ranges(lambda ch: unicodedata.category(ch) == "Cf")
    w("const CodeRange kFormatRanges[] = {")
    for first, last in fmt:
        w("    {0x%X, 0x%X}," % (first, last))
    w("};")
    w("const std::size_t kFormatRangeCount = sizeof kFormatRanges / sizeof kFormatRanges[0];")
    w("")
    w("}  // namespace piyomaru::unicode")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
