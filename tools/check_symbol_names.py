#!/usr/bin/env python3
"""Checks that every character of src/symbols.h bears the name the table
gives it in the Unicode database, so that a mistyped code point is caught.

Usage: python3 tools/check_symbol_names.py src/symbols.h
"""
import re
import sys
import unicodedata

ENTRY = re.compile(r'\{"([^"]+)", 0x([0-9A-F]+), "([^"]+)",')


def main():
    text = open(sys.argv[1], encoding="utf-8").read()
    entries = ENTRY.findall(text)
    if not entries:
        sys.exit("no table entries found")
    wrong = 0
    for command, code, name in entries:
        actual = unicodedata.name(chr(int(code, 16)), "<unnamed>")
        if actual != name:
            print(f"\\{command}: U+{code} is {actual}, not {name}")
            wrong += 1
    print(f"{len(entries)} symbols, {wrong} wrong")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
