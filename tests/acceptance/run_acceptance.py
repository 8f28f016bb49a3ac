#!/usr/bin/env python3
"""Converts every example with both programs and checks what a reader sees.

Usage: LORVANE=... LORVANE_SEMICOLON=... run_acceptance.py EXAMPLES_DIR [EXPECTATIONS]

EXPECTATIONS names the expectations module for the directory (default:
expectations.py beside this script).

For each examples/NAME.tex (with NAME.aux, .bbl, .toc, .ind when present) and each
program: the conversion must exit with 0 and write an RTF file whose braces
balance. When LibreOffice is installed, every RTF is then opened by it
(headless conversion to ODT, with a private user profile so that it runs as
root and beside other runs) and the expectations of expectations.py are
checked against the document LibreOffice wrote: text in reading order,
headings (paragraphs of their own, bold at their size), list items, table
cells, footnotes, bookmarks, reference fields, running headers and footers,
pictures and their widths, link targets and text colours, formula objects and
their MathML.

Exit status: 0 when everything passed, 1 when anything failed, 77 (skipped)
when the checks without LibreOffice passed but LibreOffice is not installed.
Expectations marked pending are reported as pending, never as passed.
LORVANE_ACCEPTANCE_KEEP=1 keeps the work files, LORVANE_ACCEPTANCE_DUMP=1
prints the text LibreOffice shows for each document. SOFFICE names the LibreOffice program to use; set
to an empty value it makes the run behave as if LibreOffice were missing.
"""
import collections
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

# 2024-03-05, the date every \today of the examples shows
SOURCE_DATE_EPOCH = "1709596800"

HERE = os.path.dirname(os.path.abspath(__file__))
SKIPPED = 77
CONVERT_TIMEOUT = 60
SOFFICE_TIMEOUT = 600

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
    "svg": "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
    "xlink": "http://www.w3.org/1999/xlink",
}


def q(prefixed):
    prefix, local = prefixed.split(":")
    return "{%s}%s" % (NS[prefix], local)


def load_expectations(path=None):
    spec = importlib.util.spec_from_file_location(
        "expectations", path or os.path.join(HERE, "expectations.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


# ---------------------------------------------------------------- RTF checks

def brace_balance_error(rtf):
    """Returns None when the RTF is one balanced group, else what is wrong."""
    depth = 0
    i = 0
    n = len(rtf)
    closed_at = None
    while i < n:
        c = rtf[i]
        if c == "\\":
            i += 2  # an escaped brace or backslash is text, not structure
            continue
        if c == "{":
            if closed_at is not None:
                return "text after the closing brace of the document (offset %d)" % i
            depth += 1
        elif c == "}":
            depth -= 1
            if depth < 0:
                return "a closing brace without an opening one at offset %d" % i
            if depth == 0:
                closed_at = i
        elif closed_at is not None and not c.isspace():
            return "text after the closing brace of the document (offset %d)" % i
        i += 1
    if depth != 0:
        return "%d group(s) left open at the end" % depth
    if not rtf.lstrip().startswith("{\\rtf"):
        return "the file does not start with {\\rtf"
    return None


def convert_example(exe, example_dir, name, work, args=(), output=None):
    """Runs one conversion in its own directory; returns (rc, rtf, stderr).

    The example's NAME.tex, .aux, .bbl, .toc and .ind are copied there, and the files
    it includes, named NAME-*; the RTF is OUTPUT.rtf (default NAME.rtf)."""
    os.makedirs(work, exist_ok=True)
    for ext in (".tex", ".aux", ".bbl", ".toc", ".ind"):
        src = os.path.join(example_dir, name + ext)
        if os.path.exists(src):
            shutil.copy(src, work)
    for f in os.listdir(example_dir):
        if f.startswith(name + "-"):
            shutil.copy(os.path.join(example_dir, f), work)
    output = output or name
    cmd = [exe] + list(args) + ["-o", output + ".rtf", name]
    try:
        # \today is fixed, so that the expectations can hold the date text
        env = dict(os.environ, SOURCE_DATE_EPOCH=SOURCE_DATE_EPOCH)
        proc = subprocess.run(cmd, cwd=work, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=CONVERT_TIMEOUT, env=env)
    except subprocess.TimeoutExpired:
        return None, None, "timed out after %d s" % CONVERT_TIMEOUT
    rtf_path = os.path.join(work, output + ".rtf")
    rtf = None
    if os.path.exists(rtf_path):
        with open(rtf_path, "rb") as f:
            rtf = f.read().decode("latin-1")
    return proc.returncode, rtf, proc.stderr.decode("latin-1", "replace")


# -------------------------------------------------------- LibreOffice side

def find_soffice():
    if "SOFFICE" in os.environ:
        return os.environ["SOFFICE"] or None
    return shutil.which("soffice") or shutil.which("libreoffice")


def soffice_convert(soffice, rtf_files, outdir, profile, target="odt"):
    """Converts the RTF files to ODT (or `target`) in one LibreOffice run."""
    cmd = [soffice, "--headless", "--norestore", "--nologo",
           "-env:UserInstallation=file://" + profile,
           "--convert-to", target, "--outdir", outdir] + rtf_files
    try:
        proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=SOFFICE_TIMEOUT)
        return proc.stdout.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return "LibreOffice timed out after %d s" % SOFFICE_TIMEOUT


def parse_length(value):
    """An ODF length in inches (0 when absent or unknown)."""
    m = re.match(r"(-?[\d.]+)(in|cm|mm|pt)$", value or "")
    if not m:
        return 0.0
    factor = {"in": 1.0, "cm": 1 / 2.54, "mm": 1 / 25.4, "pt": 1 / 72.0}[m.group(2)]
    return float(m.group(1)) * factor


class Styles:
    """Paragraph and text style properties that decide what a reader sees."""

    def __init__(self, *roots):
        self.styles = {}
        self.default = (False, None)  # (bold, size) of the default paragraph style
        # the automatic styles: a paragraph's own formatting on top of the
        # style the document gave it, its parent
        self.automatic = set()
        for root in roots:
            for auto in root.iter(q("office:automatic-styles")):
                for st in auto.iter(q("style:style")):
                    self.automatic.add((st.get(q("style:family")), st.get(q("style:name"))))
            for st in root.iter(q("style:style")):
                self.styles[(st.get(q("style:family")), st.get(q("style:name")))] = st
            for st in root.iter(q("style:default-style")):
                props = st.find(q("style:text-properties"))
                if st.get(q("style:family")) == "paragraph" and props is not None:
                    size = props.get(q("fo:font-size"))
                    self.default = (props.get(q("fo:font-weight")) == "bold",
                                    parse_length(size) * 72.0 if size else None)

    def _prop(self, family, name, kind, attr):
        seen = set()
        while name and (family, name) not in seen:
            seen.add((family, name))
            st = self.styles.get((family, name))
            if st is None:
                return None
            props = st.find(q(kind))
            if props is not None and props.get(attr) is not None:
                return props.get(attr)
            name = st.get(q("style:parent-style-name"))
        return None

    def paragraph_points(self, name, attr):
        """A length of the paragraph properties, in points (0 when unset)."""
        value = self._prop("paragraph", name, "style:paragraph-properties", q(attr))
        return parse_length(value) * 72.0 if value else 0.0

    def display_name(self, name):
        """The name a reader sees for the paragraph style of a paragraph."""
        while ("paragraph", name) in self.automatic:
            parent = self.styles[("paragraph", name)].get(q("style:parent-style-name"))
            if not parent:
                break
            name = parent
        st = self.styles.get(("paragraph", name))
        return (st.get(q("style:display-name")) if st is not None else None) or name

    def hidden(self, family, name):
        return self._prop(family, name, "style:text-properties", q("text:display")) == "none"

    def superscript(self, family, name):
        pos = self._prop(family, name, "style:text-properties", q("style:text-position"))
        if not pos:
            return False
        first = pos.split()[0]
        return first == "super" or (first.endswith("%") and float(first[:-1]) > 0)

    def bold(self, family, name):
        """True or False where the style chain sets a weight, else None."""
        weight = self._prop(family, name, "style:text-properties", q("fo:font-weight"))
        if weight is None:
            return None
        return weight == "bold" or (weight.isdigit() and int(weight) >= 600)

    def size(self, family, name, inherited):
        """The font size in points the style chain gives, else the inherited one."""
        value = self._prop(family, name, "style:text-properties", q("fo:font-size"))
        if value is None:
            return inherited
        if value.endswith("%"):
            return inherited * float(value[:-1]) / 100 if inherited else None
        return parse_length(value) * 72.0

    def text_context(self, family, name, outer):
        """(bold, size in points) of text in this style inside text of outer."""
        bold = self.bold(family, name)
        return (outer[0] if bold is None else bold, self.size(family, name, outer[1]))

    def color(self, name):
        return self._prop("text", name, "style:text-properties", q("fo:color"))

    def left_indent(self, name):
        return parse_length(self._prop("paragraph", name, "style:paragraph-properties",
                                       q("fo:margin-left")))


# A body paragraph: its visible text, its left indent (inches) and its runs of
# (text, (bold, size in points)).
Paragraph = collections.namedtuple("Paragraph", "text indent runs")


class Document:
    """What LibreOffice made of one RTF file, reduced to what a reader sees."""

    def __init__(self, odt_path):
        with zipfile.ZipFile(odt_path) as z:
            content = ET.fromstring(z.read("content.xml"))
            styles_root = ET.fromstring(z.read("styles.xml"))
            meta = ET.fromstring(z.read("meta.xml")) if "meta.xml" in z.namelist() else None
        # the document properties: dc:title, dc:creator ... by local name
        self.meta = {}
        for el in (meta.iter() if meta is not None else ()):
            name = el.tag.rsplit("}", 1)[-1]
            if el.text and el.text.strip():
                # LibreOffice keeps each keyword as an element of its own
                value = el.text.strip()
                self.meta[name] = self.meta[name] + ", " + value if name in self.meta else value
        self.styles = Styles(styles_root, content)
        self.paragraphs = []   # Paragraph of each body paragraph
        self.footnotes = []    # visible text of each footnote
        self.bookmarks = set()
        self.refs = []         # (ref-name, format, shown text)
        self.superscripts = []
        self.index_marks = []
        self.tables = []       # list of rows, each a list of cell texts
        self.fields = []       # page-number, date, ... met in the body
        self.images = []       # width in inches of each picture, in order
        self.links = []        # target of each link
        self.colors = []       # (text, colour) of each coloured span
        self.cells = []        # (text, sides with a border, rows spanned) of each cell
        self.formulas = formula_elements(odt_path, content)
        body = content.find(q("office:body")).find(q("office:text"))
        self.text = self._block_text(body, top=True)
        # (style name, text) of every paragraph, footnotes' included, and
        # (text, space above, first-line indent) in points
        every = [p for p in body.iter() if p.tag in (q("text:p"), q("text:h"))]
        self.paragraph_styles = [(self.styles.display_name(p.get(q("text:style-name"))),
                                  norm(spaced_text(p))) for p in every]
        self.spacing = [(norm(spaced_text(p)),
                         self.styles.paragraph_points(p.get(q("text:style-name")), "fo:margin-top"),
                         self.styles.paragraph_points(p.get(q("text:style-name")), "fo:text-indent"))
                        for p in every]
        # (outline level, text) of each heading the navigator lists
        self.outline = [(int(h.get(q("text:outline-level"), "0")), norm("".join(h.itertext())))
                        for h in body.iter(q("text:h"))]
        # (kind, entry lines) of each index section LibreOffice made of a
        # field: its stored entries, a tab written as "\t"
        self.indexes = []
        for kind in ("table-of-content", "illustration-index", "alphabetical-index"):
            for section in body.iter(q("text:" + kind)):
                entries = section.find(q("text:index-body"))
                lines = [] if entries is None else [tabbed_text(p) for p in entries
                                                    if p.tag != q("text:index-title")]
                self.indexes.append((kind, [line for line in lines if line]))
        self.header = ""
        self.footer = ""
        self.headfoot_fields = []
        for master in styles_root.iter(q("style:master-page")):
            for kind in ("header", "footer"):
                el = master.find(q("style:" + kind))
                if el is not None:
                    saved = self.fields
                    self.fields = self.headfoot_fields
                    text = self._block_text(el, top=False)
                    self.fields = saved
                    setattr(self, kind, getattr(self, kind) + text)

    def _borders(self, cell):
        """The sides of a table cell that show a border, as "top left ..." """
        name = cell.get(q("table:style-name"))
        sides = []
        for side in ("top", "left", "bottom", "right"):
            value = self.styles._prop("table-cell", name, "style:table-cell-properties",
                                      q("fo:border-" + side))
            if value is None:
                value = self.styles._prop("table-cell", name, "style:table-cell-properties",
                                          q("fo:border"))
            if value and value != "none":
                sides.append(side)
        return " ".join(sides)

    # Visible text of an element and everything in it, in reading order; out
    # collects (text, (bold, size)) runs, ctx is the run format around el.
    def _inline(self, el, ctx, out):
        tag = el.tag
        if tag == q("text:note"):
            if el.get(q("text:note-class")) == "footnote":
                body = el.find(q("text:note-body"))
                self.footnotes.append(self._block_text(body, top=False).strip())
            return  # the note body is not part of the running text
        if tag in (q("text:bookmark"), q("text:bookmark-start")):
            self.bookmarks.add(el.get(q("text:name")))
        if tag == q("draw:frame") and el.find(q("draw:image")) is not None:
            self.images.append(parse_length(el.get(q("svg:width"))))
        if tag == q("text:a"):
            self.links.append(el.get(q("xlink:href")))
        if tag == q("text:alphabetical-index-mark"):
            self.index_marks.append(el.get(q("text:key1")) or el.get(q("text:string-value")))
        if tag == q("text:tab"):
            out.append(("\t", ctx))
        elif tag == q("text:s"):
            out.append((" " * int(el.get(q("text:c"), "1")), ctx))
        elif tag == q("text:line-break"):
            out.append(("\n", ctx))
        hidden = False
        if tag == q("text:span"):
            name = el.get(q("text:style-name"))
            hidden = self.styles.hidden("text", name)
            if self.styles.superscript("text", name):
                self.superscripts.append("".join(el.itertext()))
            ctx = self.styles.text_context("text", name, ctx)
            color = self.styles.color(name)
            if color:
                self.colors.append(("".join(el.itertext()), color.lower()))
        if hidden:
            self._collect_marks(el)
            return
        start = len(out)
        if tag not in (q("text:tab"), q("text:s"), q("text:line-break")) and el.text:
            out.append((el.text, ctx))
        for child in el:
            self._inline(child, ctx, out)
            if child.tail:
                out.append((child.tail, ctx))
        if tag == q("text:bookmark-ref"):
            self.refs.append((el.get(q("text:ref-name")), el.get(q("text:reference-format")),
                              "".join(t for t, _ in out[start:])))
        elif tag in (q("text:page-number"), q("text:date"), q("text:time"),
                     q("text:page-count")):
            self.fields.append(tag.split("}")[1])

    def _collect_marks(self, el):
        # Hidden text still carries bookmarks and references.
        for sub in el.iter():
            if sub.tag in (q("text:bookmark"), q("text:bookmark-start")):
                self.bookmarks.add(sub.get(q("text:name")))

    def _block_text(self, el, top):
        parts = []
        for child in el:
            tag = child.tag
            if tag in (q("text:p"), q("text:h")):
                style = child.get(q("text:style-name"))
                ctx = self.styles.text_context("paragraph", style, self.styles.default)
                out = []
                if child.text:
                    out.append((child.text, ctx))
                for sub in child:
                    self._inline(sub, ctx, out)
                    if sub.tail:
                        out.append((sub.tail, ctx))
                text = "".join(t for t, _ in out)
                if top:
                    self.paragraphs.append(Paragraph(text, self.styles.left_indent(style), out))
                parts.append(text)
            elif tag == q("table:table"):
                rows = []
                for row in child.iter(q("table:table-row")):
                    cells = []
                    for cell in row:
                        if cell.tag in (q("table:table-cell"), q("table:covered-table-cell")):
                            cells.append(self._block_text(cell, top=False))
                            if cell.tag == q("table:table-cell"):
                                self.cells.append((norm(cells[-1]), self._borders(cell),
                                                   int(cell.get(q("table:number-rows-spanned"), "1"))))
                    rows.append(cells)
                self.tables.append(rows)
                parts.append("\n".join(" ".join(r) for r in rows))
            elif tag in (q("text:list"), q("text:list-item"), q("text:section"),
                         q("text:list-header"), q("text:alphabetical-index"),
                         q("text:index-body")):
                parts.append(self._block_text(child, top))
        return "\n".join(parts)


MATHML = "http://www.w3.org/1998/Math/MathML"


def formula_elements(odt_path, content):
    """The MathML element names of each formula object, in document order."""
    formulas = []
    with zipfile.ZipFile(odt_path) as z:
        names = set(z.namelist())
        for obj in content.iter(q("draw:object")):
            part = (obj.get(q("xlink:href")) or "").lstrip("./") + "/content.xml"
            if part not in names:
                continue
            math = ET.fromstring(z.read(part))
            formulas.append({el.tag.split("}")[1] for el in math.iter()
                             if el.tag.startswith("{%s}" % MATHML)})
    return formulas


def norm(text):
    return re.sub(r"\s+", " ", text.replace("\u00a0", " ")).strip()


# ------------------------------------------------------------- expectations

def find_in_order(haystack, needles):
    """Returns None when all needles occur in this order, else the first missing."""
    pos = 0
    for needle in needles:
        at = haystack.find(norm(needle), pos)
        if at < 0:
            return needle
        pos = at + len(norm(needle))
    return None


def check_words(doc, words):
    missing = find_in_order(norm(doc.text), words)
    if missing is None:
        return None
    where = norm(doc.text).find(norm(missing))
    hint = "it occurs, but out of order" if where >= 0 else "it does not occur"
    return "text %r not found in reading order (%s)" % (missing, hint)


def check_phrase(doc, text):
    if norm(text) in norm(doc.text):
        return None
    return "text %r not shown" % text


def check_absent(doc, text):
    if norm(text) in norm(doc.text):
        return "text %r is shown but should not be" % text
    return None


def check_heading(doc, size_text):
    """A heading is a paragraph of its own, every visible letter bold, at its size."""
    size, text = size_text
    own = [p for p in doc.paragraphs if norm(p.text) == norm(text)]
    if not own:
        inside = [p for p in doc.paragraphs if norm(text) in norm(p.text)]
        if inside:
            return "heading %r is not a paragraph of its own: %r" % (text, norm(inside[0].text))
        return "heading %r not found" % text
    errors = []
    for p in own:
        formats = {fmt for t, fmt in p.runs if t.strip()}
        if not all(bold for bold, _ in formats):
            errors.append("heading %r is not bold throughout" % text)
        elif not all(s is not None and abs(s - size) < 0.01 for _, s in formats):
            errors.append("heading %r is set in %s pt, not %g pt" % (
                text, "/".join(sorted("%g" % s if s else "?" for _, s in formats)), size))
        else:
            return None
    return errors[0]


def check_item(doc, marker_text):
    marker, text = marker_text
    for ptext, indent, _ in doc.paragraphs:
        m = tab_start(marker).match(ptext)
        if m and norm(m.group(1)).startswith(norm(text)):
            if indent <= 0:
                return "list item %r %r is not indented" % (marker, text)
            return None
    return "no list item %r followed by a tab and %r" % (marker, text)


def tab_start(first):
    # Blanks beside a tab do not show, so they may stand around it.
    return re.compile(r"\s*" + re.escape(first) + r" *\t[\t ]*(.*)", re.S)


def check_tabbed(doc, first_rest):
    first, rest = first_rest
    for ptext, _, _ in doc.paragraphs:
        m = tab_start(first).match(ptext)
        if m and norm(m.group(1)) == norm(rest):
            return None
    return "no line %r, a tab and %r" % (first, rest)


def trimmed(rows):
    rows = [[norm(c) for c in r] for r in rows]
    while rows and not any(rows[-1]):
        rows.pop()  # a row of empty cells after the last line shows nothing
    return rows


def check_tables(doc, tables):
    got = [trimmed(t) for t in doc.tables]
    if len(got) != len(tables):
        return "%d table(s) expected, %d found" % (len(tables), len(got))
    for i, (want, have) in enumerate(zip(tables, got), 1):
        want = [[norm(c) for c in r] for r in want]
        if len(want) != len(have):
            return "table %d: %d rows expected, %d found: %r" % (i, len(want), len(have), have)
        for j, (wr, hr) in enumerate(zip(want, have), 1):
            if len(wr) != len(hr):
                return "table %d row %d: %d cells expected, %d found: %r" % (i, j, len(wr), len(hr), hr)
            if wr != hr:
                return "table %d row %d: cells %r expected, %r found" % (i, j, wr, hr)
    return None


def check_cell(doc, cell):
    text, borders, spanned = cell
    for have_text, have_borders, have_spanned in doc.cells:
        if have_text == norm(text):
            if have_borders != borders or have_spanned != spanned:
                return "cell %r: borders %r over %d row(s) expected, %r over %d found" % (
                    text, borders, spanned, have_borders, have_spanned)
            return None
    return "no table cell shows %r" % text


def check_footnotes(doc, notes):
    got = [norm(n) for n in doc.footnotes]
    if len(got) != len(notes):
        return "%d footnote(s) expected, %d found: %r" % (len(notes), len(got), got)
    for want, have in zip(notes, got):
        if norm(want) not in have:
            return "footnote %r expected, %r found" % (want, have)
    return None


def check_bookmark(doc, name):
    return None if name in doc.bookmarks else "bookmark %r missing (have %s)" % (
        name, sorted(doc.bookmarks))


def check_ref(doc, ref):
    name, shown = ref
    for rname, fmt, text in doc.refs:
        if rname == name:
            if shown is None:  # a page reference: the word processor fills it in
                return None if fmt == "page" else "reference to %r is not a page reference" % name
            if norm(text) == norm(shown):
                return None
            return "reference to %r shows %r, not %r" % (name, text, shown)
    return "no reference field to %r (have %s)" % (name, sorted({r[0] for r in doc.refs}))


def check_superscript(doc, text):
    return None if text in doc.superscripts else "%r is not raised (raised: %r)" % (
        text, doc.superscripts)


def check_index_mark(doc, key):
    return None if key in doc.index_marks else "no index entry %r (have %r)" % (key, doc.index_marks)


def check_header(doc, words):
    missing = find_in_order(norm(doc.header), words)
    return None if missing is None else "page header %r lacks %r" % (doc.header, missing)


def check_footer(doc, words):
    missing = find_in_order(norm(doc.footer), words)
    return None if missing is None else "page footer %r lacks %r" % (doc.footer, missing)


def check_headfoot_field(doc, field):
    return None if field in doc.headfoot_fields else "no %s field in header or footer (have %r)" % (
        field, doc.headfoot_fields)


def check_images(doc, widths):
    """The pictures in order, each as wide as expected within 2%."""
    if len(doc.images) != len(widths):
        return "%d picture(s) expected, %d found (widths %r in)" % (
            len(widths), len(doc.images), doc.images)
    for i, (want, have) in enumerate(zip(widths, doc.images), 1):
        if abs(have - want) > 0.02 * want:
            return "picture %d is %.3g in wide, not %.3g in" % (i, have, want)
    return None


def check_formulas(doc, formulas):
    """One formula object per entry, in order, each with those MathML elements."""
    if len(doc.formulas) != len(formulas):
        return "%d formula object(s) expected, %d found: %r" % (
            len(formulas), len(doc.formulas), [sorted(f) for f in doc.formulas])
    for i, (want, have) in enumerate(zip(formulas, doc.formulas), 1):
        missing = set(want) - have
        if missing:
            return "formula %d lacks %s (has %s)" % (i, sorted(missing), sorted(have))
    return None


def check_link(doc, target):
    return None if target in doc.links else "no link to %r (have %r)" % (target, doc.links)


def check_color(doc, text_color):
    text, color = text_color
    shown = [c for t, c in doc.colors if norm(text) in norm(t)]
    if color.lower() in shown:
        return None
    return "text %r is not in colour %s (coloured: %r)" % (text, color, doc.colors)


def spaced_text(el):
    """The text of an element with its tabs as blanks."""
    parts = [el.text or ""]
    for child in el:
        parts.append(" " if child.tag == q("text:tab") else spaced_text(child))
        parts.append(child.tail or "")
    return "".join(parts)


def tabbed_text(el):
    """The text of a paragraph with its tabs as "\t", blanks squeezed around them."""
    def raw(node):
        # blanks are squeezed only once the spans are joined: a blank at the
        # end of one span separates it from the next
        parts = [node.text or ""]
        for child in node:
            if child.tag == q("text:tab"):
                parts.append("\t")
            elif child.tag == q("text:s"):
                parts.append(" " * int(child.get(q("text:c"), "1")))
            else:
                parts.append(raw(child))
            parts.append(child.tail or "")
        return "".join(parts)
    return "\t".join(norm(piece) for piece in raw(el).split("\t"))


def check_indexes(doc, expected):
    if doc.indexes == expected:
        return None
    return "the index sections are %r, not %r" % (doc.indexes, expected)


def check_outline(doc, expected):
    wanted = [(level, norm(text)) for level, text in expected]
    if doc.outline == wanted:
        return None
    return "the headings listed are %r, not %r" % (doc.outline, wanted)


def check_style(doc, style_text):
    style, text = style_text
    start = norm(text)
    found = [name for name, shown in doc.paragraph_styles if shown.startswith(start)]
    if style in found:
        return None
    if not found:
        return "no paragraph starts with %r" % text
    return "the paragraphs that start with %r are in %r, not %r" % (text, found, style)


def check_spacing(doc, expected):
    text, above, indent = expected
    start = norm(text)
    found = [(a, i) for shown, a, i in doc.spacing if shown.startswith(start)]
    if any(abs(a - above) < 0.5 and abs(i - indent) < 0.5 for a, i in found):
        return None
    if not found:
        return "no paragraph starts with %r" % text
    return "the paragraphs that start with %r have (space above, indent) %r, not %r" % (
        text, found, (above, indent))


def check_meta(doc, name_value):
    name, value = name_value
    if doc.meta.get(name) == value:
        return None
    return "document property %s is %r, not %r" % (name, doc.meta.get(name), value)


def check_field(doc, field):
    return None if field in doc.fields else "no %s field in the text (have %r)" % (field, doc.fields)


# Expectations whose value is a list and that are checked as one whole.
WHOLE = {"words": check_words, "tables": check_tables, "footnotes": check_footnotes,
         "header": check_header, "footer": check_footer, "images": check_images,
         "outline": check_outline, "indexes": check_indexes, "formulas": check_formulas}
# Expectations whose value is a list of independent items.
EACH = {"phrases": check_phrase, "absent": check_absent, "headings": check_heading, "items": check_item, "tabbed": check_tabbed,
        "bookmarks": check_bookmark, "refs": check_ref, "superscripts": check_superscript,
        "index": check_index_mark, "headfoot_fields": check_headfoot_field,
        "fields": check_field, "links": check_link, "colors": check_color,
        "cells": check_cell, "meta": check_meta, "styles": check_style,
        "spacing": check_spacing}
# Expectations checked elsewhere than in the ODT.
NOT_ODT = ("rtf", "pdf", "pdf_words", "variants", "args", "messages")


def unwrap(entry):
    """Splits an expectation into its value and its pending reason (or None)."""
    if isinstance(entry, dict) and set(entry) == {"pending", "value"}:
        return entry["value"], entry["pending"]
    return entry, None


class Tally:
    def __init__(self):
        self.failed = []
        self.pending = []
        self.pending_passing = []
        self.passed = 0

    def record(self, label, error, pending):
        if pending is not None:
            if error is None:
                self.pending_passing.append("%s [pending: %s] now passes" % (label, pending))
            else:
                self.pending.append("%s [pending: %s]: %s" % (label, pending, error))
        elif error is None:
            self.passed += 1
        else:
            self.failed.append("%s: %s" % (label, error))


def pending_reason(exp, name, kind, entry, inline):
    """The feature an expectation waits for: its own mark or a PENDING row."""
    if inline is not None:
        return inline
    for row in getattr(exp, "PENDING", []):
        feature, example, rkind = row[:3]
        if example in ("*", name) and rkind == kind and (len(row) == 3 or row[3] == entry):
            return feature
    return None


def run_checks(tally, exp, name, label, kind, value, checker, subject):
    """Checks one expectation entry, which may be marked pending."""
    if kind in WHOLE:
        entry, pending = unwrap(value)
        tally.record("%s %s" % (label, kind), checker(subject, entry),
                     pending_reason(exp, name, kind, None, pending))
        return
    for item in value:
        entry, pending = unwrap(item)
        tally.record("%s %s %r" % (label, kind, entry), checker(subject, entry),
                     pending_reason(exp, name, kind, entry, pending))


def pdf_text(pdf, raw=False):
    """The text pdftotext reads from `pdf` (in content order with `raw`), or
    None when it cannot."""
    try:
        proc = subprocess.run(["pdftotext", "-enc", "UTF-8"] + (["-raw"] if raw else []) +
                              [pdf, "-"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=CONVERT_TIMEOUT)
    except (OSError, subprocess.TimeoutExpired):
        return None
    return proc.stdout.decode("utf-8", "replace") if proc.returncode == 0 else None


def check_pdf_texts(tally, exp, soffice, prog, files, workdir, have_math):
    """Lays out the examples that have pdf expectations and reads the PDFs:
    "pdf" texts anywhere in the page text, "pdf_words" in this order in the
    text in content order (a formula's operands as a reader meets them)."""
    kinds = ("pdf", "pdf_words") if have_math else ("pdf",)
    wanted = [(name, path) for name, path in files
              if any(kind in exp.EXAMPLES[name] for kind in kinds)]
    if not wanted:
        return
    if shutil.which("pdftotext") is None:
        print("pdftotext not found: the PDF checks were skipped")
        return
    outdir = os.path.join(workdir, "pdf")
    log = soffice_convert(soffice, [path for _, path in wanted], outdir,
                          os.path.join(workdir, "profile"), "pdf")
    for name, _ in wanted:
        label = "%s/%s" % (prog, name)
        text = pdf_text(os.path.join(outdir, name + ".pdf"))
        if text is None:
            tally.failed.append("%s: no PDF text:\n%s" % (label, log))
            continue
        for item in exp.EXAMPLES[name].get("pdf", []):
            entry, pending = unwrap(item)
            error = None if norm(entry) in norm(text) else "PDF lacks %r" % entry
            tally.record("%s pdf %r" % (label, entry), error,
                         pending_reason(exp, name, "pdf", entry, pending))
        if "pdf_words" in kinds and "pdf_words" in exp.EXAMPLES[name]:
            entry, pending = unwrap(exp.EXAMPLES[name]["pdf_words"])
            raw = pdf_text(os.path.join(outdir, name + ".pdf"), raw=True) or ""
            missing = find_in_order(norm(raw), entry)
            error = None if missing is None else "PDF text lacks %r in order" % missing
            tally.record("%s pdf_words" % label, error,
                         pending_reason(exp, name, "pdf_words", None, pending))


def check_rtf_fragments(tally, exp, name, label, rtf, separator):
    for item in exp.EXAMPLES[name].get("rtf", []):
        entry, pending = unwrap(item)
        wanted = entry.replace("$SEP", separator)
        error = None if wanted in rtf else "RTF lacks %r" % wanted
        tally.record("%s rtf %r" % (label, wanted), error,
                     pending_reason(exp, name, "rtf", entry, pending))


def main(argv):
    if len(argv) not in (2, 3):
        print("usage: run_acceptance.py EXAMPLES_DIR [EXPECTATIONS]", file=sys.stderr)
        return 2
    example_dir = os.path.abspath(argv[1])
    programs = []
    for var, sep in (("LORVANE", ","), ("LORVANE_SEMICOLON", ";")):
        exe = os.environ.get(var)
        if not exe or not os.access(exe, os.X_OK):
            print("%s does not name an executable program" % var, file=sys.stderr)
            return 1
        programs.append((os.path.basename(exe), exe, sep))

    exp = load_expectations(os.path.abspath(argv[2]) if len(argv) == 3 else None)
    names = sorted(f[:-4] for f in os.listdir(example_dir) if f.endswith(".tex"))
    tally = Tally()
    for name in names:
        if name not in exp.EXAMPLES:
            tally.failed.append("%s: no expectations in expectations.py" % name)
    for name in exp.EXAMPLES:
        if name not in names:
            tally.failed.append("%s: expected example %s.tex is missing" % (name, name))
    # A variant converts an example with more options: NAME+SUFFIX, checked
    # like an example of its own.
    runs = []  # (label name, example name, options)
    for name in names:
        if name not in exp.EXAMPLES:
            continue
        runs.append((name, name, []))
        for suffix, variant in exp.EXAMPLES[name].get("variants", {}).items():
            exp.EXAMPLES[name + suffix] = variant
            runs.append((name + suffix, name, variant.get("args", [])))

    soffice = find_soffice()
    work = tempfile.mkdtemp(prefix="lorvane-acceptance-")
    try:
        converted = {}  # program -> list of (name, rtf path)
        for prog, exe, sep in programs:
            converted[prog] = []
            for name, source, args in runs:
                label = "%s/%s" % (prog, name)
                rc, rtf, err = convert_example(exe, example_dir, source,
                                               os.path.join(work, prog, name), args, name)
                if rc != 0:
                    tally.failed.append("%s: exit status %s; messages:\n%s" % (label, rc, err))
                    continue
                tally.passed += 1
                if rtf is None:
                    tally.failed.append("%s: no RTF file written" % label)
                    continue
                error = brace_balance_error(rtf)
                tally.record(label + " braces", error, None)
                for item in exp.EXAMPLES[name].get("messages", []):
                    entry, pending = unwrap(item)
                    tally.record("%s message %r" % (label, entry),
                                 None if entry in err else "no message %r in:\n%s" % (entry, err),
                                 pending_reason(exp, name, "messages", entry, pending))
                check_rtf_fragments(tally, exp, name, label, rtf, sep)
                if error is None:
                    converted[prog].append((name, os.path.join(work, prog, name, name + ".rtf")))

        # Without its formula module LibreOffice drops every formula object.
        have_math = soffice is not None and os.path.exists(os.path.join(
            os.path.dirname(os.path.realpath(shutil.which(soffice) or soffice)), "libsmlo.so"))
        if soffice and not have_math:
            print("LibreOffice's formula module (libsmlo.so) not found: formula checks skipped")
        if soffice:
            # One LibreOffice run per program, each with its own profile, side by side.
            jobs = []
            for prog in converted:
                outdir = os.path.join(work, prog, "odt")
                profile = os.path.join(work, prog, "profile")
                files = [path for _, path in converted[prog]]
                jobs.append((prog, outdir, profile, files))
            logs = {}
            if jobs:
                import concurrent.futures
                with concurrent.futures.ThreadPoolExecutor(len(jobs)) as pool:
                    futures = {pool.submit(soffice_convert, soffice, files, outdir, profile): prog
                               for prog, outdir, profile, files in jobs if files}
                    for fut in futures:
                        logs[futures[fut]] = fut.result()
            for prog, outdir, _, _ in jobs:
                for name, _ in converted[prog]:
                    label = "%s/%s" % (prog, name)
                    odt = os.path.join(outdir, name + ".odt")
                    if not os.path.exists(odt):
                        tally.failed.append("%s: LibreOffice did not open the RTF:\n%s"
                                            % (label, logs.get(prog, "")))
                        continue
                    try:
                        doc = Document(odt)
                    except (zipfile.BadZipFile, ET.ParseError, KeyError) as e:
                        tally.failed.append("%s: unreadable ODT: %s" % (label, e))
                        continue
                    if os.environ.get("LORVANE_ACCEPTANCE_DUMP"):
                        print("==== %s text:\n%s\n==== header %r footer %r" % (
                            label, doc.text, doc.header, doc.footer))
                    for kind, value in exp.EXAMPLES[name].items():
                        if kind in NOT_ODT or (kind == "formulas" and not have_math):
                            continue
                        checker = WHOLE.get(kind) or EACH.get(kind)
                        if checker is None:
                            tally.failed.append("%s: unknown expectation %r" % (label, kind))
                            continue
                        run_checks(tally, exp, name, label, kind, value, checker, doc)
            for prog, _, _, _ in jobs:
                check_pdf_texts(tally, exp, soffice, prog, converted[prog],
                                os.path.join(work, prog), have_math)
    finally:
        if os.environ.get("LORVANE_ACCEPTANCE_KEEP"):
            print("work files kept in", work)
        else:
            shutil.rmtree(work, ignore_errors=True)

    for line in tally.pending:
        print("PENDING", line)
    for line in tally.pending_passing:
        print("PENDING-PASSES", line, "(remove the pending mark)")
    for line in tally.failed:
        print("FAIL", line)
    print("%d passed, %d failed, %d pending (%d of them now pass)" % (
        tally.passed, len(tally.failed), len(tally.pending) + len(tally.pending_passing),
        len(tally.pending_passing)))
    if tally.failed:
        return 1
    if not soffice:
        print("LibreOffice (soffice) not found: the word-processor checks were skipped")
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
