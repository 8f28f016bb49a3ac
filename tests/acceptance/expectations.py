"""What a reader sees in LibreOffice for each example of examples/.

One entry per examples/NAME.tex. Keys (all optional):
  words       texts that appear in this order in the running text (footnote
              bodies and hidden text excluded; runs of blanks, tabs and
              non-breaking spaces count as one blank)
  phrases     texts that appear somewhere in the running text
  absent      texts that must not be shown
  headings    (points, text): a heading as the converter writes it, a
              paragraph of its own whose visible text is the text (a hidden
              number does not show), every letter bold at that size
  indexes     (kind, entries) of every index section in order: the kind as
              LibreOffice names it (table-of-content, illustration-index,
              alphabetical-index), the entries as lines of text with "\t"
              for a tab
  meta        (name, value): a document property of meta.xml by its local
              name ("title", "initial-creator", "subject", "creation-date";
              "keyword" for the keywords joined by ", ")
  outline     (level, text) of every heading the navigator lists, in order:
              the paragraphs in a heading style, with their outline levels
  styles      (style, text): a paragraph (footnotes' too) that starts with the
              text is in the paragraph style LibreOffice shows by that name
  spacing     (text, above, indent): a paragraph that starts with the text has
              that space above it and that first-line indent (points, each
              within half a point)
  items       (marker, text): a paragraph that is indented and starts with
              the marker ("•", "1.", a description term), one or more
              tabs, then the text
  tabbed      (first, rest): a line that starts with the first text and a tab,
              then shows the rest (tabs in it count as blanks)
  tables      every table in order, as rows of cell texts; empty rows after
              the last line are not counted
  cells       (text, borders, rows): the first table cell that shows the text
              has a border on exactly these sides ("top left bottom right" in
              that order, "" for none) and spans that many rows
  footnotes   the footnotes in order (each text is contained in its note)
  bookmarks   bookmark names that exist
  refs        (bookmark, shown text): a reference field to the bookmark that
              shows that text; shown text None means a page reference
  superscripts  texts set as superscript
  index       index entries ("main!sub" for a sub-entry)
  header, footer  texts in order in the page header or footer
  headfoot_fields, fields  fields (page-number, date) in the header or
              footer, or in the running text
  pdf         texts that appear in the PDF LibreOffice lays out (read with
              pdftotext): what the page really shows, glyphs included
  formulas    every formula object in order, each as the MathML element names
              its ODT export must hold (mfrac, msqrt, munderover, mtable...)
  pdf_words   texts that appear in this order in the text of the PDF export
              (pdftotext -raw): a formula's operands as a reader sees them
  rtf         fragments of the RTF file itself, for what LibreOffice cannot
              show (it drops EQ fields, the date symbol \chdate and the
              sub-entry separator \: of index entries); $SEP is the program's
              field separator
  images      the width in inches of every picture, in order (each within 2%)
  links       targets of links ("#name" for a bookmark)
  colors      (text, "#rrggbb"): text shown in that colour
  messages    texts the converter writes to standard error
  variants    {suffix: expectations}: the example converted again with the
              options "args" of the variant, checked as example NAME+suffix

An example's own files (pictures) are named NAME-*: they are copied beside it.

Any entry, or any item of a list, can be wrapped in pending("feature", ...):
it is still checked, but reported as pending instead of failing, and reported
again once it passes so that the mark can be removed.
"""
import shutil


def pending(feature, value):
    return {"pending": feature, "value": value}


# PDF and EPS pictures show only where their converters are installed.
CONVERTERS = "pdftoppm and gs installed"
if shutil.which("pdftoppm") and shutil.which("gs"):
    def needs_converters(value):
        return value
else:
    def needs_converters(value):
        return pending(CONVERTERS, value)

# A picture at 0.5\textwidth: 3450 twips.
HALF_TEXT = 3450 / 1440


# A UTF-8 text in six scripts, with typographic quotes, the euro sign and a
# character outside the Basic Multilingual Plane (a surrogate pair in RTF).
UTF8_EXPECTATIONS = {
    "words": [
        "1. Voyage \u00e0 travers l\u2019Europe",
        "En France, le P\u00e8re No\u00ebl mange des cr\u00eapes au caf\u00e9 ; "
        "\u00ab \u00e7a co\u00fbte 20 \u20ac \u00bb, dit-il.",
        "In M\u00fcnchen gr\u00fc\u00dft man \u201eherzlich\u201c und f\u00e4hrt \u00fcber die "
        "Stra\u00dfe.",
        "W \u0141odzi m\u00f3wi\u0105: za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105 "
        "ja\u017a\u0144.",
        "V Brn\u011b \u0159\u00edkaj\u00ed: p\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd "
        "k\u016f\u0148 \u00fap\u011bl \u010f\u00e1belsk\u00e9 \u00f3dy.",
        "\u03a3\u03c4\u03b7\u03bd \u0391\u03b8\u03ae\u03bd\u03b1 \u03bb\u03ad\u03bd\u03b5: "
        "\u03ba\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 \u03ba\u03cc\u03c3\u03bc\u03b5.",
        "\u0412 \u041c\u043e\u0441\u043a\u0432\u0435 \u0433\u043e\u0432\u043e\u0440\u044f\u0442: "
        "\u0441\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451 \u044d\u0442\u0438\u0445 "
        "\u043c\u044f\u0433\u043a\u0438\u0445 \u0431\u0443\u043b\u043e\u043a.",
        "\u201cDouble\u201d and \u2018single\u2019 quotes \u2014 and a clef: \U0001d11e.",
        "The formula", "\u03b1\u2264\u03b2\u2192\u221e", "holds.",
    ],
    "headings": [(16, "1. Voyage \u00e0 travers l\u2019Europe")],
    "absent": ["\u00c3", "\u00c2", "\ufffd"],
    "pdf": ["\u03b1", "\u2264", "\u2192", "\u221e", "\u20ac", "\u0142"],
    "rtf": [r"\u-10188?\u-8930?"],  # U+1D11E as its surrogate pair
}

EXAMPLES = {
    "figures": {
        "words": [
            "Figures, Links and Colours", "A. Tester", "1. Pictures",
            "The four figures come from a PNG, a JPEG, a PDF and an EPS file.",
            "Figure 1:", "Bars from a PNG file", "Figure 2:", "A landscape from a JPEG file",
            "Figure 3:", "A curve from a PDF file", "Figure 4:", "Two boxes from an EPS file",
            "2. Links", "The project lives at https://example.org/lorvane, its manual at",
            "the manual page. Write to the team. The pictures are in the first section.",
            "3. Colours", "A red warning, a brick wall, a pale blue sky,", "a green forest",
            "and a marked word.",
        ],
        "images": needs_converters([HALF_TEXT] * 4),
        "absent": ["[figure:"],
        "links": ["https://example.org/lorvane", "https://example.org/lorvane/manual.html#start",
                  "mailto:team@example.org", "#PR_sec_pictures"],
        "bookmarks": ["PR_sec_pictures"],
        # hyperref's package options, and \date's month as its first day
        "meta": [("title", "Figures, Links and Colours"), ("initial-creator", "A. Tester"),
                 ("subject", "Pictures, links and colours"), ("keyword", "figures, links"),
                 ("creation-date", "2024-06-01T00:00:00")],
        "colors": [("red warning", "#ff0000"), ("brick wall", "#b22222"),
                   ("pale blue sky", "#8080ff"), ("a green forest", "#00e000")],
        "variants": {
            # Without converters the PNG and the JPEG still show.
            "-no-convert": {
                "args": ["--no-convert"],
                "images": [HALF_TEXT] * 2,
                "phrases": ["[figure: figures-plot.pdf]", "[figure: figures-diagram.eps]"],
                "messages": [
                    "picture figures-plot.pdf not shown: converting pictures is turned off",
                    "picture figures-diagram.eps not shown: converting pictures is turned off",
                ],
            },
        },
    },
    "article": {
        "words": [
            "Keeping Bees in the City", "A. Writer", "May 2024",
            "Abstract", "Urban beekeeping is growing.",
            "1. Introduction",
            "Bees have been kept in towns for centuries.",
            "The classic account is Knuth", "[1], and Lamport [2] adds a second view.",
            "Section 2 on page", "describes the hives.",
            "Figure 1:", "Comb of a city hive",
            "A second paragraph follows, with \u201cquotes\u201d, dashes \u2013 like these \u2014 and",
            "a formula x", "2. Hives", "Three kinds of hive are common:",
            "the Langstroth hive,", "the top-bar hive, and", "the Warr\u00e9 hive.",
            "A first season goes in three steps:", "Order the bees.",
            "Queen", "lays the eggs.", "Drone", "mates with the queen.",
            "2.1 Notes from the field",
            "The bee is more honoured than other animals",
            "The log file of a hive scale looks like this:",
            "weight {kg}: 41.5 \\ up", "Read it daily.",
            "References", "[1]", "Donald E. Knuth.",
            "The TEXbook",   # the logo's E is lowered
            "Addison-Wesley, Reading, Massachusetts, 1984.",
            "[2]", "Leslie Lamport.", "LATEX: A Document Preparation System",
        ],
        "absent": ["apiary", "makeidx"],
        "meta": [("title", "Keeping Bees in the City"), ("initial-creator", "A. Writer"),
                 ("creation-date", "2024-05-01T00:00:00")],
        "images": [0.6 * 7800 / 1440],  # width=0.6\textwidth, 390pt at 12pt
        "headings": [(16, "1. Introduction"), (16, "2. Hives"), (12, "2.1 Notes from the field"),
                     (14, "References")],
        "outline": [(2, "1. Introduction"), (2, "2. Hives"), (3, "2.1 Notes from the field")],
        "items": [
            ("\u2022", "the Langstroth hive,"), ("\u2022", "the top-bar hive, and"),
            ("\u2022", "the Warr\u00e9 hive."),
            ("1.", "Order the bees."), ("2.", "Set up the hive."), ("3.", "Harvest the honey."),
            ("Queen", "lays the eggs."), ("Drone", "mates with the queen."),
        ],
        "footnotes": ["Roman writers already mention hives on roofs.", "Or at least weekly."],
        "bookmarks": ["LBL_sec_intro", "PR_sec_intro", "LBL_sec_hives", "PR_sec_hives",
                      "LBL_fig_comb",
                      "BIB_knuth84", "BIB_lamport94"],
        "refs": [("BIB_knuth84", "1"), ("BIB_lamport94", "2"), ("LBL_sec_hives", "2"),
                 ("PR_sec_hives", None)],
        "superscripts": ["2"],
        "index": ["bees"],
        # without an .ind file the entries show, sorted, without pages
        "indexes": [("alphabetical-index", ["bees", "hive", "kinds"])],
        "rtf": [r"{\field{\*\fldinst{INDEX \\c 2}}",
                r"{\xe{\v hive\:kinds}}"],   # LibreOffice reads the \: as nothing
        # LibreOffice shows "footnote text" as its own "Footnote"; the text
        # after a styled environment is back in the default style
        "styles": [("title", "Keeping Bees in the City"), ("title", "A. Writer"),
                   ("abstract", "Urban beekeeping is growing."),
                   ("Footnote", "Roman writers already mention"),
                   ("quotation", "The bee is more honoured"),
                   ("Standard", "The log file of a hive scale"),
                   ("HTML Preformatted", "weight {kg}: 41.5"), ("Standard", "Read it daily."),
                   ("bibliography", "[1] Donald E. Knuth."), ("bibliography", "[2] Leslie Lamport.")],
    },
    "report": {
        "words": [
            "Annual Report of the Garden Society", "The Committee",
            "Chapter 1", "The Year in Brief",
            "The society grew from 40 to 52 members. Figure 1.1 shows",
            "the growth and Table 1.1 the budget.",
            "1.1 Membership", "(membership chart)", "Figure 1.1: Members per quarter",
            "New members joined mostly in spring.",
            "1.2 Finances", "Item", "Amount", "Seeds", "120", "Tools", "80",
            "Table 1.1: Budget in euros", "The budget was balanced.",
            "Chapter 2", "Plans", "Next year we plant an orchard.",
            # \appendix letters the chapters under the appendix word
            "Appendix A", "Rules of the Society",
            "Members meet on the first Monday of each month.",
        ],
        "headings": [(20, "Chapter 1"), (20, "The Year in Brief"), (16, "1.1 Membership"),
                     (16, "1.2 Finances"), (20, "Chapter 2"), (20, "Plans"),
                     (20, "Appendix A"), (20, "Rules of the Society")],
        "meta": [("title", "Annual Report of the Garden Society"),
                 ("initial-creator", "The Committee")],
        "outline": [(1, "The Year in Brief"), (2, "1.1 Membership"), (2, "1.2 Finances"),
                    (1, "Plans"), (1, "Rules of the Society")],
        # the contents and lists as pdflatex wrote report.toc and report.aux
        # (which number the appendix "A"), shown without updating fields
        "indexes": [("table-of-content", ["1 The Year in Brief\t4", "1.1 Membership\t4",
                                          "1.2 Finances\t4", "2 Plans\t5",
                                          "A Rules of the Society\t6"]),
                    ("illustration-index", ["1.1 Members per quarter\t4"]),
                    ("illustration-index", ["1.1 Budget in euros\t4"])],
        "tables": [[["Item", "Amount"], ["Seeds", "120"], ["Tools", "80"]]],
        "bookmarks": ["LBL_ch_year", "PR_ch_year", "LBL_fig_members", "LBL_tab_budget"],
        "refs": [("LBL_fig_members", "1.1"), ("LBL_tab_budget", "1.1")],
    },
    "book": {
        "words": [
            "A Small Book of Knots", "R. Sailor",
            # \chapter* shows its title alone, as LaTeX does
            "Preface", "Every sailor knows a dozen knots; this book explains six.",
            "Part I", "Basics",
            "Chapter 1", "Rope", "Rope is made of fibres twisted into yarns and strands.",
            "1.1 Materials", "Natural fibres are hemp and manila",
            "Figure 1.1: Three strands laid right-handed",
            "Figure 1.1 shows a three-strand rope.",
            "Chapter 2", "Knots", "2.1 The Reef Knot",
            "Tie left over right, then right over left (Chapter 1).",
            "Table 2.1: Common knots",
            "Appendix A", "Glossary", "Bight: a loop in the middle of a rope.",
        ],
        "headings": [(20, "Preface"), (20, "Part I"), (20, "Basics"),
                     (20, "Chapter 1"), (20, "Rope"), (16, "1.1 Materials"), (20, "Chapter 2"), (20, "Knots"),
                     (16, "2.1 The Reef Knot"), (20, "Appendix A"), (20, "Glossary")],
        # no \date: the day of the conversion
        "meta": [("title", "A Small Book of Knots"), ("initial-creator", "R. Sailor"),
                 ("creation-date", "2024-03-05T00:00:00")],
        # the part is a heading 1 as a chapter is
        "outline": [(1, "Preface"), (1, "Basics"), (1, "Rope"), (2, "1.1 Materials"),
                    (1, "Knots"), (2, "2.1 The Reef Knot"), (1, "Glossary")],
        "tables": [[["Knot", "Strength", "Use"], ["Reef", "low", "bundles"],
                    ["Bowline", "high", "loops"]]],
        "bookmarks": ["LBL_ch_rope", "LBL_fig_strands", "LBL_tab_knots"],
        "refs": [("LBL_fig_strands", "1.1"), ("LBL_ch_rope", "1")],
        # the contents as pdflatex wrote book.toc and the index as makeindex
        # wrote book.ind (pdflatex, makeindex, pdflatex twice)
        "indexes": [("table-of-content", ["I Basics\t7", "1 Rope\t9", "1.1 Materials\t9",
                                          "2 Knots\t11", "2.1 The Reef Knot\t11",
                                          "A Glossary\t13"]),
                    ("alphabetical-index", ["hemp, 9", "manila, see hemp", "reef knot, 11",
                                            "rope, 9", "bight, 13", "fibres, 9"])],
    },
    "math": {
        "words": [
            "Notes on Sums and Integrals", "M. Student", "1. Right triangles",
            "For a right triangle with legs a and b and hypotenuse c,",
            "a", "b", "c", "(1)",
            "so that c", "and the ratio", "is the sine.",
            "Equation (1) is the best known of all.",
            "2. Sums", "The first n numbers add up to",
            "and the squares of the first n numbers give",
            "S", "(2)", "(3)", "as (3) shows.",
            "3. Integrals and matrices", "The area under the parabola is",
            "and a rotation is written with the matrix", "R",
            "where c", "stands for the cosine of",
        ],
        "headings": [(16, "1. Right triangles"), (16, "2. Sums"),
                     (16, "3. Integrals and matrices")],
        "bookmarks": ["LBL_eq_pythagoras", "LBL_eq_squares"],
        "refs": [("LBL_eq_pythagoras", "1"), ("LBL_eq_squares", "3")],
        "superscripts": ["2"],
        # Each EQ field's result holds its formula; nested fields leave theirs
        # to the outer one.
        "formulas": [{"msqrt", "msup"}, {"mfrac"}, {"munderover"}, {"mfrac"}, {"mfrac"},
                     {"munderover"}, {"mfrac", "mo"}, {"mtable", "mo"}],
        # LibreOffice drops EQ fields, so the constructs are checked in the RTF.
        "rtf": [
            r"EQ \\F(",                       # \frac
            r"EQ \\R($SEP",                    # \sqrt without index
            r"EQ \\I\\su(",                    # \sum with limits
            r"EQ \\I\\in(",                    # \int with limits
            r"{EQ \\b (",                      # \left( ... \right)
            r"{EQ \\b \\bc\\[ (",              # \left[ ... \right]
            r"{EQ \\a \\ac \\co2 (",           # the 2-column array
        ],
        "variants": {
            "-omml": {
                "args": ["-M", "omml"],
                "words": [
                    "For a right triangle with legs", "and", "and hypotenuse", ",",
                    "(1)", "so that", "and the ratio", "is the sine.",
                    "Equation (1) is the best known of all.", "The first", "numbers add up to",
                    "(2)", "(3)", "as (3) shows.", "The area under the parabola is",
                    "and a rotation is written with the matrix", "where",
                    "stands for the cosine of",
                ],
                "bookmarks": ["LBL_eq_pythagoras", "LBL_eq_squares"],
                "refs": [("LBL_eq_pythagoras", "1"), ("LBL_eq_squares", "3")],
                # one object per inline formula, display, and part of an eqnarray row
                "formulas": [set(), set(), set(), {"msup"}, {"msqrt", "msup"}, {"mfrac"}, set(),
                             {"munderover", "mfrac"}, set(), {"msub"}, set(), {"msup"}, set(),
                             {"mfrac"}, {"munderover", "mfrac", "msup"}, {"mtable"}, {"msub"},
                             set()],
                "pdf_words": ["c=√a2", "+b2", "a", "c", "is the sine", "∑", "i=1", "n", "i=",
                              "n(n+1)", "2", "Sn", "1+4+⋯+n", "(2)", "n(n+1)(2n+1)", "6", "(3)",
                              "∫", "0", "1", "x", "d x", "(1", "3)", "R=", "[c −s", "s c ]",
                              "where cθ", "cosine of θ."],
                "rtf": [r"{\mmath{\*\moMath{\mf{\mfPr{\mctrlPr}}{\mnum{\mr a}}{\mden{\mr c}}}}}"],
            },
            "-eq": {
                "args": ["-M", "eq"],
                "formulas": [],
                "rtf": [r"EQ \\F(", r")}{\fldrslt }}", r")}}{\fldrslt{0}}}"],
            },
        },
    },
    "formulas": {
        "words": [
            "1. Formulas", "Roots of a quadratic:", ", and a cube root", "beside the scripts",
            "A sum with limits", "and an integral", "(1)", "as (1) says.", "Brackets grow:",
            "and", "; a matrix:", "and a set", "(2)", "(3)", "End of (2).",
        ],
        "bookmarks": ["LBL_eq_int", "LBL_eq_f"],
        "refs": [("LBL_eq_int", "1"), ("LBL_eq_f", "2")],
        "formulas": [{"mfrac", "msqrt", "msup"}, {"mroot"}, {"munderover"}, {"mfrac"},
                     {"munderover"}, {"mfrac", "mo"}, {"mo"}, {"mtable", "mo"}],
        "pdf_words": ["x=", "−b±", "√b2", "4a", "2a", "cube root 3", "√y", "∑", "k=1", "n",
                      "n(n+1)(2n+1)", "6", "∫", "0", "π", "=2 (1)", "(a", "b)",
                      "⟨u|v⟩", "M=", "[1 0", "0 1]"],
        "variants": {
            "-omml": {
                "args": ["-M", "omml"],
                "words": [
                    "Roots of a quadratic:", ", and a cube root", "beside the scripts",
                    "A sum with limits", "and an integral", "(1)", "as (1) says.",
                    "Brackets grow:", "; a matrix:", "and a set", "(2)", "(3)", "End of (2).",
                ],
                "bookmarks": ["LBL_eq_int", "LBL_eq_f"],
                "refs": [("LBL_eq_int", "1"), ("LBL_eq_f", "2")],
                "formulas": [{"mfrac", "msqrt", "msup"}, {"mroot"}, {"msubsup"},
                             {"munderover", "mfrac", "msup"}, {"munderover"}, {"mfrac", "mo"},
                             {"mo"}, {"mtable", "mo"}, set(), set(), set(), {"msup"}, set(),
                             {"msup"}],
                "pdf_words": ["x=", "−b±", "√b2", "4ac", "2a", "cube root 3", "√y", "xi", "2",
                              "∑", "k=1", "n", "k2", "n(n+1)(2n+1)", "6", "∫", "0", "π",
                              "t=2 (1)", "(a", "b)", "⟨u|v⟩", "M=", "[1 0", "0 1]",
                              "{x∈ℝ: x>0}", "f (x)", "(x+1)", "(2)", "x+1 (3)"],
            },
            "-eq": {"args": ["-M", "eq"], "formulas": []},
        },
    },
    "tables": {
        "words": [
            "Timetable", "The bus leaves from the station square.",
            "Line 7 to the harbour", "Stop", "Mon\u2013Fri", "Sat", "Minutes",
            # A colon in text is always followed by a blank.
            "Station", "7: 10", "Market", "Harbour (terminus)", "8: 30", "20",
            "Fares for a single trip:",
            "Children", "under six", "free", "Adults", "full fare", "2.40",
            "Seniors", "half fare", "1.20", "Tickets are sold on the bus.",
        ],
        "headings": [(12, "Timetable")],   # unnumbered: bold at the plain size
        "tables": [[
            ["", "Line 7 to the harbour", "", ""],
            ["Stop", "Mon\u2013Fri", "Sat", "Minutes"],
            ["Station", "7: 10", "8: 10", "0"],
            ["Market", "7: 18", "8: 18", "8"],
            ["Harbour (terminus)", "", "8: 30", "20"],
        ]],
        # A tabbing line is one paragraph with a tab between its columns.
        "tabbed": [("Adults", "full fare\t2.40"), ("Seniors", "half fare\t1.20")],
    },
    "letter": {
        "words": [
            "Anna Berg", "12 Mill Lane", "Oakford",
            "Mr. Tom Field", "The Town Library", "3 High Street", "Oakford",
            "Dear Mr. Field,", "thank you for the books you lent our reading circle.",
            "We would like to borrow the second volume in the autumn.",
            "Yours sincerely,", "Anna Berg",
            "P.S. The circle meets again on Thursday.", "Four books",
        ],
        # The letter's date is today's (fixed by the test run).
        "rtf": [r"Oakford\par March 5, 2024"],
    },
    "german": {
        "words": [
            "1. Einleitung",
            "Die Gr\u00f6\u00dfe eines Gartens h\u00e4ngt nicht nur von der Fl\u00e4che ab.",
            "\u201eWeniger ist mehr\u201c, sagte die G\u00e4rtnerin, und sie hatte recht.",
            "\u00dcber die \u00c4pfel, \u00d6ffnungszeiten und die Stra\u00dfe schreiben "
            "wir sp\u00e4ter.",
            "Abbildung 1: Ein Beet im Fr\u00fchling",
            "2. Zusammenfassung",
            "Gie\u00dfen Sie morgens, dann bleibt der Boden feucht.",
        ],
        "headings": [(16, "1. Einleitung"), (16, "2. Zusammenfassung")],
    },
    "french": {
        "words": [
            "1. Le march\u00e9",
            "C\u2019est le 1", "er", "mai : le march\u00e9 de la place ouvre \u00e0 sept heures.",
            "On y trouve des l\u00e9gumes, du pain et des fromages de No\u00ebl.",
            "Le boulanger dit toujours \u00ab Bonjour, ma\u00eetre ! \u00bb \u00e0 son voisin.",
            "Tableau 1: Prix des fruits",
            "Pommes", "2,10", "Poires", "2,80",
            "2. Le gar\u00e7on",
            "Le gar\u00e7on ach\u00e8te une cr\u00eape \u00e0 l\u2019\u00e9tal n", "o", "3.",
        ],
        "headings": [(16, "1. Le march\u00e9"), (16, "2. Le gar\u00e7on")],
        "tables": [[["Pommes", "2,10"], ["Poires", "2,80"]]],
        "superscripts": ["er", "o"],
    },
    "latin1": {
        "words": [
            "1. Caf\u00e9 and cr\u00e8me",
            "The caf\u00e9 on the corner serves cr\u00e8me br\u00fbl\u00e9e, a na\u00efve "
            "delight that costs \u00a34 or \u00a5600; the G\u00e4rtner from M\u00fcnchen eats "
            "Sm\u00f8rrebr\u00f8d instead, and the se\u00f1ora from Espa\u00f1a orders "
            "\u00bfcaf\u00e9 con leche?",
            "\u00c0 bient\u00f4t on the K\u00f6nigstra\u00dfe, 20\u00b0C and \u00bd cup "
            "of \u00c6r\u00f8 cider. \u00a9 2024.",
        ],
        "headings": [(16, "1. Caf\u00e9 and cr\u00e8me")],
    },
    "latin2": {
        # Letters that Windows-1252 has are written as its escapes, the others
        # (ő, ł, ś, ż, č, ř, ...) as Unicode escapes: every letter shows.
        "words": [
            "1. Cestovn\u00ed den\u00edk",
            "R\u00e1no jsme vyjeli z Ko\u0161ic, v poledne jsme byli v Gy\u0151ru a ve\u010der "
            "v Krak\u00f3w.",
            "Pan \u0160\u0165astn\u00fd \u0159\u00edk\u00e1, \u017ee \u0141\u00f3d\u017a "
            "je kr\u00e1sn\u00e1 a Wroc\u0142aw je\u0161t\u011b kr\u00e1sn\u011bj\u0161\u00ed.",
            "\u015aniadanie: \u017curek, \u0107wik\u0142a i kawa.",
            "2. \u00da\u010det", "Nocleh st\u00e1l 1200 K\u010d, ob\u011bd 90 z\u0142.",
        ],
        "headings": [(16, "1. Cestovn\u00ed den\u00edk"), (16, "2. \u00da\u010det")],
        "rtf": [r"Gy\u337?ru", r"Wroc\u322?aw"],
    },
    # UTF-8 is read as such with the inputenc line and without it.
    "utf8": UTF8_EXPECTATIONS,
    "utf8_detected": UTF8_EXPECTATIONS,
    "macros": {
        "words": [
            "1. Installing Hive Monitor",
            "This manual covers Hive Monitor version 2.1. The sensor pair",
            "(left, right) must be connected first.",
            "Warning: Do not open the case while it is connected.",
            "Note. The Hive Monitor keeps working during a power cut.",
            "Step 1: Mount the scale under the hive.",
            "Step 2: Switch the unit on.",
        ],
        "absent": ["Lorvane", "#1", "\\"],
        "headings": [(16, "1. Installing Hive Monitor")],
        "styles": [("quote", "Note. The Hive Monitor keeps working")],
    },
    "headers": {
        "words": ["1. Gulls", "Gulls are common on every beach. They eat almost anything.",
                  "2. Terns", "Terns are smaller and dive for fish."],
        "headings": [(16, "1. Gulls"), (16, "2. Terns")],
        "header": ["Field Guide", "Draft", "Chapter One"],
        "footer": ["Birds of the Coast", "March 5, 2024"],
        "headfoot_fields": ["page-number"],
        "rtf": [r"Birds of the Coast\tab \chpgn \tab March 5, 2024"],
    },
    # The citation and bibliography texts of the five citation examples are
    # pdflatex's (bibtex or biber run on citations.bib), read from its PDF.
    # One difference is ours: a colon in text is always followed by a blank.
    "natbib": {
        "words": [
            "T1 Knuth [1984].", "T2 [Knuth, 1984].", "T3 [Knuth, 1984, p. 3].",
            "T4 [see Knuth, 1984, p. 3].", "T5 [see Lamport, 1994].",
            "T6 Lamport [1994, chap. 2].", "T7 [Knuth, 1984, Lamport, 1994].",
            "T8 Knuth [1984], Lamport [1994].", "T9 [Knuth, 1984, 1986].",
            "T10 [Smith and Jones, 1999a,b].", "T11 Mittelbach et al. [2004].",
            "T12 Mittelbach, Goossens, Braams, Carlisle, and Rowley [2004].",
            "T13 [Mittelbach, Goossens, Braams, Carlisle, and Rowley, 2004].",
            "T14 Knuth 1984.", "T15 Knuth, 1984.", "T16 Mittelbach et al..",
            "T17 Mittelbach, Goossens, Braams, Carlisle, and Rowley.", "T18 1984.",
            "T19 [1984].", "T20 Smith and Jones [1999a].", "T21 Lamport, 1994, p. 7.",
            "T22 Knuth [see 1984, p. 4].",
            "References",
            "Donald E. Knuth. The TEXbook. Addison-Wesley, Reading, MA, 1984.",
            "Donald E. Knuth. The METAFONTbook. Addison-Wesley, 1986.",
            "Leslie Lamport. LATEX: A Document Preparation System. Addison-Wesley, "
            "second edition, 1994.",
            "Frank Mittelbach, Michel Goossens, Johannes Braams, David Carlisle, and Chris "
            "Rowley. The LATEX companion. Journal of Typesetting, 12(3): 101\u2013120, 2004. "
            "doi: 10.1000/xyz123.",
            "John Smith and Mary Jones. Fast citations. In Proceedings of the Citation "
            "Workshop, pages 1\u201310, 1999a. URL https://example.org/fast.",
            "John Smith and Mary Jones. Slow citations. In Proceedings of the Citation "
            "Workshop, pages 11\u201320, 1999b.",
        ],
        "absent": ["providecommand", "natexlab", "urlstyle", "Knuth(1984)", "#1"],
        # the first reference to each entry: its authors or a year's extra label
        "refs": [("BIB_knuth84", "Knuth"), ("BIB_smith99b", "b"),
                 ("BIB_mittelbach04", "Mittelbach et al.")],
        "bookmarks": ["BIB_knuth84", "BIB_smith99b"],
        "styles": [("bibliography", "Donald E. Knuth. The TEXbook.")],
    },
    "natbib-numbers": {
        "words": [
            "T1 Knuth [1].", "T2 [1].", "T3 [1, p. 3].", "T4 [see 1, p. 3].", "T5 [see 3].",
            "T6 Lamport [3, chap. 2].", "T7 [1, 3].", "T8 Knuth [1], Lamport [3].",
            "T9 [1, 2].", "T10 [5, 6].", "T11 Mittelbach et al. [4].",
            "T12 Mittelbach, Goossens, Braams, Carlisle, and Rowley [4].", "T13 [4].",
            "T14 Knuth 1.", "T15 1.", "T16 Mittelbach et al..",
            "T17 Mittelbach, Goossens, Braams, Carlisle, and Rowley.", "T18 1984.",
            "T19 [1984].", "T20 Smith and Jones [5].", "T21 3, p. 7.",
            "T22 Knuth [see 1, p. 4].",
            "References",
            "[1] Donald E. Knuth. The TEXbook. Addison-Wesley, Reading, MA, 1984.",
            "[2] Donald E. Knuth. The METAFONTbook. Addison-Wesley, 1986.",
            "[5] John Smith and Mary Jones. Fast citations. In Proceedings of the Citation "
            "Workshop, pages 1\u201310, 1999. URL https://example.org/fast.",
            "[6] John Smith and Mary Jones. Slow citations. In Proceedings of the Citation "
            "Workshop, pages 11\u201320, 1999.",
        ],
        "absent": ["1999a", "providecommand"],
        "refs": [("BIB_knuth84", "Knuth"), ("BIB_lamport94", "3"), ("BIB_smith99a", "5")],
    },
    "biblatex": {
        "words": [
            "T1 [1].", "T2 [1, p. 3].", "T3 [see 3, p. 3].", "T4 [1, 3].", "T5 [4].",
            "T6 Mittelbach et al. [4].", "T7 [5].", "T8 Smith and Jones.", "T9 1994.",
            "T10 Knuth [1, 2].", "T11 [2, chap. 2].", "T12 Smith and Jones [5].",
            "T13 The TEXbook.",
            "References",
            "[1] Donald E. Knuth. The TEXbook. Reading, MA: Addison-Wesley, 1984.",
            "[2] Donald E. Knuth. The METAFONTbook. Addison-Wesley, 1986.",
            "[3] Leslie Lamport. LATEX: A Document Preparation System. Second. "
            "Addison-Wesley, 1994.",
            "[4] Frank Mittelbach et al. \u201cThe LATEX Companion\u201d. In: Journal of "
            "Typesetting 12.3 (2004), pp. 101\u2013120. doi: 10.1000/xyz123.",
            "[5] John Smith and Mary Jones. \u201cFast Citations\u201d. In: Proceedings of the "
            "Citation Workshop. 1999, pp. 1\u201310. url: https://example.org/fast.",
            "[6] John Smith and Mary Jones. \u201cSlow Citations\u201d. In: Proceedings of the "
            "Citation Workshop. 1999, pp. 11\u201320.",
        ],
        "absent": ["citations.bib", "endentry", "bibinitperiod"],
        "refs": [("BIB_knuth84", "1"), ("BIB_mittelbach04", "4")],
        "bookmarks": ["BIB_knuth84", "BIB_smith99b"],
        "styles": [("bibliography", "[6] John Smith and Mary Jones.")],
    },
    "biblatex-authoryear": {
        "words": [
            "T1 Knuth 1984.", "T2 Knuth 1984, p. 3.", "T3 see Lamport 1994, p. 3.",
            "T4 Knuth 1984; Lamport 1994.", "T5 (Mittelbach et al. 2004).",
            "T6 Mittelbach et al. (2004).", "T7 (Smith and Jones 1999a).",
            "T8 Smith and Jones.", "T9 1994.", "T10 Knuth (1984) and Knuth (1986).",
            "T11 (Knuth 1986, chap. 2).", "T12 Smith and Jones (1999a).", "T13 The TEXbook.",
            "References",
            "Knuth, Donald E. (1984). The TEXbook. Reading, MA: Addison-Wesley.",
            "\u2014 (1986). The METAFONTbook. Addison-Wesley.",
            "Lamport, Leslie (1994). LATEX: A Document Preparation System. Second. "
            "Addison-Wesley.",
            "Mittelbach, Frank et al. (2004). \u201cThe LATEX Companion\u201d. In: Journal of "
            "Typesetting 12.3, pp. 101\u2013120. doi: 10.1000/xyz123.",
            "Smith, John and Mary Jones (1999a). \u201cFast Citations\u201d. In: Proceedings of "
            "the Citation Workshop, pp. 1\u201310. url: https://example.org/fast.",
            "\u2014 (1999b). \u201cSlow Citations\u201d. In: Proceedings of the Citation "
            "Workshop, pp. 11\u201320.",
        ],
        "refs": [("BIB_knuth84", "Knuth 1984"), ("BIB_smith99a", "Smith and Jones 1999a")],
    },
    "biblatex-alphabetic": {
        "words": [
            "T1 [Knu84].", "T2 [Mit+04, p. 3].", "T3 [Knu84; Lam94].",
            "T4 Arshad, Kharraz, and Robertson [AKR17].", "T5 [App].",
            "T6 Arshad, Kharraz, and Robertson [AKR17].", "T7 [see SJ99].",
            "References",
            "[AKR17] Sajjad Arshad, Amin Kharraz, and William Robertson. \u201cInclude Me "
            "Out\u201d. In: Proc. RAID. Ed. by Marc Dacier. Atlanta: Springer, 2017, "
            "pp. 441\u2013459.",
            "[App] Apple. JavaScriptCore. url: https://trac.webkit.org/wiki/JavaScriptCore "
            "(visited on 04/28/2022).",
            "[Mit+04] Frank Mittelbach et al. \u201cThe LATEX Companion\u201d. In: Journal of "
            "Typesetting 12.3 (2004), pp. 101\u2013120. doi: 10.1000/xyz123.",
        ],
        "refs": [("BIB_knuth84", "Knu84"), ("BIB_webkit", "App")],
    },
    "rules": {
        "words": ["Harvest by field:", "Boxes with bars:"],
        "tables": [
            [["Field", "Spring", "Autumn"], ["North", "12", "14"], ["", "13", "15"],
             ["South", "9", "11"]],
            [["Crate", "Size"], ["Basket", "Small"]],
            [["Note", "The remaining width goes to the X column."]],
            [["Narrow", "Wide column"]],
            [["Month", "Rain"], ["May", "wet"], ["June", "dry"]],
        ],
        # booktabs' rules, \cline and the bars of the format as cell borders,
        # \multirow as a cell over two rows
        "cells": [("Field", "top bottom", 1), ("Spring", "top bottom", 1),
                  ("North", "", 2), ("13", "bottom", 1), ("South", "bottom", 1),
                  ("Crate", "top left right", 1), ("Size", "top left bottom right", 1),
                  ("Basket", "left bottom right", 1), ("Note", "", 1)],
        # widths LibreOffice keeps as column widths: tabularx's l and X
        # columns in 10cm, p{2cm} and p{6cm}; longtable's head row repeats
        "rtf": [r"\trowd\trqc\trrh0\cellx1440 \cellx5669 \row",
                r"\trowd\trqc\trrh0\cellx1133 \cellx4534 \row",
                r"\trowd\trqc\trrh0\trhdr"],
    },
    "packages": {
        "words": [
            "Steps of the trial:",
            "The sample weighed 1.5 kg and moved at 3 m s\u22121.",
            "Light travels 3 \u00d7 108 metres a second; 12 345 samples were taken.",
            "The guide says \u201cmeasure \u2018twice\u2019 and cut once\u201d.",
            "Options: 1) fast, 2) slow.",
        ],
        # enumitem's labels, its resume and \setlist; no option shows as text
        "items": [("(a)", "Weigh the sample."), ("(b)", "Heat it."), ("(c)", "Weigh it again."),
                  ("\u2013", "Keep notes.")],
        "absent": ["label=", "noitemsep", "resume", "\\alph"],
        "superscripts": ["8", "\u22121"],
        # \thanks is one footnote with the word processor's own mark
        "footnotes": ["Funded by the guild."],
        # the note is no part of the author's name
        "meta": [("initial-creator", "A. Tester")],
        "rtf": [r"A. Tester{\up19\chftn}"],
        # the parskip package: half a line between paragraphs, no indents
        "spacing": [("The sample weighed", 6, 0), ("Light travels", 6, 0),
                    ("Steps of the trial:", 6, 0)],
    },
}


# Expectations that wait for a feature: (feature, example or "*", kind[, item]).
# Remove a row once the run reports its expectations as passing.
PENDING = []
