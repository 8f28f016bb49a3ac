#!/usr/bin/env python3
"""tools/dask_convert.py on the examples with a local cluster of 2 workers:
a report row per document, the same RTF as lorvane's own batch, a broken
input reported in its row and the worst status returned. Exits 77 (skipped)
when no Python here has dask.distributed (Debian package python3-distributed).

Usage: test_batch_dask.py LORVANE EXAMPLES_DIR DASK_CONVERT_PY
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path


def python_with_distributed():
    # Debian's package installs for the system's interpreter, which may not
    # be the first python3 on the PATH.
    for python in (sys.executable, shutil.which("python3"), "/usr/bin/python3"):
        if python and subprocess.run([python, "-c", "import dask.distributed"],
                                     capture_output=True).returncode == 0:
            return python
    return None


def main():
    lorvane, examples, script = (os.path.abspath(a) for a in sys.argv[1:4])
    python = python_with_distributed()
    if not python:
        print("skipped: no Python here imports dask.distributed "
              "(install the Debian package python3-distributed)")
        return 77
    failures = []
    env = dict(os.environ, SOURCE_DATE_EPOCH=os.environ.get("SOURCE_DATE_EPOCH", "1709596800"))
    with tempfile.TemporaryDirectory() as tmp:
        work = Path(tmp) / "docs"
        shutil.copytree(examples, work)
        docs = sorted(p.name for p in work.glob("*.tex"))
        ref = subprocess.run([lorvane, "--output-dir", "ref"] + docs, cwd=work, env=env,
                             capture_output=True, text=True)
        assert ref.returncode == 0, ref.stderr
        inputs = [str(work / d) for d in docs] + [str(work / "missing.tex")]
        run = subprocess.run([python, script, "--workers", "2", "--lorvane", lorvane,
                              "--report", str(Path(tmp) / "all.json")] + inputs,
                             env=env, capture_output=True, text=True, timeout=600)
        if run.returncode != 1:
            failures.append(f"status {run.returncode}, not 1 (the missing input's): "
                            f"{run.stderr[-2000:]}")
        lines = [json.loads(l) for l in (Path(tmp) / "all.json").read_text().splitlines()]
        rows = {r["input"]: r for r in lines if not r.get("summary")}
        summary = [r for r in lines if r.get("summary")]
        if sorted(rows) != sorted(inputs):
            failures.append(f"rows for {sorted(rows)}")
        missing = rows.get(inputs[-1], {})
        if missing.get("status") != 1 or "Cannot open" not in (missing.get("first_error") or ""):
            failures.append(f"row of the missing input: {missing}")
        for doc in docs:
            row = rows.get(str(work / doc), {})
            rtf = Path(doc).with_suffix(".rtf").name
            if row.get("status") != 0 or row.get("output") != str(work / rtf):
                failures.append(f"row of {doc}: {row}")
            elif (work / rtf).read_bytes() != (work / "ref" / rtf).read_bytes():
                failures.append(f"{rtf} differs from lorvane's own batch")
        if len(summary) != 1 or summary[0]["workers"] != 2 or summary[0]["failed"] != 1:
            failures.append(f"summary {summary}")
        if "dask_convert: " + str(len(inputs)) + " documents in" not in run.stderr:
            failures.append("no summary on standard error")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
