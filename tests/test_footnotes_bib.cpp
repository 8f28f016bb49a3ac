// Footnotes, the bibliography from the .bbl file and its entries, and the
// index.
#include <gtest/gtest.h>

#include "cfg.h"
#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "driver.h"
#include "fonts.h"
#include "harness.h"
#include "lengths.h"
#include "parser.h"
#include "preamble.h"
#include "xref.h"

namespace {

class Notes : public BodyTest {
 protected:
  std::string Run(const std::string& text) {
    Output();
    ConvertString(text);
    return Output();
  }
  // The opening of a footnote destination at the current font.
  static std::string NoteStart() {
    return "{\\*\\footnote \\pard\\plain\\s21 \\f" + std::to_string(DefaultFontFamily());
  }
  static int Raise() { return static_cast<int>(CurrentFontSize() * 0.8); }
  static std::string Size() { return "\\fs" + std::to_string(CurrentFontSize()); }
  TempDir dir_;
};

TEST_F(Notes, Footnotes) {
  const std::string up = "\\up" + std::to_string(Raise());
  // the blank after the note is the source's own, one, and none before
  // punctuation
  EXPECT_EQ(Run("text\\footnote{Note.} more"), "text{" + up + "\\chftn}\n" + NoteStart() + Size() +
                                                   " {" + up + "\\chftn}{Note.}}\n more");
  EXPECT_EQ(Run("end\\footnote{N.}."), "end{" + up + "\\chftn}\n" + NoteStart() + Size() +
                                           " {" + up + "\\chftn}{N.}}\n.");
  // the author's own number is dropped
  EXPECT_EQ(Run("\\footnote[7]{x}"),
            "{" + up + "\\chftn}\n" + NoteStart() + Size() + " {" + up + "\\chftn}{x}}\n");
  EXPECT_EQ(Run("\\footnotetext{x}"), NoteStart() + Size() + " {x}}\n");
}

// One mark each: the word processor's own footnote number, as for \footnote.
TEST_F(Notes, ThanksWriteOneMark) {
  const std::string up = "\\up" + std::to_string(Raise());
  EXPECT_EQ(Run("\\thanks{A}"),
            "{" + up + "\\chftn}\n" + NoteStart() + Size() + " {" + up + "\\chftn}{A}}\n");
}

TEST_F(Notes, BibitemMarksTheNumber) {
  dir_.Write("doc.aux", "\\bibcite{knuth}{3}\n");
  Flags().aux_name = dir_.File("doc.aux");
  const int parindent = getLength("parindent");

  std::string out = Run("\\bibitem{knuth}  The \\TeX book.");
  EXPECT_NE(out.find("\\li450 [{\\*\\bkmkstart BIB_knuth}3{\\*\\bkmkend BIB_knuth}]\\tab The"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\\fi-450 "), std::string::npos) << out;
  EXPECT_EQ(getLength("parindent"), parindent);

  // The author's label takes the number's place, as LaTeX prints it.
  out = Run("\\bibitem[Kn84]{knuth} x");
  EXPECT_NE(out.find("\\li450 [{\\*\\bkmkstart BIB_knuth}{Kn84}{\\*\\bkmkend BIB_knuth}]\\tab x"),
            std::string::npos)
      << out;

  // The author's label is converted as text, and cannot unbalance the
  // groups around it.
  struct Label {
    const char* in;
    const char* out;
  } labels[] = {
      {"\\bibitem[{Knuth(1984)}]{knuth}", "BIB_knuth}{{Knuth(1984)}}{"},
      {"\\bibitem[a}b]{knuth}", "BIB_knuth}{ab}{"},
      {"\\bibitem[{a]{knuth}", "BIB_knuth}{{a}}{"},
      {"\\bibitem[\\{x]{knuth}", "BIB_knuth}{\\{x}{"},
  };
  for (const Label& l : labels) {
    out = Run(l.in);
    EXPECT_NE(out.find(l.out), std::string::npos) << l.in << ": " << out;
    EXPECT_TRUE(BracesBalanced(out)) << l.in << ": " << out;
  }

  // a key with no \bibcite leaves the number empty
  out = Run("\\bibitem{other:key} y");
  EXPECT_NE(out.find("[{\\*\\bkmkstart BIB_other_key}{\\*\\bkmkend BIB_other_key}]"),
            std::string::npos)
      << out;
}

TEST_F(Notes, BibliographyIsConvertedInPlaceAndPoppedOnce) {
  dir_.Write("doc.bbl", "<bbl>");
  Flags().bbl_name = dir_.File("doc.bbl");
  const int depth = SourceDepth();
  EXPECT_EQ(Run("before \\bibliography{refs} after"), "before <bbl> after");
  EXPECT_EQ(SourceDepth(), depth);

  Flags().bbl_name = dir_.File("absent.bbl");
  EXPECT_EQ(Run("\\bibliography{refs}"), "");
  EXPECT_NE(Messages().find("Cannot open bibliography file.  Create " + Flags().bbl_name +
                            " using BibTeX"),
            std::string::npos);
  EXPECT_EQ(SourceDepth(), depth);

  // standard input: nothing is inserted and nothing reported
  Flags().bbl_name.clear();
  EXPECT_EQ(Run("\\bibliography{refs}"), "");
}

TEST_F(Notes, BibliographyHeadingWordFollowsTheClass) {
  ReadCfg();
  for (int type : {1, 2, 3}) {
    SetDocumentType(type);
    PushString("{99}");
    CmdThebibliography(ON);
    PopSource();
    std::string out = Output();
    EXPECT_NE(out.find("{\\qj\\li0 \\fi0 \\fs28\\b "), std::string::npos) << out;
    const char* word = type == 1 ? "References" : "Bibliography";
    EXPECT_NE(out.find(std::string("\\b ") + word), std::string::npos) << type << out;
    CmdThebibliography(0);
    EXPECT_EQ(Output(), "");
  }
}

TEST_F(Notes, Index) {
  EXPECT_EQ(Run("\\index{alpha@Alpha!sub@Sub!x}"), "{\\xe{\\v Alpha\\:Sub\\:x}}");
  EXPECT_EQ(Run("\\index{word}"), "{\\xe{\\v word}}");
  // a new page with the heading, then the field, whose result holds the
  // entries seen so far
  const std::string index = Run("\\printindex");
  EXPECT_EQ(index.rfind("\\par\n\\page {\\plain\\b", 0), 0u) << index;
  EXPECT_NE(index.find("Index\\par\n}{\\field{\\*\\fldinst{INDEX \\\\c 2}}{\\fldrslt{"),
            std::string::npos)
      << index;
  EXPECT_NE(index.find("Alpha\\par"), std::string::npos) << index;
  EXPECT_NE(index.find("word\\par\n}}}}"), std::string::npos) << index;
}

// A paragraph that opens with a footnote or an index entry starts before
// it, not inside the destination.
TEST_F(Notes, MarksThatOpenAParagraphStartItFirst) {
  for (const char* tex : {"\\footnote{n}Text", "\\thanks{n}Text", "\\index{x}Text"}) {
    SetTexMode(MODE_VERTICAL);
    std::string out = Run(tex);
    EXPECT_EQ(out.rfind("\\qj\\li0 \\fi300 {", 0), 0u) << tex << ": " << out;
    EXPECT_EQ(out.find("\\qj", 1), std::string::npos) << tex << ": " << out;
  }
}

// The author's label is what a reader sees in place of the number, as text:
// its escapes and accents are converted, and the RTF it may hold is not.
TEST(NotesRun, BibitemLabelIsConvertedText) {
  struct Case {
    const char* label;
    const char* shown;
  } cases[] = {
      {"Smith \\& M\\\"uller 1990", "[Smith & M\xc3\xbcller 1990]\tOne."},
      {"{\\field{\\*\\fldinst{INCLUDEPICTURE \"http://example.invalid/x.png\" \\\\d}}"
       "{\\fldrslt{x}}}",
       "d"},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertBody(std::string("\\begin{thebibliography}{9}\n\\bibitem[") + c.label +
                              "]{sj} One.\n\\end{thebibliography}");
    ASSERT_EQ(r.status, 0) << r.messages;
    EXPECT_NE(VisibleBody(r.rtf).find(c.shown), std::string::npos) << VisibleBody(r.rtf);
    EXPECT_EQ(VisibleBody(r.rtf).find("[]"), std::string::npos) << VisibleBody(r.rtf);
    EXPECT_EQ(r.rtf.find("\\field"), std::string::npos) << r.rtf;
    EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
  }
}

TEST(NotesRun, BblPreambleDefinesAndPrintsNothing) {
  // the lines BibTeX styles put before the list
  const std::string bbl =
      "\\providecommand{\\natexlab}[1]{#1}\n"
      "\\providecommand{\\url}[1]{\\texttt{#1}}\n"
      "\\expandafter\\ifx\\csname urlstyle\\endcsname\\relax\n"
      "  \\providecommand{\\doi}[1]{doi: #1}\\else\n"
      "  \\providecommand{\\doi}{doi: \\begingroup \\urlstyle{rm}\\Url}\\fi\n"
      "\\ifx\\undefined\\bysame\n\\newcommand{\\bysame}{\\leavevmode---}\n\\fi\n"
      "\\begin{thebibliography}{1}\n"
      "\\bibitem{a} Author, 2001\\natexlab{b}. \\bysame. \\url{http://x.org}\n"
      "\\end{thebibliography}\n";
  RunResult r = ConvertTex(
      "\\documentclass{article}\n\\begin{document}\nText.\n\\bibliography{x}\n\\end{document}\n", {},
      {{"doc.bbl", bbl}});
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
  const std::string body = AfterHeader(r.rtf);
  for (const char* leaked : {"#1", "doi", "urlstyle", "texttt"})
    EXPECT_EQ(body.find(leaked), std::string::npos) << leaked << "\n" << body;
  // the definitions are made; the built-in \url is kept
  EXPECT_NE(body.find("Author, 2001b. \\emdash . {\\field{\\*\\fldinst{HYPERLINK \"http://x.org\"}}"),
            std::string::npos)
      << body;
  EXPECT_LT(body.find("Text."), body.find("Author"));
}

// Braces or an environment before the list that do not pair up leave the
// RTF whole.
TEST(NotesRun, BblPreambleWithUnpairedBraces) {
  for (const char* bbl : {"{\\begin{thebibliography}{9}\\bibitem{k} Knuth.\n",
                          "{{\\bf\n\\begin{thebibliography}{9}\\bibitem{k} Knuth.\n\\end{thebibliography}}\n",
                          "}\\begin{thebibliography}{9}\\bibitem{k} Knuth.\n\\end{thebibliography}\n",
                          "\\begin{tabbing}a\\=b\\begin{thebibliography}{9}\\bibitem{k} Knuth.\n"}) {
    SCOPED_TRACE(bbl);
    RunResult r = ConvertTex(
        "\\documentclass{article}\n\\begin{document}\nText \\cite{k}.\n\\bibliography{x}\n"
        "After.\n\\end{document}\n",
        {}, {{"doc.bbl", bbl}});
    EXPECT_EQ(r.status, 0) << r.messages;
    EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
    EXPECT_NE(r.rtf.find("Knuth."), std::string::npos);
    EXPECT_NE(r.rtf.find("After."), std::string::npos);
  }
}

TEST(NotesRun, BibliographyFromBblWithCitations) {
  const std::string tex =
      "\\documentclass{CLASS}\n\\begin{document}\n"
      "Text\\footnote{A note.} and \\cite{lamport,knuth}.\n\n"
      "\\bibliography{refs}\nAfter.\n\\end{document}\n";
  const std::map<std::string, std::string> files = {
      {"doc.aux", "\\bibcite{knuth}{1}\n\\bibcite{lamport}{2}\n"},
      {"doc.bbl",
       "\\begin{thebibliography}{9}\n\\bibitem{knuth} Knuth.\n\\newblock The book.\n\n"
       "\\bibitem{lamport} Lamport.\n\\end{thebibliography}\n"},
  };
  for (const char* cls : {"article", "report"}) {
    std::string doc = tex;
    doc.replace(doc.find("CLASS"), 5, cls);
    RunResult r = ConvertTex(doc, {}, files);
    EXPECT_EQ(r.status, 0) << r.messages;
    EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
    const std::string& rtf = r.rtf;
    EXPECT_NE(rtf.find("{\\*\\footnote "), std::string::npos);
    EXPECT_NE(rtf.find("\\fs28\\b "), std::string::npos) << rtf;
    size_t first = rtf.find("[{\\*\\bkmkstart BIB_knuth}1{\\*\\bkmkend BIB_knuth}]\\tab Knuth.");
    size_t second = rtf.find("[{\\*\\bkmkstart BIB_lamport}2{\\*\\bkmkend BIB_lamport}]\\tab ");
    size_t after = rtf.find("After.");
    ASSERT_NE(first, std::string::npos) << rtf;
    ASSERT_NE(second, std::string::npos) << rtf;
    ASSERT_NE(after, std::string::npos) << rtf;
    EXPECT_LT(first, second);
    EXPECT_LT(second, after);
    EXPECT_EQ(rtf.find("refs"), std::string::npos);
    EXPECT_NE(rtf.find("REF BIB_lamport}}{\\fldrslt{2}}}"), std::string::npos);
  }
}

}  // namespace
