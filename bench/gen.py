#!/usr/bin/env python3
"""Writes a realistic LaTeX document of about SIZE_MB megabytes.

Usage: gen.py SIZE_MB OUT        (OUT.tex, OUT.aux and OUT.bbl are written;
                                  a trailing .tex on OUT is dropped)

The document mixes what real papers contain: sections, prose with emphasis,
inline and displayed math, lists, tables, footnotes, references to labels
and citations, index entries, verbatim, accented letters and user macros.
The output depends only on SIZE_MB, so runs on different machines compare.
"""

import random
import sys

WORDS = (
    "hive colony frame comb brood queen worker drone nectar pollen honey wax "
    "season apiary smoke entrance super foundation swarm forage cluster winter "
    "spring summer autumn weight humidity sensor scale record measure sample "
    "the a of and in to with for on by from that is was are were has have "
    "each every some many few most more less than after before during while"
).split()

ACCENTED = [r"caf\'e", r"na\"ive", r"\`a la carte", r"r\^ole", r"\c{c}a",
            r"M\"uller", r"Gr\"o\ss e", r"\~nandu", r"se\~nor", r"\aa{}ngstr\"om"]

MACROS = r"""\newcommand{\product}{Hive Monitor}
\newcommand{\version}[1]{version~#1}
\newcommand{\pair}[2]{(#1, #2)}
\newcommand{\R}{\mathbb{R}}
\def\warn#1{\textbf{Warning:} #1}
\newenvironment{note}{\begin{quote}\textit{Note.}}{\end{quote}}
"""


class Doc:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.out = []
        self.size = 0
        self.labels = []
        self.cites = ["knuth84", "lamport94", "frisch67", "seeley10"]
        self.section = 0
        self.subsection = 0
        self.footnotes = 0
        self.equations = 0

    def put(self, text):
        self.out.append(text)
        self.size += len(text)

    def words(self, n):
        rng = self.rng
        parts = []
        for _ in range(n):
            r = rng.random()
            w = rng.choice(WORDS)
            if r < 0.04:
                w = r"\emph{%s}" % w
            elif r < 0.06:
                w = r"\textbf{%s}" % w
            elif r < 0.08:
                w = rng.choice(ACCENTED)
            elif r < 0.10:
                w = "$%s_%d + %s^2$" % (rng.choice("xyzab"), rng.randint(0, 9),
                                        rng.choice("xyzab"))
            elif r < 0.105:
                w = r"\product{}"
            elif r < 0.11:
                w = r"\pair{%s}{%s}" % (rng.choice(WORDS), rng.choice(WORDS))
            elif r < 0.115:
                w = r"%s\index{%s}" % (w, w)
            elif r < 0.12 and self.labels:
                w = r"section~\ref{%s}" % rng.choice(self.labels)
            elif r < 0.125:
                w = r"\cite{%s}" % rng.choice(self.cites)
            elif r < 0.128:
                self.footnotes += 1
                w = r"%s\footnote{%s.}" % (w, " ".join(rng.choice(WORDS) for _ in range(8)))
            elif r < 0.13:
                w = r"\texttt{%s}" % w
            parts.append(w)
        text = " ".join(parts)
        return text[0].upper() + text[1:] + "."

    def paragraph(self):
        sentences = [self.words(self.rng.randint(8, 20)) for _ in range(self.rng.randint(3, 7))]
        self.put("\n".join(sentences) + "\n\n")

    def display(self):
        self.equations += 1
        label = "eq:%d" % self.equations
        self.put("\\begin{equation}\\label{%s}\n"
                 "  \\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}"
                 " + \\sum_{k=1}^{n} \\alpha_k \\beta^{%d}\n"
                 "\\end{equation}\n\n" % (label, self.equations % 10))
        self.put("\\[ x \\in \\R, \\quad \\lim_{n\\to\\infty} \\left(1+\\frac{1}{n}\\right)^n = e \\]\n\n")

    def itemize(self):
        kind = self.rng.choice(["itemize", "enumerate", "description"])
        self.put("\\begin{%s}\n" % kind)
        for i in range(self.rng.randint(3, 6)):
            head = "[%s] " % self.rng.choice(WORDS) if kind == "description" else ""
            self.put("  \\item %s%s\n" % (head, self.words(self.rng.randint(5, 12))))
        self.put("\\end{%s}\n\n" % kind)

    def table(self):
        self.put("\\begin{tabular}{|l|r|c|}\n\\hline\n"
                 "Hive & Weight (kg) & Note \\\\\n\\hline\n")
        for i in range(self.rng.randint(3, 8)):
            self.put("%s & %d.%d & \\emph{%s} \\\\\n" % (
                self.rng.choice(WORDS), self.rng.randint(10, 99),
                self.rng.randint(0, 9), self.rng.choice(WORDS)))
        self.put("\\hline\n\\end{tabular}\n\n")

    def verbatim(self):
        self.put("\\begin{verbatim}\nfor (int i = 0; i < n; ++i) {\n"
                 "    total += weight[i];  // {braces} and \\backslashes\n}\n"
                 "\\end{verbatim}\n\n")
        self.put("The call \\verb|read(fd, buf, 64)| returns early.\n\n")

    def misc(self):
        self.put("\\begin{note}\nThe \\product{} runs \\version{2.%d}.\n\\end{note}\n\n"
                 % self.rng.randint(0, 9))
        self.put("\\warn{%s}\n\n" % self.words(6))

    def heading(self):
        if self.subsection == 0 or self.rng.random() < 0.3:
            self.section += 1
            self.subsection = 0
            label = "sec:%d" % self.section
            self.put("\\section{%s %d}\\label{%s}\n\n" % (
                self.rng.choice(WORDS).capitalize(), self.section, label))
        else:
            label = "sec:%d.%d" % (self.section, self.subsection + 1)
            self.put("\\subsection{%s}\\label{%s}\n\n" % (
                self.rng.choice(WORDS).capitalize(), label))
        self.subsection += 1
        self.labels.append(label)

    def body(self, target):
        blocks = [self.paragraph] * 6 + [self.display, self.itemize, self.table,
                                          self.verbatim, self.misc]
        while self.size < target:
            self.heading()
            for _ in range(self.rng.randint(4, 10)):
                self.rng.choice(blocks)()


def aux_text(doc):
    lines = ["\\relax \n"]
    for cite in doc.cites:
        lines.append("\\citation{%s}\n" % cite)
    sec = 0
    for label in doc.labels:
        number = label[4:]
        lines.append("\\newlabel{%s}{{%s}{%d}}\n" % (label, number, 1 + sec // 3))
        sec += 1
    for n in range(1, doc.equations + 1):
        lines.append("\\newlabel{eq:%d}{{%d}{%d}}\n" % (n, n, 1 + n // 5))
    for n, cite in enumerate(doc.cites, 1):
        lines.append("\\bibcite{%s}{%d}\n" % (cite, n))
    return "".join(lines)


BBL = r"""\begin{thebibliography}{4}

\bibitem{knuth84}
Donald~E. Knuth.
\newblock {\em The {\TeX}book}.
\newblock Addison-Wesley, 1984.

\bibitem{lamport94}
Leslie Lamport.
\newblock {\em {\LaTeX}: A Document Preparation System}.
\newblock Addison-Wesley, second edition, 1994.

\bibitem{frisch67}
Karl von Frisch.
\newblock {\em The Dance Language and Orientation of Bees}.
\newblock Harvard University Press, 1967.

\bibitem{seeley10}
Thomas~D. Seeley.
\newblock {\em Honeybee Democracy}.
\newblock Princeton University Press, 2010.

\end{thebibliography}
"""


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen.py SIZE_MB OUT")
    size_mb = float(sys.argv[1])
    out = sys.argv[2]
    if out.endswith(".tex"):
        out = out[:-4]
    doc = Doc(seed=int(size_mb * 1000))
    doc.put("\\documentclass{article}\n\\usepackage{amsmath,amssymb}\n"
            "\\usepackage{makeidx}\n\\makeindex\n")
    doc.put(MACROS)
    doc.put("\\title{Notes from the apiary}\n\\author{J. R\\'emy}\n"
            "\\begin{document}\n\\maketitle\n\n")
    doc.body(int(size_mb * 1024 * 1024) - 200)
    doc.put("\\bibliographystyle{plain}\n\\bibliography{apiary}\n"
            "\\printindex\n\\end{document}\n")
    with open(out + ".tex", "w", encoding="ascii", newline="\n") as f:
        f.write("".join(doc.out))
    with open(out + ".aux", "w", encoding="ascii", newline="\n") as f:
        f.write(aux_text(doc))
    with open(out + ".bbl", "w", encoding="ascii", newline="\n") as f:
        f.write(BBL)


if __name__ == "__main__":
    main()
