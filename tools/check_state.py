#!/usr/bin/env python3
"""Fails when the core library holds mutable global state.

Everything a conversion changes lives in its Converter. A variable at
namespace scope, a static member or a static local that can be written ends
up in a writable data section of the library (.data, .bss, or their
thread-local forms), constants in read-only ones (.rodata, .data.rel.ro),
so the symbol table of the built library shows every such variable, however
it was spelled in the source. The one allowed is the thread-local pointer to
the active converter.

Usage: check_state.py LIBRARY.a
"""
import re
import subprocess
import sys

ALLOWED = {"converter_internal::active"}
WRITABLE = (".data", ".bss", ".tdata", ".tbss")
SYMBOL = re.compile(r"^[0-9a-f]+ (.{7}) (\S+)\s+[0-9a-f]+ (.*)$")


def main() -> int:
    table = subprocess.run(["objdump", "-t", "-C", sys.argv[1]], check=True,
                           capture_output=True, text=True).stdout
    found = []
    member = ""
    for line in table.splitlines():
        if "file format" in line:
            member = line.split(":")[0]
            continue
        # address, seven flag columns, section, size, name
        match = SYMBOL.match(line)
        if not match or "O" not in match.group(1):
            continue
        section, name = match.group(2), match.group(3)
        name = name.removeprefix(".hidden ")
        if not section.startswith(WRITABLE) or section.startswith(".data.rel.ro"):
            continue
        # The sanitizers add bookkeeping of their own (one-definition-rule
        # markers, coverage counters) that belongs to no conversion.
        if name.startswith(("DW.ref.", "__odr_asan", "__asan", "__ubsan", "__sancov", "__tsan")):
            continue
        if name in ALLOWED:
            continue
        found.append(f"{member}: {name} ({section})")
    for item in found:
        print("mutable global state:", item)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
