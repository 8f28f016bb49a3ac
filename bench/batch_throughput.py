#!/usr/bin/env python3
"""Documents a second for many documents: the examples repeated to N
documents (each copy with its own .aux and .bbl), converted by lorvane -j 1,
by lorvane -j CORES and by tools/dask_convert.py with CORES workers. Prints
one line per run and the machine's load average around it.

Usage: batch_throughput.py LORVANE [N] [--no-dask]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def load():
    return " ".join(f"{x:.1f}" for x in os.getloadavg())


def timed(label, command, cwd, documents):
    before = load()
    start = time.monotonic()
    run = subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.monotonic() - start
    status = "" if run.returncode == 0 else f" (status {run.returncode})"
    print(f"{label:28} {documents / seconds:8.1f} documents/s  {seconds:7.2f} s{status}  "
          f"load {before} -> {load()}", flush=True)
    return documents / seconds


def main():
    lorvane = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 and sys.argv[2].isdigit() else 1000
    cores = len(os.sched_getaffinity(0))
    examples = ROOT / "examples"
    texs = sorted(examples.glob("*.tex"))
    with tempfile.TemporaryDirectory() as tmp:
        work = Path(tmp)
        for f in examples.iterdir():
            if f.suffix not in (".tex", ".aux", ".bbl"):
                shutil.copy(f, work / f.name)  # pictures and .bib, shared
        names = []
        for i in range(count):
            tex = texs[i % len(texs)]
            stem = f"{i:04}-{tex.stem}"
            for suffix in (".tex", ".aux", ".bbl"):
                if tex.with_suffix(suffix).exists():
                    shutil.copy(tex.with_suffix(suffix), work / (stem + suffix))
            names.append(stem + ".tex")
        print(f"{count} documents ({len(texs)} examples repeated), {cores} cores")
        one = timed("lorvane -j 1", [lorvane, "-j", "1", "--output-dir", "o1", "--report",
                                     "r1.json"] + names, work, count)
        many = timed(f"lorvane -j {cores}", [lorvane, "-j", str(cores), "--output-dir", "oN",
                                           "--report", "rN.json"] + names, work, count)
        print(f"-j {cores} / -j 1 = {many / one:.2f} (0.7 x cores = {0.7 * cores:.1f})")
        if "--no-dask" not in sys.argv:
            python = "/usr/bin/python3" if Path("/usr/bin/python3").exists() else sys.executable
            timed(f"dask_convert, {cores} workers",
                  [python, str(ROOT / "tools" / "dask_convert.py"), "--workers", str(cores),
                   "--lorvane", lorvane] + [str(work / n) for n in names], work, count)


if __name__ == "__main__":
    main()
