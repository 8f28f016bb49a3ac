#!/usr/bin/env python3
"""Writes a math-heavy LaTeX document of about SIZE megabytes (default 4)
for timing the formula modes:

    tools/math_bench.py 4 > /tmp/bench.tex
    time lorvane -M field -o /tmp/bench.rtf /tmp/bench.tex

Every paragraph mixes running text with inline formulas, and every third
one is followed by a display, an equation or an eqnarray.
"""
import sys

INLINE = [
    r"$x = \frac{-b \pm \sqrt{b^2 - 4ac}}{2a}$",
    r"$\sum_{i=1}^{n} i^2$",
    r"$\left( \frac{a}{b} \right)^{k}$",
    r"$\int_0^1 f(t)\,dt$",
    r"$\alpha_i \leq \beta^{j}$",
    r"$\sqrt[3]{x+1}$",
    r"$\lim_{x \to 0} \frac{\sin x}{x} = 1$",
]
DISPLAYS = [
    "\\[\n\\sum_{k=0}^{\\infty} \\frac{x^k}{k!} = e^x\n\\]\n",
    "\\begin{equation}\nR = \\left[ \\begin{array}{cc} \\cos\\theta & -\\sin\\theta \\\\"
    " \\sin\\theta & \\cos\\theta \\end{array} \\right]\n\\end{equation}\n",
    "\\begin{eqnarray}\nf(x) & = & (x+1)^2 \\\\\n & = & x^2 + 2x + 1\n\\end{eqnarray}\n",
]


def main():
    megabytes = float(sys.argv[1]) if len(sys.argv) > 1 else 4.0
    target = int(megabytes * 1024 * 1024)
    out = [r"\documentclass{article}", r"\begin{document}"]
    size = 0
    n = 0
    while size < target:
        if n % 50 == 0:
            out.append(r"\section{Part %d}" % (n // 50 + 1))
        words = "The value %s follows from %s and from %s, as before." % (
            INLINE[n % len(INLINE)], INLINE[(n + 2) % len(INLINE)], INLINE[(n + 4) % len(INLINE)])
        out.append(words + "\n")
        size += len(words) + 2
        if n % 3 == 2:
            out.append(DISPLAYS[(n // 3) % len(DISPLAYS)])
            size += len(out[-1]) + 1
        n += 1
    out.append(r"\end{document}")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
