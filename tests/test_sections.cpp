// Headings with their numbers and bookmarks, captions and floats, the
// abstract, title page, minipage, and \begin/\end.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "body.h"
#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "counters.h"
#include "definitions.h"
#include "driver.h"
#include "harness.h"
#include "lengths.h"
#include "paragraphs.h"
#include "preamble.h"
#include "util.h"

namespace {

class Sections : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    setLength("parindent", 300);
    setLength("smallskipamount", 60);
    setLength("medskipamount", 120);
    setLength("bigskipamount", 240);
    for (const char* c : {"chapter", "section", "subsection", "subsubsection", "paragraph",
                          "subparagraph", "figure", "table"})
      setCounter(c, 0);
    setCounter("secnumdepth", 3);  // the article's
    SetDocumentType(1);
    PushEnvironment(DOCUMENT);
    SetTexMode(MODE_VERTICAL);
  }

  std::string Convert(const std::string& tex) {
    ConvertString(tex);
    return Output();
  }
};

// A caption number's field, counting from `value`.
#define SEQ(name, value) \
  "{\\field{\\*\\fldinst{SEQ " name " \\\\r " value " \\\\* ARABIC}}{\\fldrslt{" value "}}}"

// A chapter or part where there are chapters begins a new section: what
// follows the section's properties and heads.
std::string AfterSectionBreak(const std::string& rtf) {
  EXPECT_EQ(rtf.rfind("\\sect\\sectd\\sbkpage", 0), 0u) << rtf;
  const size_t at = rtf.find("\\qj");
  return at == std::string::npos ? rtf : rtf.substr(at);
}

// `pattern` is literal text in which "<w>" stands for a language word
// (whatever the language file holds, possibly nothing).
void ExpectLike(const std::string& actual, const std::string& pattern) {
  std::string re;
  size_t at = 0;
  for (;;) {
    size_t w = pattern.find("<w>", at);
    std::string literal = pattern.substr(at, w == std::string::npos ? std::string::npos : w - at);
    for (char c : literal) {
      if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) re += '\\';
      re += c;
    }
    if (w == std::string::npos) break;
    re += "[^{}]*?";
    at = w + 3;
  }
  EXPECT_TRUE(std::regex_match(actual, std::regex(re))) << "actual:  " << actual
                                                          << "\npattern: " << pattern;
}

TEST_F(Sections, ArticleSectionHeading) {
  EXPECT_EQ(Convert("\\section{Intro}Text"),
            "\\qj\\li0 \\fi0 \\sa240 \\par\n\\sa0{\\s2\\outlinelevel1 \\plain\\b "
            "\\fs32 1.  {\\*\\bkmkstart _Toc_section_1}{\\*\\bkmkend _Toc_section_1}\\qj\\li0 \\fi0 "
            "Intro\\par\n}\\sa60 \\par \\sa0\\qj\\li0 \\fi0 Text");
}

TEST_F(Sections, NumbersFollowTheCountersInEachClass) {
  struct Step {
    const char* tex;
    const char* number;  // as written, followed by two blanks unless a chapter
  };
  const std::vector<Step> article = {
      {"\\section{A}", "\\fs32 1.  "},        {"\\subsection{B}", "\\fs24 1.1  "},
      {"\\subsection{C}", "\\fs24 1.2  "},    {"\\subsubsection{D}", "\\fs24 1.2.1  "},
      {"\\section{E}", "\\fs32 2.  "},        {"\\subsection{F}", "\\fs24 2.1  "},
  };
  for (const Step& s : article) {
    std::string out = Convert(s.tex);
    EXPECT_NE(out.find(s.number), std::string::npos) << s.tex << " -> " << out;
  }

  ActiveConverter().paragraphs.Renew();
  ActiveConverter().headings.Renew();
  SetDocumentType(2);
  for (const char* c : {"chapter", "section", "subsection"}) setCounter(c, 0);
  const std::vector<Step> report = {
      {"\\chapter{A}", " 1\\par\\par}"},   {"\\section{B}", "\\fs32 1.1  "},
      {"\\subsection{C}", "\\fs24 1.1.1  "}, {"\\chapter{D}", " 2\\par\\par}"},
      {"\\section{E}", "\\fs32 2.1  "},
  };
  for (const Step& s : report) {
    std::string out = Convert(s.tex);
    EXPECT_NE(out.find(s.number), std::string::npos) << s.tex << " -> " << out;
  }
}

// The run-in levels are numbered once secnumdepth reaches them; a part
// zeroes nothing below it.
TEST_F(Sections, DeepLevelsAndParts) {
  setCounter("secnumdepth", 5);
  struct Step {
    int document_type;
    const char* tex;
    const char* number;
  } steps[] = {
      {1, "\\section{A}", "\\fs32 1.  "},
      {1, "\\subsubsection{B}", "\\fs24 1.0.1  "},
      {1, "\\paragraph{C}", "{\\plain\\b 1.0.1.1  "},
      {1, "\\subparagraph{D}", "{\\plain\\b 1.0.1.1.1  "},
      {1, "\\paragraph{E}", "{\\plain\\b 1.0.1.2  "},
      {2, "\\chapter{F}", " 1\\par\\par}"},
      // parts are numbered in capital Roman numerals, as LaTeX numbers them
      {2, "\\part{G}", "I\\par \\s1\\outlinelevel0 {\\*\\bkmkstart _Toc_part_G}{\\*\\bkmkend _Toc_part_G}G"},
      {2, "\\paragraph{H}", "{\\plain\\b 1.0.0.0.1  "},
      {2, "\\subparagraph{I}", "{\\plain\\b 1.0.0.0.1.1  "},
  };
  for (const Step& s : steps) {
    SetDocumentType(s.document_type);
    std::string out = Convert(s.tex);
    EXPECT_NE(out.find(s.number), std::string::npos) << s.tex << " -> " << out;
  }
}

TEST_F(Sections, UnnumberedHeadingsTouchNoCounter) {
  EXPECT_EQ(Convert("\\section*{Preface}"),
            "\\qj\\li0 \\fi0 \\sa240 \\par\n\\sa0{\\s2\\outlinelevel1 \\plain\\b {\\*\\bkmkstart _Toc_section_Preface}"
            "{\\*\\bkmkend _Toc_section_Preface}\\qj\\li0 \\fi0 Preface\\par\n}"
            "\\sa60 \\par \\sa0");
  EXPECT_EQ(getCounter("section"), 0);

  setCounter("secnumdepth", 1);
  Convert("\\section{S}");
  std::string out = Convert("\\subsection{Sub}");
  EXPECT_NE(out.find("{\\s3\\outlinelevel2 \\plain\\b\\fs24 {\\*\\bkmkstart _Toc_subsection_Sub}"
                     "{\\*\\bkmkend _Toc_subsection_Sub}\\qj\\li0 \\fi0 Sub\\par"),
            std::string::npos)
      << out;
  EXPECT_EQ(getCounter("subsection"), 0);
  setCounter("secnumdepth", 2);
  EXPECT_NE(Convert("\\subsection{Again}").find("1.1  "), std::string::npos);

  SetDocumentType(2);
  // the title alone, without the chapter word LaTeX leaves out too
  ExpectLike(AfterSectionBreak(Convert("\\chapter*{Preface}")),
             "\\qj\\li0 \\fi0 {\\plain\\b\\fs40\\kerning28 \\par\\par}"
             "{\\fi0\\s1\\outlinelevel0 \\plain\\b\\fs40\\kerning28 "
             "{\\*\\bkmkstart _Toc_chapter_Preface}{\\*\\bkmkend _Toc_chapter_Preface}Preface\\par\n}");
  EXPECT_EQ(getCounter("chapter"), 0);
}

TEST_F(Sections, LabelledHeadingsWriteBookmarks) {
  // The number of a labelled heading stays visible; only the page bookmark's
  // group is hidden at the chapter, section and subsection levels.
  Flags().section_label = "sec_a";
  std::string out = Convert("\\section{A}");
  EXPECT_NE(out.find("\\fs32 {{\\*\\bkmkstart LBL_sec_a}1.{\\*\\bkmkend LBL_sec_a}}"
                     "{\\v{\\*\\bkmkstart PR_sec_a}{\\*\\bkmkend PR_sec_a}}  "),
            std::string::npos)
      << out;
  EXPECT_TRUE(Flags().section_label.empty());

  Flags().section_label = "deep";
  Convert("\\subsection{B}");  // the label is used and cleared here
  EXPECT_TRUE(Flags().section_label.empty());
  Flags().section_label = "deep";
  out = Convert("\\subsubsection{C}");
  EXPECT_NE(out.find("{{\\*\\bkmkstart LBL_deep}1.1.1{\\*\\bkmkend LBL_deep}}"
                     "{{\\*\\bkmkstart PR_deep}{\\*\\bkmkend PR_deep}}  "),
            std::string::npos)
      << out;

  SetDocumentType(2);
  Flags().section_label = "c";
  ExpectLike(AfterSectionBreak(Convert("\\chapter{Title}")),
             "\\qj\\li0 \\fi0 {\\plain\\b\\fs40\\kerning28 <w> "
             "{{\\*\\bkmkstart LBL_c}1{\\*\\bkmkend LBL_c}}{\\v{\\*\\bkmkstart PR_c}"
             "{\\*\\bkmkend PR_c}}\\par\\par}{\\fi0\\s1\\outlinelevel0 \\plain\\b\\fs40\\kerning28 "
             "{\\*\\bkmkstart _Toc_chapter_1}{\\*\\bkmkend _Toc_chapter_1}Title\\par\n}");
}

TEST_F(Sections, PartsAndRunInHeadings) {
  Flags().section_label = "never";
  ExpectLike(Convert("\\part{P}"),
             "\\qj\\li0 \\fi0 \\page{\\qc\\b\\fs40 <w>I\\par \\s1\\outlinelevel0 {\\*\\bkmkstart _Toc_part_P}"
             "{\\*\\bkmkend _Toc_part_P}P\\par\n}\n\\page");
  EXPECT_EQ(Convert("\\paragraph{Note}Text"),
            "\\qj\\li0 \\fi0 \\sa120 \\par\n\\sa0{\\plain\\b {\\*\\bkmkstart _Toc_paragraph_Note}"
            "{\\*\\bkmkend _Toc_paragraph_Note}\\qj\\li0 \\fi0 Note}  Text");
  EXPECT_EQ(Convert("\n\n\\subparagraph{Detail}More"),
            "\\par\n\\qj\\li0 \\fi0 \\sa120 \\par\n\\sa0{\\plain\\b {\\*\\bkmkstart _Toc_subparagraph_Detail}"
            "{\\*\\bkmkend _Toc_subparagraph_Detail}\\qj\\li0 \\fi0 Detail}  More");
  // the paragraph after the run-in heading's paragraph is not indented
  EXPECT_EQ(Convert("\n\nNext"), "\\par\n\\qj\\li0 \\fi0 Next");
}

TEST_F(Sections, FigureAndTableCaptions) {
  ExpectLike(Convert("\\begin{figure}[htbp]\\caption{A plot}\\label{fig:a}\\end{figure}"),
             "{\\qc\\li0 \\fi0 {\\s20 {\\*\\bkmkstart _Toc_figure_1}{\\*\\bkmkend _Toc_figure_1}<w> "
             "{\\*\\bkmkstart LBL_fig_a}" SEQ("Figure", "1") "{\\*\\bkmkend LBL_fig_a}:  "
             "A plot\\par\n}{\\v{\\*\\bkmkstart PR_fig_a}{\\*\\bkmkend PR_fig_a}}}");
  EXPECT_EQ(Alignment(), 'j');
  EXPECT_EQ(Flags().processing_figure, 0);

  ExpectLike(Convert("\\begin{table}[h]\\caption{T}\\label{t:x}\\end{table}"),
             "{\\qc\\li0 \\fi0 {\\s20 {\\*\\bkmkstart _Toc_table_1}{\\*\\bkmkend _Toc_table_1}<w> "
             "{\\*\\bkmkstart LBL_t_x}" SEQ("Table", "1") "{\\*\\bkmkend LBL_t_x}:  T\\par\n"
             "}{\\v{\\*\\bkmkstart PR_t_x}{\\*\\bkmkend PR_t_x}}}");
  EXPECT_EQ(Flags().processing_table, 0);

  // outside any float a caption counts as a table's, without a bookmark
  ExpectLike(Convert("\\caption{Loose}"),
             "\\qc\\li0 \\fi0 {\\s20 {\\*\\bkmkstart _Toc_table_2}{\\*\\bkmkend _Toc_table_2}<w> "
             SEQ("Table", "2") ":  Loose\\par\n}");

  SetDocumentType(3);
  setCounter("chapter", 3);
  ExpectLike(Convert("\\begin{figure}\\caption{B}\\end{figure}"),
             "{\\qc\\li0 \\fi0 {\\s20 {\\*\\bkmkstart _Toc_figure_3_2}{\\*\\bkmkend _Toc_figure_3_2}<w> "
             "3." SEQ("Figure", "2") ":  B\\par\n}}");
}

// An escaped per cent sign in a float is a character, not a comment that
// would hide the float's end.
TEST_F(Sections, PercentSignsInFloatsStayText) {
  ExpectLike(Convert("\\begin{figure}50\\% done\\caption{a 10\\% b}\\end{figure}after"),
             "{\\qj\\li0 \\fi300 50% done\\par\n\\qc\\li0 \\fi0 {\\s20 {\\*\\bkmkstart _Toc_figure_1}"
             "{\\*\\bkmkend _Toc_figure_1}<w> " SEQ("Figure", "1") ":  a 10% b\\par\n}}"
             "\\qj\\li0 \\fi0 after");
  ExpectLike(Convert("\\begin{table}x\\%\\end{table}"), "{\\par\n\\qj\\li0 \\fi0 x%\\par\n}");
}

TEST_F(Sections, AbstractTitlepageMinipage) {
  SetDocumentType(2);
  ExpectLike(Convert("\\begin{abstract}Text\\end{abstract}"),
             "{\\page \\s26 \\qj\\li0 \\fi300 \\qc{\\b <w>}\\par\n"
             "\\s26 \\qj\\li1024 \\ri1024 \\fi300 Text\\par\n\\sa120 \\par \\sa0}");
  EXPECT_EQ(Convert("After"), "\\qj\\li0 \\fi0 After");

  // no empty paragraphs around the title page; what follows it starts a paragraph
  EXPECT_EQ(Convert("\n\n\\begin{titlepage}T\\end{titlepage}"),
            "\\par\n{\\page \\qj\\li0 \\fi300 T\\par\n\\page }");

  EXPECT_EQ(Convert("\\begin{minipage}[t]{5cm}inside\\end{minipage}"), "{\\qj\\li0 \\fi0 inside}");
}

TEST_F(Sections, BeginEndPrefersUserEnvironments) {
  newEnvironment("boxed", "[", "]", 0);
  EXPECT_EQ(Convert("\\begin{boxed}x\\end{boxed}"), "{\\qj\\li0 \\fi300 [x]}");
  // \end of a table environment lets the text after it start flush left
  const std::string out = Convert("\n\n\\begin{quote}q\\end{quote}t");
  EXPECT_TRUE(InOrder(out, {"\\par\n{", "\\li512 \\fi0 q\\par\n}", "\\li0 \\fi0 t"})) << out;
}

TEST_F(Sections, DocumentEnvironmentPushesAndPopsTheBodyTable) {
  int before = CurrentEnvironmentCount();
  Environment(DOCUMENT | ON);
  EXPECT_EQ(CurrentEnvironmentCount(), before + 1);
  ConvertString("x");
  Environment(DOCUMENT);
  EXPECT_EQ(CurrentEnvironmentCount(), before);
  EXPECT_EQ(GetTexMode(), MODE_VERTICAL);
  EXPECT_EQ(Output(), "\\qj\\li0 \\fi300 x\\par\n");
}

// The whole road: the driver hands each heading its section's label.
TEST(SectionsRun, DriverGivesHeadingsTheirLabels) {
  RunResult r = ConvertBody(
      "\\section{First}\nText \\label{s:one}.\n\\section{Second \\label{s:two}}\n"
      "\\label{other}More.\n\\section{Third}\nEnd.");
  ASSERT_EQ(r.status, 0) << r.messages;
  size_t first = r.rtf.find("{\\*\\bkmkstart LBL_s_one}");
  size_t second = r.rtf.find("{\\*\\bkmkstart LBL_s_two}");
  ASSERT_NE(first, std::string::npos) << r.rtf;
  ASSERT_NE(second, std::string::npos) << r.rtf;
  EXPECT_LT(first, r.rtf.find("First"));
  EXPECT_LT(second, r.rtf.find("Second"));
  EXPECT_EQ(r.rtf.find("LBL_other"), std::string::npos);  // the head's own label wins
  size_t third = r.rtf.find("Third");
  EXPECT_EQ(r.rtf.find("LBL_", r.rtf.rfind("\\sa240", third)), r.rtf.npos);
  EXPECT_TRUE(BracesBalanced(r.rtf));
}

TEST(SectionsRun, StartSectionRedefinitionsAreTheirHeadings) {
  // a document that restyles its headings through the kernel
  RunResult r = ConvertBody(
      "\\section{Get it}\nText.\n\\subsection*{Use it}\nMore.\n\\mysec{Own}\n\\direct{Inline}",
      "\\makeatletter\n"
      "\\def\\section{\\@startsection {section}{1}{\\z@}{2.5ex plus .6ex minus\n"
      "    .2ex}{1.0ex plus .15ex}{\\Large\\bf}}\n"
      "\\renewcommand\\subsection{\\@startsection{subsection}{2}{0pt}{1ex}{1ex}{\\bf}}\n"
      // a name of its own, and a title inside the definition
      "\\def\\mysec{\\@startsection{subsection}{2}{0pt}{1ex}{1ex}{\\bf}}\n"
      "\\newcommand\\direct[1]{\\@startsection{section}{1}{0pt}{1ex}{1ex}{\\bf}{#1}}\n"
      "\\makeatother\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  const std::string shown = VisibleBody(r.rtf);
  EXPECT_TRUE(InOrder(shown, {"1. Get it", "Text.", "Use it", "More.", "1.1 Own", "2. Inline"}))
      << shown;
  for (const char* leaked : {"plus", "2.5ex", "section1", "z@"})
    EXPECT_EQ(shown.find(leaked), std::string::npos) << leaked << " in " << shown;
  EXPECT_NE(r.rtf.find("\\s2\\outlinelevel1"), std::string::npos);
  EXPECT_NE(r.rtf.find("\\s3\\outlinelevel2"), std::string::npos);
}

}  // namespace

// LaTeX's depths: chapter 0, section 1, subsection 2, subsubsection 3. The
// classes with chapters stop numbering after subsections, articles after
// subsubsections, and \setcounter{secnumdepth} moves the limit.
TEST(SectionDepth, SecnumdepthCountsAsLatexDoes) {
  struct Case {
    const char* preamble;
    const char* heading;
    bool numbered;
  } cases[] = {
      {"\\documentclass{report}", "\\subsection{X}", true},
      {"\\documentclass{report}", "\\subsubsection{X}", false},
      {"\\documentclass{book}", "\\subsubsection{X}", false},
      {"\\documentclass{article}", "\\subsubsection{X}", true},
      {"\\documentclass{article}\\setcounter{secnumdepth}{1}", "\\subsection{X}", false},
      {"\\documentclass{article}\\setcounter{secnumdepth}{1}", "\\section{X}", true},
      {"\\documentclass{report}\\setcounter{secnumdepth}{0}", "\\section{X}", false},
  };
  for (const Case& c : cases) {
    const std::string body = std::string("\\chapter{C}\\section{S}\\subsection{U}") + c.heading;
    RunResult r = ConvertTex(std::string(c.preamble) + "\\begin{document}" + body + "\\end{document}");
    ASSERT_EQ(r.status, 0) << r.messages;
    const size_t at = r.rtf.rfind(" X\\par");
    ASSERT_NE(at, std::string::npos) << c.preamble << c.heading;
    const size_t start = r.rtf.rfind("\\sa0{", at);  // the heading's group
    const std::string heading = r.rtf.substr(start, at - start);
    // a number is followed by two blanks, then the title's bookmark
    EXPECT_EQ(std::regex_search(heading, std::regex(R"(\d\.?  \{\\\*\\bkmkstart)")), c.numbered)
        << c.preamble << c.heading << ": " << heading;
  }
}
