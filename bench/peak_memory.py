#!/usr/bin/env python3
"""Peak resident memory of whole conversions, against the bound we hold to.

Usage: bench/peak_memory.py [LORVANE]      (default: build-rel/lorvane)
Needs GNU time (/usr/bin/time).

Converts three documents and prints each one's input size, the largest
resident set of the run and how far that stays below the input's size plus
20 MiB; the status is 1 when a run goes past it. The documents are the
generated 64 MiB document (gen.py), the generated 16 MiB document with a
reference to a label its .aux does not know (the text is then searched for
the label), a 16 MiB document that is one paragraph and a list of 400,000
items. They are written to $LORVANE_BENCH_DIR
(default /tmp/lorvane-bench) once and reused.
"""

import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MIB = 1024 * 1024
ALLOWANCE = 20 * MIB
WORDS = ("hive colony frame comb brood queen worker drone nectar pollen honey wax "
         "the a of and in to with for on by from").split()


def write(path, pieces):
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("".join(pieces))


def one_paragraph(path, size):
    rng = random.Random(16)
    pieces = ["\\documentclass{article}\n\\begin{document}\n"]
    written = len(pieces[0])
    while written < size - 100:
        line = " ".join(rng.choice(WORDS) for _ in range(12)) + "\n"
        pieces.append(line)
        written += len(line)
    pieces.append("\\end{document}\n")
    write(path, pieces)


def long_list(path, items):
    rng = random.Random(400)
    pieces = ["\\documentclass{article}\n\\begin{document}\n\\begin{itemize}\n"]
    pieces += ["\\item %s %s %d\n" % (rng.choice(WORDS), rng.choice(WORDS), i) for i in range(items)]
    pieces.append("\\end{itemize}\n\\end{document}\n")
    write(path, pieces)


def unknown_label(path):
    """The generated 16 MiB document, one reference added that its .aux
    does not know."""
    subprocess.run([sys.executable, os.path.join(HERE, "gen.py"), "16", path], check=True)
    with open(path, encoding="ascii") as f:
        text = f.read()
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(text.replace("\\printindex\n", "See \\ref{sec:unknown}.\n\\printindex\n"))


def peak_kib(program, tex):
    """The largest resident set of one conversion of `tex`, in KiB. GNU time
    measures it: a child of this process would count this process's own
    memory from before it started the program."""
    report = tex + ".peak"
    with open(os.devnull, "wb") as null:
        status = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", report, program, "-o",
                                  os.devnull, tex], stdout=null, stderr=null,
                                 cwd=os.path.dirname(tex))
    with open(report) as f:
        peak = int(f.read().split()[-1])
    os.remove(report)
    if status != 0:
        sys.exit("peak_memory: %s failed on %s" % (program, tex))
    return peak


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                              os.path.join(HERE, "..", "build-rel", "lorvane"))
    directory = os.environ.get("LORVANE_BENCH_DIR", "/tmp/lorvane-bench")
    os.makedirs(directory, exist_ok=True)
    documents = [
        ("doc64.tex", lambda p: subprocess.run(
            [sys.executable, os.path.join(HERE, "gen.py"), "64", p], check=True)),
        ("unknown16.tex", unknown_label),
        ("paragraph16.tex", lambda p: one_paragraph(p, 16 * MIB)),
        ("items400k.tex", lambda p: long_list(p, 400000)),
    ]
    over = False
    print("%-16s %10s %10s %10s" % ("document", "input MiB", "peak MiB", "left MiB"))
    for name, make in documents:
        tex = os.path.join(directory, name)
        if not os.path.exists(tex):
            make(tex)
        size = os.path.getsize(tex)
        peak = peak_kib(program, tex) * 1024
        left = size + ALLOWANCE - peak
        over = over or left < 0
        print("%-16s %10.1f %10.1f %10.1f" % (name, size / MIB, peak / MIB, left / MIB))
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
