#!/usr/bin/env python3
"""Converts many LaTeX documents on a Dask cluster, one lorvane run each.

A local cluster is started unless --scheduler names one, for example
tcp://scheduler:8786 (every worker then needs lorvane and the documents at
the same paths, as on a shared file system). Each task runs the lorvane
executable in the document's directory, so that the names the document
gives (\\input files, pictures, its .aux and .bbl) are found as LaTeX finds
them; the RTF is written beside the document. The tasks' report rows are
gathered into one report (--report, one JSON line per document and a
summary line, like lorvane --report) and the summary goes to standard
error. The exit status is the worst of the documents'.

  python3 tools/dask_convert.py --workers 8 archive/*/paper.tex
  find archive -name '*.tex' | python3 tools/dask_convert.py --report all.json -
  python3 tools/dask_convert.py --scheduler tcp://head:8786 --lorvane /opt/bin/lorvane ...

Needs dask.distributed (Debian package python3-distributed).
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time


def convert(path, lorvane, options):
    """Runs lorvane on the document `path` and returns its report row."""
    directory, name = os.path.split(os.path.abspath(path))
    with tempfile.TemporaryDirectory() as tmp:
        report = os.path.join(tmp, "row.json")
        run = subprocess.run([lorvane, "--report", report] + options + [name], cwd=directory,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        row = {"input": path, "output": None, "status": run.returncode, "first_error": None}
        try:
            with open(report, encoding="utf-8") as lines:
                row = json.loads(lines.readline())
        except (OSError, ValueError):
            # lorvane did not get as far as its report (a usage error, a crash)
            row["first_error"] = run.stderr.decode("utf-8", "replace").strip()[-500:] or None
        row["input"] = path
        if row.get("output"):
            row["output"] = os.path.join(os.path.dirname(path), row["output"])
        row["status"] = run.returncode if run.returncode else row["status"]
        row["messages"] = run.stderr.decode("utf-8", "replace")
        return row


def summary(rows, documents, seconds, workers):
    failed = sum(1 for row in rows if row["status"] != 0)
    total = {"summary": True, "documents": documents, "converted": len(rows) - failed,
             "failed": failed, "status": max([0] + [row["status"] for row in rows]),
             "workers": workers, "seconds": round(seconds, 3),
             "documents_per_second": round(len(rows) / seconds, 3) if seconds > 0 else 0}
    for key in ("input_bytes", "output_bytes", "warnings", "unknown_commands",
                "skipped_environments"):
        total[key] = sum(row.get(key) or 0 for row in rows)
    return total


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("inputs", nargs="+", help="the .tex files; - reads their names, one a line")
    parser.add_argument("--scheduler", help="address of a running scheduler (default: a local cluster)")
    parser.add_argument("--workers", type=int, default=os.cpu_count(),
                        help="workers of the local cluster (default: one per core)")
    parser.add_argument("--lorvane", default="lorvane", help="the lorvane executable")
    parser.add_argument("--report", help="write the rows and the summary here")
    parser.add_argument("--option", action="append", default=[], dest="options",
                        help="an option for every lorvane run (repeat it for more)")
    args = parser.parse_args()
    inputs = []
    for item in args.inputs:
        inputs += [line.strip() for line in sys.stdin if line.strip()] if item == "-" else [item]
    lorvane = args.lorvane
    if os.sep in lorvane:
        lorvane = os.path.abspath(lorvane)

    from dask.distributed import Client, LocalCluster

    start = time.monotonic()
    cluster = None
    if args.scheduler:
        client = Client(args.scheduler)
    else:
        # Each task waits on its lorvane process: one thread per worker.
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1,
                               dashboard_address=None)
        client = Client(cluster)
    workers = len(client.scheduler_info()["workers"])
    try:
        futures = client.map(convert, inputs, lorvane=lorvane, options=args.options,
                             pure=False)
        rows = client.gather(futures)
    finally:
        client.close()
        if cluster:
            cluster.close()
    seconds = time.monotonic() - start
    total = summary(rows, len(inputs), seconds, workers)
    out = open(args.report, "w", encoding="utf-8") if args.report else None
    for row in rows:
        sys.stderr.write(row.pop("messages"))
        if out:
            out.write(json.dumps(row, ensure_ascii=False) + "\n")
    if out:
        out.write(json.dumps(total) + "\n")
        out.close()
    print(f"dask_convert: {len(inputs)} documents in {seconds:.3f} s, "
          f"{total['documents_per_second']:.1f} a second, {workers} workers: "
          f"{total['converted']} converted, {total['failed']} failed; {total['warnings']} "
          f"warnings, {total['unknown_commands']} unknown commands, "
          f"{total['skipped_environments']} skipped environments", file=sys.stderr)
    return total["status"]


if __name__ == "__main__":
    sys.exit(main())
