#!/usr/bin/env python3
"""Builds the 8-bit code-page tables of src/encode_tables.inc.

For every input code page there are two tables of 128 entries (bytes 0x80 to
0xFF):

  <page>_2_ansi     the Windows 1252 code of the byte's character, two
                    upper-case hex digits, "00" meaning empty.  The euro sign
                    (80) and Z/z with caron (8E, 9E) are left out of 1252, and
                    so are the codes below 0x80; control and reserved
                    positions of a character set are empty.  A few entries
                    deviate on purpose (ANSI_DEVIATIONS).
  <page>_2_unicode  the Unicode character written where the ANSI entry is
                    empty, 0 for control and reserved positions: the byte's
                    own character, except where the page's byte stood for a
                    Symbol-font character (SYMBOL_SUBSTITUTES: the PC sets'
                    sharp s as the Greek beta, ...).  The script checks that
                    these are exactly the bytes whose Symbol-font character
                    was intended (CONSULTED_SYMBOL).

The characters come from glibc's iconv for the code pages it knows.  Two sets
are written out below from their published tables: NeXTSTEP, and Macintosh
Roman in its earlier form with the currency sign at 0xDB (glibc has the later
form, with the euro sign there).

Usage:
  python3 tools/gen_encode_tables.py > src/encode_tables.inc
  python3 tools/gen_encode_tables.py --expect
      prints "page ansi|unicode byte entry" for every entry of every code page
      whose characters iconv knows, derived from iconv alone (the earlier
      Macintosh form as glibc's MACINTOSH with 0xDB set to the currency sign,
      and 0xC6 and 0xF0 as Apple has them);
      the test suite compares the compiled tables with it.

Exit status 77 when iconv cannot be run.
"""

import shutil
import subprocess
import sys

# name, iconv charset (None: written out below); the order of the program's
# lookup, which is also the order of the generated file.
CODE_PAGES = [
    ("applemac", None),
    ("cp437", "CP437"),
    # inputenc's German form of 437: byte 0xE1 is the sharp s, not beta.
    ("cp437de", "CP437"),
    ("cp850", "IBM850"),
    ("cp852", "IBM852"),
    ("cp865", "IBM865"),
    ("decmulti", "DEC-MCS"),
    ("cp1250", "CP1250"),
    ("cp1252", "CP1252"),
    ("latin1", "ISO-8859-1"),
    ("latin2", "ISO-8859-2"),
    ("latin3", "ISO-8859-3"),
    ("latin4", "ISO-8859-4"),
    ("latin5", "ISO-8859-9"),
    ("latin9", "ISO-8859-15"),
    ("next", None),
]

# Macintosh Roman, earlier form (Apple's published table, 0xDB = currency
# sign, 0xF0 = the Apple logo in the private use area).
APPLEMAC = [
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  # 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  # 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  # 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  # 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  # A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  # A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  # B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  # B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  # C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  # C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  # D0
    0x00FF, 0x0178, 0x2044, 0x00A4, 0x2039, 0x203A, 0xFB01, 0xFB02,  # D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  # E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  # E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  # F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  # F8
]

# NeXTSTEP character set (NeXT's published table; 0xFE and 0xFF undefined).
NEXT = [
    0x00A0, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C7,  # 80
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  # 88
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D9,  # 90
    0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00B5, 0x00D7, 0x00F7,  # 98
    0x00A9, 0x00A1, 0x00A2, 0x00A3, 0x2044, 0x00A5, 0x0192, 0x00A7,  # A0
    0x00A4, 0x0027, 0x201C, 0x00AB, 0x2039, 0x203A, 0xFB01, 0xFB02,  # A8
    0x00AE, 0x2013, 0x2020, 0x2021, 0x00B7, 0x00A6, 0x00B6, 0x2022,  # B0
    0x201A, 0x201E, 0x201D, 0x00BB, 0x2026, 0x2030, 0x00AC, 0x00BF,  # B8
    0x00B9, 0x0060, 0x00B4, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9,  # C0
    0x00A8, 0x00B2, 0x02DA, 0x00B8, 0x00B3, 0x02DD, 0x02DB, 0x02C7,  # C8
    0x2014, 0x00B1, 0x00BC, 0x00BD, 0x00BE, 0x00E0, 0x00E1, 0x00E2,  # D0
    0x00E3, 0x00E4, 0x00E5, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,  # D8
    0x00EC, 0x00C6, 0x00ED, 0x00AA, 0x00EE, 0x00EF, 0x00F0, 0x00F1,  # E0
    0x0141, 0x00D8, 0x0152, 0x00BA, 0x00F2, 0x00F3, 0x00F4, 0x00F5,  # E8
    0x00F6, 0x00E6, 0x00F9, 0x00FA, 0x00FB, 0x0131, 0x00FC, 0x00FD,  # F0
    0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x00FF, None, None,      # F8
]

# The Symbol font's standard encoding (Adobe), character -> code.  The euro
# sign, a later addition at A0, is left out: the euro is never written.
# Some characters have two Unicode forms (ohm/Omega, increment/Delta,
# micro/mu); both are listed.
SYMBOL = {
    0x2200: 0x22, 0x2203: 0x24, 0x220B: 0x27, 0x2217: 0x2A, 0x2212: 0x2D,
    0x2245: 0x40,
    0x0391: 0x41, 0x0392: 0x42, 0x03A7: 0x43, 0x0394: 0x44, 0x2206: 0x44,
    0x0395: 0x45, 0x03A6: 0x46, 0x0393: 0x47, 0x0397: 0x48, 0x0399: 0x49,
    0x03D1: 0x4A, 0x039A: 0x4B, 0x039B: 0x4C, 0x039C: 0x4D, 0x039D: 0x4E,
    0x039F: 0x4F, 0x03A0: 0x50, 0x0398: 0x51, 0x03A1: 0x52, 0x03A3: 0x53,
    0x03A4: 0x54, 0x03A5: 0x55, 0x03C2: 0x56, 0x03A9: 0x57, 0x2126: 0x57,
    0x039E: 0x58, 0x03A8: 0x59, 0x0396: 0x5A, 0x2234: 0x5C, 0x22A5: 0x5E,
    0x03B1: 0x61, 0x03B2: 0x62, 0x03C7: 0x63, 0x03B4: 0x64, 0x03B5: 0x65,
    0x03C6: 0x66, 0x03B3: 0x67, 0x03B7: 0x68, 0x03B9: 0x69, 0x03D5: 0x6A,
    0x03BA: 0x6B, 0x03BB: 0x6C, 0x03BC: 0x6D, 0x00B5: 0x6D, 0x03BD: 0x6E,
    0x03BF: 0x6F, 0x03C0: 0x70, 0x03B8: 0x71, 0x03C1: 0x72, 0x03C3: 0x73,
    0x03C4: 0x74, 0x03C5: 0x75, 0x03D6: 0x76, 0x03C9: 0x77, 0x03BE: 0x78,
    0x03C8: 0x79, 0x03B6: 0x7A, 0x223C: 0x7E,
    0x03D2: 0xA1, 0x2032: 0xA2, 0x2264: 0xA3, 0x2044: 0xA4, 0x2215: 0xA4,
    0x221E: 0xA5, 0x0192: 0xA6, 0x2663: 0xA7, 0x2666: 0xA8, 0x2665: 0xA9,
    0x2660: 0xAA, 0x2194: 0xAB, 0x2190: 0xAC, 0x2191: 0xAD, 0x2192: 0xAE,
    0x2193: 0xAF, 0x00B0: 0xB0, 0x00B1: 0xB1, 0x2033: 0xB2, 0x2265: 0xB3,
    0x00D7: 0xB4, 0x221D: 0xB5, 0x2202: 0xB6, 0x2022: 0xB7, 0x00F7: 0xB8,
    0x2260: 0xB9, 0x2261: 0xBA, 0x2248: 0xBB, 0x2026: 0xBC, 0x23AF: 0xBE,
    0x21B5: 0xBF, 0x2135: 0xC0, 0x2111: 0xC1, 0x211C: 0xC2, 0x2118: 0xC3,
    0x2297: 0xC4, 0x2295: 0xC5, 0x2205: 0xC6, 0x2229: 0xC7, 0x222A: 0xC8,
    0x2283: 0xC9, 0x2287: 0xCA, 0x2284: 0xCB, 0x2282: 0xCC, 0x2286: 0xCD,
    0x2208: 0xCE, 0x2209: 0xCF, 0x2220: 0xD0, 0x2207: 0xD1, 0x00AE: 0xD2,
    0x00A9: 0xD3, 0x2122: 0xD4, 0x220F: 0xD5, 0x221A: 0xD6, 0x22C5: 0xD7,
    0x00AC: 0xD8, 0x2227: 0xD9, 0x2228: 0xDA, 0x21D4: 0xDB, 0x21D0: 0xDC,
    0x21D1: 0xDD, 0x21D2: 0xDE, 0x21D3: 0xDF, 0x25CA: 0xE0, 0x2329: 0xE1,
    0x2211: 0xE5, 0x232A: 0xF1, 0x222B: 0xF2, 0x2320: 0xF3, 0x2321: 0xF5,
}

# Symbol codes that replace the character's own: the PC sets' sharp s stands
# for the Greek beta and their phi for the empty-set sign; cp850's double low
# line is drawn as the double arrow.
SYMBOL_SUBSTITUTES = {
    "cp437": {0xE1: 0x62, 0xED: 0xC6},
    "cp437de": {0xED: 0xC6},
    "cp865": {0xE1: 0x62, 0xED: 0xC6},
    "cp850": {0xF2: 0xDB},
}

# Deliberate ANSI entries.  A code: that entry.  "symbol": empty, so the
# Symbol table writes it.  "nothing" / "special": empty, with no Symbol entry,
# so nothing is written or the special list decides.
_PC = {0x9F: "nothing", 0xF8: "nothing", 0xFA: "nothing",  # f-hook, degree, middle dot
       0xE1: "symbol", 0xE6: "symbol",                      # sharp s (beta), micro
       0xF9: 0xB7}                                          # bullet operator: middle dot
ANSI_DEVIATIONS = {
    "cp437": _PC,
    "cp437de": {k: v for k, v in _PC.items() if k != 0xE1},
    "cp865": _PC,
    "cp850": {0x9F: "nothing", 0xF7: "nothing", 0xE6: "symbol", 0xFA: "special",
              0xEE: 0x97},                                  # macron as em dash
    "cp852": {0xAA: "nothing", 0xF7: "nothing", 0xF2: 0xB8},  # ogonek as cedilla
    "cp1250": {0xAC: "nothing"},
    "next": {0xA9: 0x92},                                   # straight quote as right quote
}

# The Symbol entries that are ever written (bytes with an empty ANSI entry).
_PC_SYM = {0xE0: 0x61, 0xE1: 0x62, 0xE2: 0x47, 0xE3: 0x70, 0xE4: 0x53,
           0xE5: 0x73, 0xE6: 0x6D, 0xE7: 0x74, 0xE8: 0x46, 0xE9: 0x51,
           0xEA: 0x57, 0xEB: 0x64, 0xEC: 0xA5, 0xED: 0xC6, 0xEE: 0x65,
           0xEF: 0xC7, 0xF0: 0xBA, 0xF2: 0xB3, 0xF3: 0xA3, 0xF4: 0xF3,
           0xF5: 0xF5, 0xF7: 0xBB, 0xFB: 0xD6}
CONSULTED_SYMBOL = {
    "applemac": {0xAD: 0xB9, 0xB0: 0xA5, 0xB2: 0xA3, 0xB3: 0xB3, 0xB6: 0xB6,
                 0xB7: 0xE5, 0xB8: 0xD5, 0xB9: 0x70, 0xBA: 0xF2, 0xBD: 0x57,
                 0xC3: 0xD6, 0xC5: 0xBB, 0xC6: 0x44, 0xD7: 0xE0, 0xDA: 0xA4},
    "cp437": _PC_SYM,
    "cp437de": {k: v for k, v in _PC_SYM.items() if k != 0xE1},
    "cp865": _PC_SYM,
    "cp850": {0xE6: 0x6D, 0xF2: 0xDB},
    "next": {0xA4: 0xA4},
}

LEFT_OUT_OF_1252 = {0x80, 0x8E, 0x9E}  # euro, Z and z with caron


def have_iconv():
    return shutil.which("iconv") is not None


def iconv_chars(charset):
    """The character of each byte 0x80..0xFF in `charset`, None if undefined."""
    chars = []
    for byte in range(0x80, 0x100):
        result = subprocess.run(["iconv", "-f", charset, "-t", "UTF-32BE"],
                                input=bytes([byte]), capture_output=True)
        if result.returncode != 0 or len(result.stdout) != 4:
            chars.append(None)
        else:
            chars.append(int.from_bytes(result.stdout, "big"))
    return chars


def is_control(cp):
    return cp is not None and (cp < 0x20 or 0x7F <= cp < 0xA0)


def ansi_inverse(cp1252_chars):
    """Character -> Windows 1252 code, for the codes 0xA0.. and 0x80..0x9F
    that 1252 defines, minus the three left out."""
    inverse = {}
    for index, cp in enumerate(cp1252_chars):
        code = 0x80 + index
        if cp is None or is_control(cp) or code in LEFT_OUT_OF_1252:
            continue
        inverse[cp] = code
    return inverse


def build(name, chars, inverse):
    """The ANSI and Unicode tables (lists of 128 ints, 0 = empty) of a page."""
    deviations = ANSI_DEVIATIONS.get(name, {})
    substitutes = SYMBOL_SUBSTITUTES.get(name, {})
    ansi, sym = [], []
    for index, cp in enumerate(chars):
        byte = 0x80 + index
        usable = cp is not None and not is_control(cp)
        a = inverse.get(cp, 0) if usable else 0
        s = SYMBOL.get(cp, 0) if usable else 0
        if byte in substitutes:
            s = substitutes[byte]
        dev = deviations.get(byte)
        if isinstance(dev, int):
            a = dev
        elif dev is not None:
            a = 0
            if dev != "symbol":
                s = 0
        ansi.append(a)
        sym.append(s)
    # The Symbol entries that can be written must be exactly the intended ones.
    consulted = {0x80 + i: s for i, (a, s) in enumerate(zip(ansi, sym)) if a == 0 and s != 0}
    wanted = CONSULTED_SYMBOL.get(name, {})
    if consulted != wanted:
        extra = {f"{k:02X}": f"{v:02X}" for k, v in consulted.items() if wanted.get(k) != v}
        missing = {f"{k:02X}": f"{v:02X}" for k, v in wanted.items() if consulted.get(k) != v}
        sys.exit(f"{name}: Symbol entries differ: got {extra}, wanted {missing}")
    symbol_chars = {code: cp for cp, code in SYMBOL.items()}
    unicode = []
    for index, cp in enumerate(chars):
        byte = 0x80 + index
        if cp is None or is_control(cp):
            unicode.append(0)
        elif byte in substitutes:
            unicode.append(symbol_chars[substitutes[byte]])
        else:
            unicode.append(cp)
    return ansi, unicode


def page_chars(name, charset, expect):
    if name == "next":
        return NEXT
    if name == "applemac":
        if not expect:
            return APPLEMAC
        chars = iconv_chars("MACINTOSH")
        chars[0xDB - 0x80] = 0x00A4  # the earlier form
        # glibc reads these two differently from Apple's table: the capital
        # Delta for the increment sign, and its own private code for the logo.
        chars[0xC6 - 0x80] = 0x2206
        chars[0xF0 - 0x80] = 0xF8FF
        return chars
    return iconv_chars(charset)


def all_tables(expect):
    inverse = ansi_inverse(iconv_chars("CP1252"))
    tables = []
    for name, charset in CODE_PAGES:
        if expect and name == "next":
            continue  # iconv does not know it
        ansi, sym = build(name, page_chars(name, charset, expect), inverse)
        tables.append((name, ansi, sym))
    return tables


def c_table(name, entries):
    lines = [f"constexpr char {name}[128][3] = {{"]
    for row in range(0, 128, 16):
        cells = ", ".join(f'"{e:02X}"' for e in entries[row:row + 16])
        lines.append(f"    {cells},  // {0x80 + row:02X}")
    lines.append("};")
    return "\n".join(lines)


def c_unicode_table(name, entries):
    lines = [f"constexpr char32_t {name}[128] = {{"]
    for row in range(0, 128, 8):
        cells = ", ".join(f"0x{e:04X}" for e in entries[row:row + 8])
        lines.append(f"    {cells},  // {0x80 + row:02X}")
    lines.append("};")
    return "\n".join(lines)


def main():
    expect = "--expect" in sys.argv[1:]
    if not have_iconv():
        print("gen_encode_tables: iconv not found", file=sys.stderr)
        sys.exit(77)
    tables = all_tables(expect)
    if expect:
        for name, ansi, unicode in tables:
            for index, e in enumerate(ansi):
                print(f"{name} ansi {0x80 + index:02X} {e:02X}")
            for index, e in enumerate(unicode):
                print(f"{name} unicode {0x80 + index:02X} {e:04X}")
        return
    out = [
        "// Generated by tools/gen_encode_tables.py from the published character",
        "// sets; do not edit. Regenerate with",
        "//   python3 tools/gen_encode_tables.py > src/encode_tables.inc",
        "// Entry i is byte 0x80 + i; \"00\" and 0 are empty.",
        "",
    ]
    for name, ansi, unicode in tables:
        out.append(c_table(f"{name}_2_ansi", ansi))
        out.append("")
        out.append(c_unicode_table(f"{name}_2_unicode", unicode))
        out.append("")
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
