// Labels, references and citations, and the reader of the .aux file.
#include <gtest/gtest.h>

#include <chrono>

#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "driver.h"
#include "harness.h"
#include "parser.h"
#include "xref.h"

namespace {

constexpr const char* kAux =
    "\\relax\n"
    "\\newlabel{sec:intro}{{2.1}{5}}\n"
    "\\newlabel{fig:a}{{3}{7}}\n"
    "\\bibcite{a}{1}\n"
    "\\bibcite{b}{4}\n";

class Xref : public BodyTest {
 protected:
  void SetUp() override {
    BodyTest::SetUp();
    UseAux(kAux);
  }
  void UseAux(const std::string& content) {
    dir_.Write("doc.aux", content);
    Flags().aux_name = dir_.File("doc.aux");
  }
  std::string Run(const std::string& text) {
    Output();
    ConvertString(text);
    return Output();
  }
  TempDir dir_;
};

std::string Ref(const std::string& tag, const std::string& result) {
  return "{\\field{\\*\\fldinst{\\lang1024 REF " + tag + "}}{\\fldrslt{" + result + "}}}";
}
std::string PageRef(const std::string& tag) {
  return "{\\field{\\*\\fldinst{\\lang1024 PAGEREF " + tag + "}}{\\fldrslt{}}}";
}

TEST_F(Xref, LabelsReferencesAndCitations) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"\\label{sec:intro}", "{\\v{\\*\\bkmkstart PR_sec_intro}{\\*\\bkmkend PR_sec_intro}}"},
      {"\\ref{sec:intro}", Ref("LBL_sec_intro", "2.1")},
      {"\\pageref{sec:intro}", PageRef("PR_sec_intro")},
      // a label neither LaTeX's last run nor the text knows is LaTeX's "??"
      // (a prefix of a key is not the key)
      {"\\ref{sec}", "{\\b ??}"},
      {"\\ref{nowhere}", "{\\b ??}"},
      {"\\ref{}", ""},
      {"\\label{}", ""},
      {"\\cite{a, b}", "[" + Ref("BIB_a", "1") + "," + Ref("BIB_b", "4") + "]"},
      {"\\cite{missing}", "[" + Ref("BIB_missing", "?") + "]"},
      {"\\cite[p.~5]{a}", "[" + Ref("BIB_a", "1") + ", p.\\~5]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.in), c.out) << c.in;
  EXPECT_EQ(Messages().find("Warning"), std::string::npos) << Messages();
}

TEST_F(Xref, HyperlatexSpellings) {
  PushEnvironment(HYPERLATEX);
  EXPECT_EQ(Run("\\Ref{fig:a}"), Ref("LBL_fig_a", "3"));
  EXPECT_EQ(Run("\\Pageref{fig:a}"), PageRef("PR_fig_a"));
  EXPECT_EQ(Run("\\Cite{a}"), "");
}

std::string PageMark(const std::string& tag) {
  return "{\\v{\\*\\bkmkstart PR_" + tag + "}{\\*\\bkmkend PR_" + tag + "}}";
}

// The number of an equation or float carries the LBL_ bookmark; \label there
// writes only the page bookmark that \pageref points to.
TEST_F(Xref, LabelInDisplayMathOrFloatWritesOnlyThePageMark) {
  SetTexMode(MODE_DISPLAYMATH);
  EXPECT_EQ(Run("\\label{eq:one}"), PageMark("eq_one"));
  EXPECT_EQ(Flags().equation_label, "eq_one");
  Flags().processing_fields = 1;  // not inside an EQ field instruction
  EXPECT_EQ(Run("\\label{eq:two}"), "");
  EXPECT_EQ(Flags().equation_label, "eq_two");
  Flags().processing_fields = 0;

  SetTexMode(MODE_HORIZONTAL);
  Flags().equation_label.clear();
  Flags().processing_figure = 1;
  EXPECT_EQ(Run("\\label{fig:a}"), PageMark("fig_a"));
  Flags().processing_figure = 0;
  Flags().processing_table = 1;
  EXPECT_EQ(Run("\\label{tab:a}"), PageMark("tab_a"));
  EXPECT_TRUE(Flags().equation_label.empty());
}

// Every \pageref of a document finds its bookmark.
TEST(XrefRun, PageReferencesToFloatsAndEquationsHaveTargets) {
  RunResult r = ConvertBody(
      "\\begin{figure}\\caption{Plot}\\label{fig:p}\\end{figure}\n"
      "\\begin{table}\\caption{Data}\\label{tab:d}\\end{table}\n"
      "\\begin{equation}\\label{eq:e} x = 1\\end{equation}\n"
      "See \\pageref{fig:p}, \\pageref{tab:d} and \\pageref{eq:e}.\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  for (const char* tag : {"fig_p", "tab_d", "eq_e"}) {
    EXPECT_NE(r.rtf.find(PageRef(std::string("PR_") + tag)), std::string::npos) << tag;
    EXPECT_NE(r.rtf.find(std::string("{\\*\\bkmkstart PR_") + tag + "}"), std::string::npos) << tag;
    EXPECT_NE(r.rtf.find(std::string("{\\*\\bkmkstart LBL_") + tag + "}"), std::string::npos)
        << tag;
  }
  EXPECT_TRUE(BracesBalanced(r.rtf));
}

TEST_F(Xref, ScanAuxPatternRule) {
  UseAux(
      "\\newlabel{dup}{{first}{1}}\n"
      "\\newlabel{dup}{{second}{2}}\n"
      "junk \\newlabel{mid}{{9}{9}} junk\n"
      "\\newlabel{flat}{x}\n"
      "\\newlabel{open}{{unclosed\n"
      "\\bibcite{k}{12}\n"
      "\\newlabel{a{b}c}{{odd}{1}}\n" +
      std::string(1015, 'x') + "\\newlabel{cut}{{1}{1}}\n" + std::string(1023, 'y') +
      "\\newlabel{second}{{2}{1}}\n");
  struct Case {
    const char* token;
    const char* reference;
    int code;
    std::optional<std::string> found;
  } cases[] = {
      {"newlabel", "dup", 1, "first"},  // the first line that holds the key wins
      {"newlabel", "mid", 1, "9"},
      {"newlabel", "flat", 1, std::nullopt},  // no second '{'
      {"newlabel", "flat", 0, "x"},
      {"newlabel", "open", 1, "unclosed"},  // up to the end of the line
      {"bibcite", "k", 0, "12"},
      {"bibcite", "k", 1, std::nullopt},
      {"newlabel", "a{b}c", 1, "odd"},
      // lines are read in pieces of 1023 characters: a pattern that crosses
      // a piece boundary is not found, one that starts a piece is
      {"newlabel", "cut", 1, std::nullopt},
      {"newlabel", "second", 1, "2"},
      {"", "dup", 1, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScanAux(c.token, c.reference, c.code), c.found) << c.token << " " << c.reference;
}

TEST_F(Xref, MissingAuxWarnsOnceAndGivesQuestionMarks) {
  Flags().aux_name = dir_.File("absent.aux");
  std::string out = Run("\\label{x}\\ref{x}\\pageref{x}\\cite{a,b}\\ref{y}");
  EXPECT_NE(out.find("{\\*\\bkmkstart PR_x}"), std::string::npos);
  EXPECT_NE(out.find(Ref("LBL_x", "?")), std::string::npos);
  EXPECT_NE(out.find(PageRef("PR_x")), std::string::npos);
  EXPECT_NE(out.find("[" + Ref("BIB_a", "?") + "," + Ref("BIB_b", "?") + "]"), std::string::npos);
  std::string messages = Messages();
  const std::string warning = "No .aux file.  Run LaTeX to create " + Flags().aux_name;
  size_t first = messages.find(warning);
  ASSERT_NE(first, std::string::npos) << messages;
  EXPECT_EQ(messages.find(warning, first + 1), std::string::npos) << messages;
}

// Text LaTeX wrote into the .aux file cannot unbalance the RTF groups.
TEST_F(Xref, AuxTextIsEscaped) {
  UseAux("\\bibcite{odd}{1{2}}\n");
  std::string out = Run("\\cite{odd}");
  EXPECT_EQ(out, "[" + Ref("BIB_odd", "1\\{2") + "]");
  EXPECT_TRUE(BracesBalanced(out));
  // nor put a NUL byte into it
  UseAux(std::string("\\newlabel{z}{{4\0a}{1}}\n", 23));
  ActiveConverter().xref.Renew();
  EXPECT_EQ(Run("\\ref{z}"), Ref("LBL_z", "4a"));
}

// natbib and hyperref nest the entry's groups one level deeper.
TEST_F(Xref, NestedAuxEntriesGiveTheirFirstGroup) {
  UseAux(
      "\\bibcite{knuth84}{{3}{1984}{{Knuth}}{{}}}\n"
      "\\newlabel{sec:a}{{1.2}{4}{Motivation}{section.1.2}{}}\n"
      "\\newlabel{eq:b}{{{2.1}}{5}}\n");
  EXPECT_EQ(Run("\\cite{knuth84}"), "[" + Ref("BIB_knuth84", "3") + "]");
  EXPECT_EQ(Run("\\ref{sec:a}"), Ref("LBL_sec_a", "1.2"));
  EXPECT_EQ(Run("\\ref{eq:b}"), Ref("LBL_eq_b", "2.1"));
  EXPECT_EQ(ScanAux("bibcite", "knuth84", 0), "3");
}

TEST_F(Xref, ThousandsOfReferencesStayFast) {
  std::string aux;
  std::string text;
  for (int i = 0; i < 40000; ++i) {
    aux += "\\newlabel{l" + std::to_string(i) + "}{{" + std::to_string(i) + "}{1}}\n";
    text += "\\ref{l" + std::to_string(i) + "}";
  }
  UseAux(aux);
  auto start = std::chrono::steady_clock::now();
  std::string out = Run(text);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // a rescan of the file for every reference takes well over ten times this
  EXPECT_LT(seconds, 8.0);
  EXPECT_NE(out.find(Ref("LBL_l39999", "39999")), std::string::npos);
  EXPECT_NE(out.find(Ref("LBL_l0", "0")), std::string::npos);
}

TEST(XrefRun, ReferencesInADocument) {
  RunResult r = ConvertTex(
      "\\documentclass{article}\n\\begin{document}\n\\section{Intro}\\label{sec:intro}\n"
      "See \\ref{sec:intro} and \\cite{a,b}.\n\\end{document}\n",
      {}, {{"doc.aux", kAux}});
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find(Ref("LBL_sec_intro", "2.1")), std::string::npos) << r.rtf;
  EXPECT_NE(r.rtf.find("[" + Ref("BIB_a", "1") + "," + Ref("BIB_b", "4") + "]"), std::string::npos);
  EXPECT_TRUE(BracesBalanced(r.rtf));

  r = ConvertBody("\\ref{a} \\ref{b}");
  size_t first = r.messages.find("No .aux file.");
  ASSERT_NE(first, std::string::npos) << r.messages;
  EXPECT_EQ(r.messages.find("No .aux file.", first + 1), std::string::npos);
}

// Labels, references, citations, footnotes, headings, paragraphs and spaces
// are written in one piece each, and traced (-d6) in the pieces each trace
// quotes: the RTF is the same either way.
TEST(XrefRun, TracedReferencesWriteTheSameRtf) {
  const std::string tex =
      "\\documentclass{article}\n\\setlength{\\parskip}{6pt}\n\\begin{document}\n"
      "\\section{Intro}\\label{sec:intro}\n"
      "See \\ref{sec:intro}, \\eqref{eq}, \\pageref{sec:intro} and \\cite[p.~2]{a,b}.\\label{here}\n"
      "Cited \\cite{a, b}, \\cite{b,%\n a}, \\cite{} and \\cite x.\n"
      "A note\\footnote{Its text.} and its text\\footnotetext{Apart.}.\n\n"
      "\\begin{quote}Quoted\\end{quote}\n"
      "\\bigskip\n\\subsection{More}\\vspace{1cm}Text\\par\\noindent Flush\n\\end{document}\n";
  const RunResult plain = ConvertTex(tex, {}, {{"doc.aux", kAux}});
  const RunResult traced = ConvertTex(tex, {"-d6"}, {{"doc.aux", kAux}});
  EXPECT_EQ(plain.status, 0) << plain.messages;
  EXPECT_NE(plain.rtf.find("{\\*\\bkmkend LBL_sec_intro}}"), std::string::npos) << plain.rtf;
  EXPECT_EQ(AfterHeader(traced.rtf), AfterHeader(plain.rtf));
}

}  // namespace

namespace {

// A reference to a label the .aux does not know: a field where the text
// defines the label (LaTeX ran before it was added), LaTeX's "??" where
// nothing does, since a field would point to no bookmark.
TEST(XrefRun, UnknownLabelsAreFieldsOnlyWhereTheTextDefinesThem) {
  const std::string tex =
      "\\documentclass{article}\n\\begin{document}\n"
      "See \\ref{new}, \\eqref{gone} and \\ref{old}.\n\\input{part}\n\\end{document}\n";
  const std::map<std::string, std::string> with_aux = {
      {"doc.aux", "\\newlabel{old}{{3}{1}}\n"}, {"part.tex", "\\section{S}\\label{new}\n"}};
  RunResult r = ConvertTex(tex, {}, with_aux);
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find("REF LBL_new}}{\\fldrslt{?}}"), std::string::npos) << r.rtf;
  EXPECT_NE(r.rtf.find("{\\i0 ({\\b ??})}"), std::string::npos) << r.rtf;
  EXPECT_NE(r.rtf.find("REF LBL_old}}{\\fldrslt{3}}"), std::string::npos) << r.rtf;
  // without an .aux nothing is known of LaTeX's run: every reference a field
  RunResult bare = ConvertTex(tex, {}, {{"part.tex", "\\section{S}\\label{new}\n"}});
  ASSERT_EQ(bare.status, 0) << bare.messages;
  EXPECT_NE(bare.rtf.find("REF LBL_gone}}"), std::string::npos) << bare.rtf;
  EXPECT_EQ(bare.rtf.find("??"), std::string::npos) << bare.rtf;
}

TEST(CrefRun, NamesTheKindOfEachReference) {
  RunResult r = ConvertTex(
      "\\documentclass{article}\n\\begin{document}\n"
      "\\Cref{a} and \\cref{a,b,zz}.\n\\end{document}\n",
      {},
      {{"doc.aux",
        "\\newlabel{a}{{1.2}{3}}\n\\newlabel{a@cref}{{[lemma][2][1]1.2}{[1][1][]3}}\n"
        "\\newlabel{b}{{4}{5}}\n\\newlabel{b@cref}{{[equation][4][]4}{[1][1][]5}}\n"}});
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
  const std::string ref_a = "{\\field{\\*\\fldinst{\\lang1024 REF LBL_a}}{\\fldrslt{1.2}}}";
  const std::string ref_b = "{\\field{\\*\\fldinst{\\lang1024 REF LBL_b}}{\\fldrslt{4}}}";
  const std::string ref_zz = "{\\b ??}";  // defined nowhere
  // cleveref sets an equation's number in parentheses
  EXPECT_NE(r.rtf.find("Lemma\\~" + ref_a + " and lemma\\~" + ref_a + ", equation\\~(" + ref_b +
                       ") and " + ref_zz + "."),
            std::string::npos)
      << r.rtf;
}

// \autoref and \Cref name the kind in the document's language: hyperref's
// anchor gives it when cleveref wrote no record.
TEST(CrefRun, AutorefNamesTheKindInTheDocumentsLanguage) {
  const std::string aux =
      "\\newlabel{e}{{2.1}{1}{}{equation.2.1}{}}\n\\newlabel{s}{{3}{2}{Intro}{section.3}{}}\n"
      "\\newlabel{t}{{1}{2}{}{theorem.1}{}}\n\\newlabel{l}{{4.3}{5}{}{lstlisting.4.3}{}}\n";
  struct Case {
    const char* preamble;
    const char* equation;
    const char* section;
    const char* theorem;
  } cases[] = {
      {"", "Equation", "Section", "Theorem"},
      {"\\usepackage[german]{babel}\n", "Gleichung", "Abschnitt", "Satz"},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertTex(std::string("\\documentclass{article}\n") + c.preamble +
                                 "\\begin{document}\n\\autoref{e}, \\autoref{s}, \\autoref{t}, "
                                 "\\Cref{e}. \\autoref{l}.\n\\end{document}\n",
                             {}, {{"doc.aux", aux}});
    ASSERT_EQ(r.status, 0) << r.messages;
    const std::string text = VisibleText(r.rtf);
    for (const std::string& want :
         {std::string(c.equation) + " 2.1, ", std::string(c.section) + " 3, ",
          std::string(c.theorem) + " 1, ", std::string(c.equation) + " (2.1).",
          // the listings package's counter is named as a listing
          std::string("Listing 4.3.")})
      EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  }
}

}  // namespace
