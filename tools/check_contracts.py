#!/usr/bin/env python3
"""Every function a header of src/ declares at namespace scope carries its
contract: a comment directly above it or on its own line(s).

A run of declarations with no blank line between them may share the comment
above its first member, for closely related functions (the accent handlers,
a getter and its setter). Member functions are left to their struct's
comment. Usage: check_contracts.py SRC_DIR; exit status 1 lists the
uncommented declarations as file:line: name.
"""
import pathlib
import re
import sys

STATEMENT_KEYWORDS = re.compile(
    r"^(using|typedef|struct|class|enum|union|friend|static_assert|namespace|"
    r"template\s*class|extern\s+template)\b")


def split_comments(text):
    """The code with comments blanked (line ends kept), and the set of line
    numbers (1-based) that hold a comment."""
    code, commented = [], set()
    i, line, n = 0, 1, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            commented.add(line)
            code.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            chunk = text[i:end]
            for k in range(chunk.count("\n") + 1):
                commented.add(line + k)
            code.append(re.sub(r"[^\n]", " ", chunk))
            line += chunk.count("\n")
            i = end
        elif c in "\"'":
            # a literal: skip to its closing quote, escapes included
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            code.append(text[i:j + 1])
            i = j + 1
        else:
            if c == "\n":
                line += 1
            code.append(c)
            i += 1
    return "".join(code), commented


def blank_preprocessor(code):
    """Directives (with their continuation lines) blanked, line ends kept."""
    out, continued = [], False
    for row in code.split("\n"):
        if continued or row.lstrip().startswith("#"):
            continued = row.rstrip().endswith("\\")
            out.append("")
        else:
            out.append(row)
    return "\n".join(out)


def matching_brace(code, i):
    """Index just past the brace that closes the one at `i`."""
    depth = 0
    for j in range(i, len(code)):
        if code[j] == "{":
            depth += 1
        elif code[j] == "}":
            depth -= 1
            if depth == 0:
                return j + 1
    return len(code)


def namespace_statements(code):
    """(text, first index, last index) of each statement at namespace scope."""
    statements, start, i, parens = [], None, 0, 0
    while i < len(code):
        c = code[i]
        if start is None:
            if c.isspace() or c == ";":
                i += 1
                continue
            if c == "}":  # the end of a namespace
                i += 1
                continue
            start, parens = i, 0
        if c in "([":
            parens += 1
        elif c in ")]":
            parens -= 1
        elif c == ";" and parens == 0:
            statements.append((code[start:i], start, i))
            start = None
        elif c == "{" and parens == 0:
            head = " ".join(code[start:i].split())
            if re.match(r"^(inline\s+)?namespace\b|^extern\s*\"C", head):
                start = None  # its members are at namespace scope too
            else:
                end = matching_brace(code, i)
                if is_function(head):  # an inline definition ends at its body
                    statements.append((code[start:end], start, end - 1))
                    start = None
                i = end
                continue
        i += 1
    return statements


def is_function(text):
    text = " ".join(text.split())
    text = re.sub(r"\[\[.*?\]\]\s*", "", text)
    text = re.sub(r"^template\s*<.*?>\s*", "", text)
    if STATEMENT_KEYWORDS.match(text):
        return False
    paren = text.find("(")
    if paren < 0 or "=" in text[:paren]:
        return False
    return re.search(r"(\w|operator\s*\S+)\s*$", text[:paren]) is not None


def function_name(text):
    head = " ".join(text.split())
    head = re.sub(r"\[\[.*?\]\]\s*", "", head)
    return re.search(r"([\w:~]+|operator\s*\S+)\s*$", head[:head.find("(")]).group(1)


def uncommented(path):
    text = path.read_text(encoding="utf-8")
    code, commented = split_comments(text)
    rows = code.split("\n")
    # a comment above counts only on a line of its own, not one trailing code
    alone = {k for k in commented if not rows[k - 1].strip()}
    # a conditional around a declaration stands between it and its comment
    directives = {k + 1 for k, row in enumerate(rows) if row.lstrip().startswith("#")}
    code = blank_preprocessor(code)
    line_of = lambda index: code.count("\n", 0, index) + 1
    missing, covered_until = [], None  # last line of the run a comment covers
    for statement, first, last in namespace_statements(code):
        if not is_function(statement):
            covered_until = None
            continue
        top, bottom = line_of(first), line_of(last)
        above = top - 1
        while above in directives:
            above -= 1
        has_own = above in alone or any(k in commented for k in range(top, bottom + 1))
        in_run = covered_until is not None and covered_until == above
        if has_own or in_run:
            covered_until = bottom
        else:
            missing.append((top, function_name(statement)))
            covered_until = None
    return missing


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    failures = 0
    for header in sorted(src.glob("*.h")):
        for line, name in uncommented(header):
            print(f"{header}:{line}: {name} has no contract comment")
            failures += 1
    if failures:
        print(f"{failures} declaration(s) without a comment")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
