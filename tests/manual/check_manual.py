#!/usr/bin/env python3
"""The manual page: installed where man finds it, with lorvane-semicolon.1 a
link to it; rendered by man without a warning; and naming every option that
`lorvane --help` names, and no other.

usage: check_manual.py BUILD_DIR SOURCE_DIR LORVANE"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def options_of_help(lorvane):
    text = subprocess.run([lorvane, "--help"], capture_output=True, text=True, check=True).stdout
    found = set()
    for line in text.splitlines():
        if line.startswith("\t ") and " : " in line:
            found.add(re.match(r"\s*(-[-\w]+)", line).group(1))
    return found


def options_of_manual(path):
    # The option words of the tagged paragraphs of OPTIONS, roff escapes undone.
    text = open(path, encoding="utf-8").read()
    section = text.split(".SH OPTIONS", 1)[1].split("\n.SH ", 1)[0]
    found = set()
    lines = section.splitlines()
    for i, line in enumerate(lines):
        if line == ".TP" and i + 1 < len(lines):
            tag = lines[i + 1].replace("\\-", "-")
            tag = re.sub(r"\\f[BIRP]", "", tag)
            found.update(re.findall(r"(?<![\w-])(-{1,2}[A-Za-z][-\w]*)", tag))
    return found


def main():
    build, source, lorvane = sys.argv[1:4]
    failures = []
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        man1 = os.path.join(prefix, "share", "man", "man1")
        page = os.path.join(man1, "lorvane.1")
        link = os.path.join(man1, "lorvane-semicolon.1")
        if not os.path.isfile(page):
            failures.append("no share/man/man1/lorvane.1 after cmake --install")
        if not (os.path.islink(link) and os.path.realpath(link) == os.path.realpath(page)):
            failures.append("share/man/man1/lorvane-semicolon.1 is not a link to lorvane.1")

    in_help = options_of_help(lorvane)
    in_manual = options_of_manual(os.path.join(source, "lorvane.1"))
    for option in sorted(in_help - in_manual):
        failures.append("--help names %s, the manual page does not" % option)
    for option in sorted(in_manual - in_help):
        failures.append("the manual page names %s, --help does not" % option)

    if shutil.which("man"):
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
        shown = subprocess.run(["man", "--warnings", "-l", os.path.join(source, "lorvane.1")],
                               capture_output=True, text=True, env=env)
        if shown.returncode != 0 or shown.stderr.strip():
            failures.append("man -l lorvane.1: %s" % (shown.stderr.strip() or shown.returncode))
        elif "EXIT STATUS" not in shown.stdout:
            failures.append("man -l lorvane.1 shows no EXIT STATUS")
    else:
        print("man is not installed: the page is not rendered")

    for failure in failures:
        print(failure)
    if failures:
        return 1
    return 0 if shutil.which("man") else SKIP


if __name__ == "__main__":
    sys.exit(main())
