// Theorem environments and proofs; counters numbered within others, their
// printed forms (\the..., \arabic ...), and numbering within the chapter.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

// The text from `from` on, up to the first paragraph end after it.
std::string ParagraphAt(const std::string& rtf, const std::string& from) {
  size_t at = rtf.find(from);
  if (at == std::string::npos) return "";
  return rtf.substr(at, rtf.find("\\par", at) - at);
}

const char kDeclarations[] =
    "\\newtheorem{thm}{Theorem}[section]\n"
    "\\newtheorem{lem}[thm]{Lemma}\n"
    "\\newtheorem{ax}{Axiom}\n"
    "\\theoremstyle{definition}\n"
    "\\newtheorem{defn}{Definition}[section]\n"
    "\\theoremstyle{remark}\n"
    "\\newtheorem*{rem}{Remark}\n";

TEST(Theorems, HeadingsNumbersNotesAndStyles) {
  RunResult r = ConvertBody(
      "\\section{One}\n"
      "\\begin{thm}[Euclid]\nThere are infinitely many primes.\n\\end{thm}\n"
      "\\begin{lem}\nSmall step.\n\\end{lem}\n"
      "\\begin{ax}\nFirst axiom.\n\\end{ax}\n"
      "\\begin{defn}\nA word.\n\\end{defn}\n"
      "\\begin{rem}\nAn aside.\n\\end{rem}\n"
      "\\section{Two}\n"
      "\\begin{lem}Again.\\end{lem} Lemma \\thelem, axiom \\theax.\n",
      kDeclarations);
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
  struct Case {
    const char* heading;  // the start of the paragraph
    const char* body;     // how its body begins
  } cases[] = {
      // plain style: bold heading, italic body; a shared counter goes on
      {"{\\b Theorem 1.1} (Euclid){\\b .}", " \\i There are"},
      {"{\\b Lemma 1.2}{\\b .}", " \\i Small step."},
      {"{\\b Axiom 1}{\\b .}", " \\i First axiom."},
      // definition style: upright body
      {"{\\b Definition 1.1}{\\b .}", " A word."},
      // remark style and the starred form: italic heading, no number
      {"{\\i Remark}{\\i .}", " An aside."},
      // the counter within the section starts again
      {"{\\b Lemma 2.1}{\\b .}", " \\i Again."},
  };
  for (const Case& c : cases) {
    std::string paragraph = ParagraphAt(r.rtf, c.heading);
    ASSERT_FALSE(paragraph.empty()) << c.heading << "\n" << r.rtf;
    EXPECT_EQ(paragraph.compare(strlen(c.heading), strlen(c.body), c.body), 0)
        << c.heading << "\n" << paragraph;
  }
  // each heading opens a paragraph of its own, flush left
  EXPECT_NE(r.rtf.find("\\qj\\li0 \\fi0 {\\b Theorem 1.1}"), std::string::npos) << r.rtf;
  // \thelem is the number the lemma shares with the theorems
  EXPECT_NE(r.rtf.find("Lemma 2.1, axiom 1."), std::string::npos) << r.rtf;
  EXPECT_EQ(r.messages.find("unknown"), std::string::npos) << r.messages;
}

TEST(Theorems, LabelledTheoremTakesTheAuxNumberAndIsReferenced) {
  RunResult r = ConvertTex(
      "\\documentclass{article}\n\\newtheorem{thm}{Theorem}\n\\begin{document}\n"
      "\\begin{thm}\\label{t:main}\nBody.\n\\end{thm}\n"
      "By Theorem~\\ref{t:main}.\n\\end{document}\n",
      {}, {{"doc.aux", "\\newlabel{t:main}{{4.7}{3}}\n"}});
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find("{\\b Theorem {\\*\\bkmkstart LBL_t_main}4.7{\\*\\bkmkend LBL_t_main}}"),
            std::string::npos)
      << r.rtf;
  EXPECT_NE(r.rtf.find("{\\*\\bkmkstart PR_t_main}"), std::string::npos) << r.rtf;
  // the label is read, not left in the body, and its line end adds no blank
  EXPECT_NE(r.rtf.find("{\\b .}{\\v{\\*\\bkmkstart PR_t_main}{\\*\\bkmkend PR_t_main}} \\i Body."),
            std::string::npos)
      << r.rtf;
  EXPECT_NE(r.rtf.find("REF LBL_t_main}}{\\fldrslt{4.7}}"), std::string::npos) << r.rtf;
}

TEST(Theorems, UndeclaredUsualNamesAreTheorems) {
  // A chapter written for a master file's \newtheorem lines
  RunResult r = ConvertBody(
      "\\begin{lemma}[Step]One.\\end{lemma}\\begin{definition}Two.\\end{definition}"
      "\\begin{lemma}Three.\\end{lemma}\\begin{zzlemma}Four.\\end{zzlemma}");
  ASSERT_EQ(r.status, 0) << r.messages;
  for (const char* text : {"{\\b Lemma 1} (Step){\\b .} \\i One.", "{\\b Definition 2}{\\b .} Two.",
                           "{\\b Lemma 3}{\\b .} \\i Three.", "\\fi0 Four.}"}) {
    SCOPED_TRACE(text);
    EXPECT_NE(r.rtf.find(text), std::string::npos) << r.rtf;
  }
  const std::string warning = "Environment <lemma> not declared: taken for a theorem";
  size_t first = r.messages.find(warning);
  ASSERT_NE(first, std::string::npos) << r.messages;
  EXPECT_EQ(r.messages.find(warning, first + 1), std::string::npos) << r.messages;
}

// Styles of the document's own (amsthm's \newtheoremstyle, thmtools'
// \declaretheoremstyle) and thmtools' \declaretheorem with its options.
TEST(Theorems, DeclaredStylesAndThmtoolsTheorems) {
  RunResult r = ConvertTex(
      "\\documentclass{article}\n\\usepackage{amsthm,thmtools}\n"
      "\\newtheoremstyle{note}{3pt}{3pt}{\\itshape}{}{\\scshape}{:}{.5em}{}\n"
      "\\newtheoremstyle{bare}{}{}{\\normalfont}{}{\\normalfont\\bfseries}{}{ }{}\n"
      "\\declaretheoremstyle[headfont=\\itshape, bodyfont=\\normalfont, headpunct={;}]{aside}\n"
      "\\theoremstyle{note}\n\\newtheorem{obs}{Observation}\n"
      "\\theoremstyle{bare}\n\\newtheorem*{fact}{Fact}\n"
      "\\theoremstyle{plain}\n"
      "\\declaretheorem[numberwithin=section]{theorem}\n"
      "\\declaretheorem[name=Lemma, sibling=theorem]{lem}\n"
      "\\declaretheorem[name={Worked example}, style=definition]{ex}\n"
      "\\declaretheorem[style=aside, numbered=no]{digression}\n"
      "\\declaretheorem{claim}[style=remark, title=Assertion]\n"
      "\\begin{document}\n\\section{One}\n"
      "\\begin{obs}Seen.\\end{obs}\n\\begin{fact}Known.\\end{fact}\n"
      "\\begin{theorem}[Main]Big.\\end{theorem}\n\\begin{lem}Small.\\end{lem}\n"
      "\\begin{ex}Worked.\\end{ex}\n\\begin{digression}Aside.\\end{digression}\n"
      "\\begin{claim}Said.\\end{claim}\n"
      "\\section{Two}\n\\begin{lem}Again.\\end{lem}\n\\begin{theorem}Next.\\end{theorem}\n"
      "\\begin{ex}More.\\end{ex}\n\\end{document}\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
  for (const char* text : {
           // declared styles: the head font, the punctuation, the body font
           "{\\scaps Observation 1}{\\scaps :} \\i Seen.",
           "{\\b Fact} Known.",
           "{\\i Digression}{\\i ;} Aside.",
           // within the section, shared with a sibling, named, styled
           "{\\b Theorem 1.1} (Main){\\b .} \\i Big.",
           "{\\b Lemma 1.2}{\\b .} \\i Small.",
           "{\\b Worked example 1}{\\b .} Worked.",
           "{\\i Assertion 1}{\\i .} Said.",
           "{\\b Lemma 2.1}{\\b .} \\i Again.",
           "{\\b Theorem 2.2}{\\b .} \\i Next.",
           "{\\b Worked example 2}{\\b .} More.",
       }) {
    SCOPED_TRACE(text);
    EXPECT_NE(r.rtf.find(text), std::string::npos) << r.rtf;
  }
  // no declaration's arguments end up as text
  for (const char* leaked : {"3pt", ".5em", "numberwithin", "headfont"})
    EXPECT_EQ(r.rtf.find(leaked), std::string::npos) << leaked;
}

TEST(Theorems, ProofEndsWithItsSign) {
  RunResult r = ConvertBody(
      "\\begin{proof}\nClear.\n\\end{proof}\n"
      "\\begin{proof}[Sketch]\nSee above.\n\\[ x \\]\n\\end{proof}\nAfter.\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
  EXPECT_NE(r.rtf.find("{\\i Proof.} Clear. \\~\\u8718?\\par"), std::string::npos) << r.rtf;
  size_t sketch = r.rtf.find("{\\i Sketch.} See above.");
  ASSERT_NE(sketch, std::string::npos) << r.rtf;
  // after a display the sign starts a line of its own rather than vanishing
  size_t sign = r.rtf.find("\\u8718?", sketch);
  ASSERT_NE(sign, std::string::npos) << r.rtf;
  EXPECT_NE(r.rtf.rfind("\\qj", sign), std::string::npos);
  EXPECT_LT(sign, r.rtf.find("After."));
  EXPECT_EQ(r.messages.find("unknown"), std::string::npos) << r.messages;
}

TEST(ChapterNumbering, EquationsFiguresAndTablesCountWithinTheChapter) {
  RunResult r = ConvertTex(
      "\\documentclass{book}\n\\newtheorem{thm}{Theorem}[chapter]\n\\begin{document}\n"
      "\\frontmatter\n\\chapter{Preface}\nWords.\n\\begin{equation}a\\end{equation}\n"
      "\\mainmatter\n\\chapter{First}\n\\begin{equation}b\\end{equation}\n"
      "\\begin{figure}\\caption{F one}\\end{figure}\n"
      "\\chapter{Second}\n\\begin{equation}c\\end{equation}\n"
      "\\begin{figure}\\caption{F two}\\end{figure}\n"
      "\\begin{table}\\caption{T two}\\end{table}\n"
      "\\begin{thm}Deep.\\end{thm}\n"
      "\\end{document}\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  // the front matter's chapter has no number, no chapter word, and does not count
  EXPECT_EQ(r.rtf.find("Chapter\\par\\par}"), std::string::npos) << r.rtf;
  for (const char* number : {"(0.1)", "(1.1)", "(2.1)", "Theorem 2.1}", "Chapter 1\\par",
                             "Chapter 2\\par"}) {
    SCOPED_TRACE(number);
    EXPECT_NE(AfterHeader(r.rtf).find(number), std::string::npos) << r.rtf;
  }
  // a caption's own number is a field that shows it
  for (const char* number : {"Figure 1.1:", "Figure 2.1:", "Table 2.1:"}) {
    SCOPED_TRACE(number);
    EXPECT_NE(VisibleBody(r.rtf).find(number), std::string::npos) << r.rtf;
  }
}

TEST(ChapterNumbering, RedefinedCounterFormsChangeThePrintedNumbers) {
  RunResult r = ConvertTex(
      "\\documentclass{report}\n"
      "\\renewcommand{\\thechapter}{\\Alph{chapter}}\n"
      "\\renewcommand{\\thesection}{\\thechapter-\\roman{section}}\n"
      "\\begin{document}\n"
      "\\chapter{A}\\chapter{B}\n\\section{S}\\section{T}\n"
      "\\begin{equation}x\\end{equation}\n"
      "Now \\thechapter, \\thesection, \\Roman{section}, \\alph{section}, \\arabic{chapter}.\n"
      "\\end{document}\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  for (const char* text : {"Chapter B\\par", "\\fs32 B-ii  ", "(B.1)", "Now B, B-ii, II, b, 2."}) {
    SCOPED_TRACE(text);
    EXPECT_NE(r.rtf.find(text), std::string::npos) << r.rtf;
  }
}

TEST(ChapterNumbering, NumberWithinAndNewCounterWithin) {
  RunResult r = ConvertBody(
      "\\section{A}\\begin{equation}x\\end{equation}\\section{B}"
      "\\begin{equation}y\\end{equation}\\begin{equation}z\\end{equation}"
      "\\stepcounter{step}\\stepcounter{step}\\thestep;\\section{C}\\thestep.",
      "\\numberwithin{equation}{section}\n\\newcounter{step}[section]\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  for (const char* text : {"(1.1)", "(2.1)", "(2.2)", "2.2;", "3.0."}) {
    SCOPED_TRACE(text);
    EXPECT_NE(r.rtf.find(text), std::string::npos) << r.rtf;
  }
}

TEST(Theorems, BlueprintMarksOfAFormalProofPrintNothing) {
  RunResult r = ConvertBody(
      "\\begin{theorem}\\label{t}\\lean{Mathlib.Foo.bar, Foo.baz}\\leanok\\uses{a,b}"
      "All is well.\\end{theorem}\\begin{proof}\\uses{t}\\mathlibok Clear.\\end{proof}",
      "\\usepackage{amsthm}\\newtheorem{theorem}{Theorem}");
  ASSERT_EQ(r.status, 0) << r.messages;
  const std::string shown = VisibleBody(r.rtf);
  EXPECT_TRUE(InOrder(shown, {"Theorem 1", "All is well.", "Proof", "Clear."})) << shown;
  for (const char* hidden : {"Mathlib", "Foo", "a,b", "leanok"})
    EXPECT_EQ(shown.find(hidden), std::string::npos) << hidden << " in " << shown;
}

}  // namespace
