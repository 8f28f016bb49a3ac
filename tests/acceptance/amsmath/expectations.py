"""What a reader sees in LibreOffice for the amsmath document of this folder.

Keys as in ../expectations.py. The equation numbers and the references are
those of pdflatex's PDF of amsmath.tex (its .aux is beside it): displays in
order, then every \\eqref and \\ref of the last paragraph.
"""

NUMBERS = ["(1.1)", "(1.2)", "(T)", "(1.3)", "(1.4)", "(1.5)", "(1.6a)", "(1.6b)", "(2.1)",
           "(2.2)"]
REFERENCES = "See (1.1), (1.2), (1.3), (1.5), (1.6), (1.6a), (1.6b), (2.1) and 2.2."
REFS = [("LBL_eq_first", "1.1"), ("LBL_eq_a", "1.2"), ("LBL_eq_box", "1.3"),
        ("LBL_eq_multi", "1.5"), ("LBL_eq_sub", "1.6"), ("LBL_eq_suba", "1.6a"),
        ("LBL_eq_subb", "1.6b"), ("LBL_eq_mat", "2.1"), ("LBL_eq_split", "2.2")]

EXAMPLES = {
    "amsmath": {
        "words": ["1. Displays", "Fractions", "inline.", "2. Matrices", REFERENCES],
        "refs": REFS,
        "pdf_words": NUMBERS + [REFERENCES],
        # field mode: one object per EQ field, each holding its construct
        "formulas": [{"mfrac"}, {"mfrac"}, {"mtable"}, {"mfrac"}, {"mtable"}, {"mtable"},
                     {"mroot"}, {"mtable"}, {"msup"}, {"mover"}, {"munder"}, {"munderover"},
                     {"mtable"}, {"mtable"}, {"mtable"}, {"mtable"}, {"mtable"}, {"mtable"},
                     {"mtable", "munder"}, {"mtable"}, {"mtable"}, {"mtable"}],
        "absent": ["\\begin", "\\end", "&", "\\ar", "[r]", "\\txt"],
        "variants": {
            "-omml": {
                "args": ["-M", "omml"],
                "words": ["1. Displays", "Fractions", "inline.", "2. Matrices", REFERENCES],
                "refs": REFS,
                "pdf_words": NUMBERS + [REFERENCES],
                # one object per inline formula, display and cell of an alignment row
                "formulas": [{"mfrac", "mtable"}, {"mfrac", "mtable"}, set(), set(), set(),
                             {"mroot"}, set(), {"mtable"}, {"msup"},
                             {"mover", "munder", "munderover"}, set(), set(), set(), set(),
                             set(), set(), {"mtable"}, {"mtable"},
                             {"mover", "mtable", "munder"}, {"mtable"}, {"mtable"},
                             {"mtable"}],
                "absent": ["\\begin", "\\end", "&", "\\ar", "[r]", "\\txt"],
            },
            "-eq": {
                "args": ["-M", "eq"],
                "formulas": [],
                "pdf_words": NUMBERS + [REFERENCES],
                "rtf": [r"EQ \\b (\\a \\ac(", r"EQ \\x(", r"EQ \\b \\lc\\\{(\\a \\al \\co2("],
            },
        },
    },
}

PENDING = []
