#!/usr/bin/env python3
"""The program converting many documents: the examples at -j 1 and -j 4
give the same bytes and one report row each, broken inputs mixed in get
their rows while the batch goes on, SIGINT ends it with the report so far,
and the GNU parallel commands of the README run (skipped, with status 77,
when parallel is missing and only that part is asked for).

Usage: test_batch_cli.py LORVANE EXAMPLES_DIR [--parallel]
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what, file=sys.stderr)


def read_report(path):
    lines = Path(path).read_text(encoding="utf-8").splitlines()
    rows = [json.loads(line) for line in lines]  # every line must be JSON
    return [r for r in rows if not r.get("summary")], [r for r in rows if r.get("summary")]


def run(lorvane, args, cwd, **kw):
    return subprocess.run([lorvane] + args, cwd=cwd, capture_output=True, text=True,
                          errors="replace", **kw)


def copy_examples(examples, into):
    into.mkdir(parents=True, exist_ok=True)
    for f in examples.iterdir():
        shutil.copy(f, into / f.name)
    return sorted(f.name for f in into.glob("*.tex"))


def batch_tests(lorvane, examples, work):
    docs = copy_examples(examples, work / "ex")
    ex = work / "ex"
    for jobs in (1, 4):
        r = run(lorvane, ["-j", str(jobs), "--report", f"r{jobs}.json", "--output-dir",
                          f"out{jobs}"] + docs, ex)
        check(r.returncode == 0, f"-j {jobs}: status {r.returncode}: {r.stderr[-500:]}")
        rows, summary = read_report(ex / f"r{jobs}.json")
        check(sorted(row["input"] for row in rows) == docs, f"-j {jobs}: one row per document")
        check(len(summary) == 1 and summary[0]["converted"] == len(docs)
              and summary[0]["jobs"] == jobs, f"-j {jobs}: summary {summary}")
        check(all(row["status"] == 0 and row["output_bytes"] > 0 for row in rows),
              f"-j {jobs}: every row converted")
        check(f"lorvane: {len(docs)} documents in " in r.stderr, f"-j {jobs}: summary on stderr")
    for doc in docs:
        rtf = Path(doc).with_suffix(".rtf").name
        one, four = (ex / "out1" / rtf).read_bytes(), (ex / "out4" / rtf).read_bytes()
        check(one == four, f"{rtf}: -j 1 and -j 4 differ")
    # the program converting one of them alone writes the same bytes
    r = run(lorvane, ["-o", "alone.rtf", "article.tex"], ex)
    check((ex / "alone.rtf").read_bytes() == (ex / "out1" / "article.rtf").read_bytes(),
          "a batch's RTF differs from the document converted alone")

    # Broken inputs mixed in: each has its row, the others convert, status 1.
    (ex / "folder.tex").mkdir()
    (ex / "notes.txt").write_text("not LaTeX")
    (ex / "fatal.tex").write_text("\\documentclass{article}\\begin{document}x {\\bf "
                                  "\\newcommand{\\b}{{\\b}}\\b")
    broken = {"missing.tex": "Cannot open missing.tex", "folder.tex": "is a directory",
              "notes.txt": "must end with .tex", "fatal.tex": ""}
    inputs = list(broken)[:2] + docs[:5] + list(broken)[2:] + docs[5:]
    r = run(lorvane, ["-j", "4", "--report", "broken.json", "--output-dir", "outb"] + inputs, ex)
    check(r.returncode == 1, f"broken batch: status {r.returncode}, not the worst (1)")
    rows, summary = read_report(ex / "broken.json")
    by_input = {row["input"]: row for row in rows}
    check(sorted(by_input) == sorted(inputs), "broken batch: a row for every input")
    for name, error in broken.items():
        row = by_input.get(name, {})
        check(row.get("status") == 1 and error in (row.get("first_error") or "-"),
              f"broken batch: row of {name}: {row}")
        check(any(line.startswith(name + ":") and " error: " in line
                  for line in r.stderr.splitlines()), f"broken batch: {name}'s error on stderr")
    for doc in docs:
        rtf = Path(doc).with_suffix(".rtf").name
        check(by_input[doc]["status"] == 0 and
              (ex / "outb" / rtf).read_bytes() == (ex / "out1" / rtf).read_bytes(),
              f"broken batch: {doc} converted as before")
    check(summary and summary[0]["failed"] == len(broken), f"broken batch: summary {summary}")

    # Usage errors
    for args in (["-o", "x.rtf", "a.tex", "b.tex"], ["-j", "many", "a.tex"]):
        r = run(lorvane, args, ex)
        check(r.returncode == 2 and "Try '" in r.stderr, f"{args}: usage error, status 2")

    # SIGINT: the documents in flight are finished, the report is written so
    # far, the status is 130.
    big = "\\documentclass{article}\\begin{document}\n" + \
          "Words and $x^2$ and \\emph{more}.\n\n" * 3000 + "\\end{document}\n"
    many = work / "many"
    many.mkdir()
    names = []
    for i in range(400):
        names.append(f"d{i:03}.tex")
        (many / names[-1]).write_text(big)
    p = subprocess.Popen([lorvane, "-j", "2", "--report", "r.json"] + names, cwd=many,
                         stderr=subprocess.PIPE, text=True)
    deadline = time.time() + 60
    while time.time() < deadline and p.poll() is None:
        if (many / "r.json").exists() and len((many / "r.json").read_text().splitlines()) >= 2:
            break
        time.sleep(0.01)
    p.send_signal(signal.SIGINT)
    _, err = p.communicate(timeout=120)
    check(p.returncode == 130, f"SIGINT: status {p.returncode}")
    rows, summary = read_report(many / "r.json")
    check(2 <= len(rows) < len(names), f"SIGINT: {len(rows)} rows")
    check(all(row["status"] == 0 and (many / row["output"]).exists() for row in rows),
          "SIGINT: every row's document finished")
    check(summary and summary[0]["interrupted"] and summary[0]["status"] == 130,
          f"SIGINT: summary {summary}")
    check("not started (interrupted)" in err, "SIGINT: summary on stderr")


def parallel_tests(lorvane, examples, work):
    if not shutil.which("parallel"):
        print("skipped: GNU parallel is not installed (Debian package parallel)")
        return 77
    env = dict(os.environ, PATH=str(Path(lorvane).parent) + os.pathsep + os.environ["PATH"],
               HOME=str(work))  # parallel's citation notice writes below HOME
    (work / ".parallel").mkdir()
    (work / ".parallel" / "will-cite").touch()
    docs = copy_examples(examples, work / "archive" / "ex")
    # The references: lorvane's own batch from the same directory on the
    # same names, and from the documents' directory.
    run(lorvane, ["--output-dir", str(work / "ref")] + [f"archive/ex/{d}" for d in docs], work)
    run(lorvane, ["--output-dir", str(work / "ref-in-dir")] + docs, work / "archive" / "ex")
    commands = {
        # the README's commands, word for word but for the hosts
        "one host": ("find archive -name '*.tex' | parallel -j 16 lorvane --report {.}.json {}",
                     "ref"),
        "in the document's directory":
            ("find archive -name '*.tex' | parallel -j 16 lorvane --document-dir "
             "--report {.}.json {}", "ref-in-dir"),
        "ssh": ("find archive -name '*.tex' | parallel -j 16 --sshlogin : --workdir . "
                "lorvane --report {.}.json {}", "ref"),
    }
    for what, (command, ref) in commands.items():
        for f in (work / "archive" / "ex").glob("*.rtf"):
            f.unlink()
        p = subprocess.run(command, shell=True, cwd=work, env=env, capture_output=True, text=True)
        check(p.returncode == 0, f"parallel ({what}): status {p.returncode}: {p.stderr[-500:]}")
        for doc in docs:
            stem = Path(doc).stem
            rows, summary = read_report(work / "archive" / "ex" / f"{stem}.json")
            check(len(rows) == 1 and rows[0]["status"] == 0 and len(summary) == 1,
                  f"parallel ({what}): report of {doc}")
            check((work / "archive" / "ex" / f"{stem}.rtf").read_bytes() ==
                  (work / ref / f"{stem}.rtf").read_bytes(),
                  f"parallel ({what}): {stem}.rtf differs from lorvane's own batch")
    return 0


def main():
    lorvane, examples = os.path.abspath(sys.argv[1]), Path(sys.argv[2])
    os.environ.setdefault("SOURCE_DATE_EPOCH", "1709596800")
    with tempfile.TemporaryDirectory() as tmp:
        if "--parallel" in sys.argv:
            status = parallel_tests(lorvane, examples, Path(tmp))
            if status == 77:
                return 77
        else:
            batch_tests(lorvane, examples, Path(tmp))
    print(f"{len(FAILURES)} failures")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
