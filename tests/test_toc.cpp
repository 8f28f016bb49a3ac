// The contents and the lists of figures and tables: entries read from the
// files LaTeX wrote, written as the stored result of TOC fields.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "toc.h"

namespace {

TEST(ContentsLines, ReadsTheEntriesLatexWrote) {
  struct Case {
    const char* text;
    const char* list;
    std::vector<ContentsEntry> entries;
  } cases[] = {
      // a .toc file, with hyperref's fourth argument
      {"\\contentsline {chapter}{\\numberline {1}Rope}{3}{chapter.1}%\n"
       "\\contentsline {section}{\\numberline {1.1}Hemp \\& manila}{4}{section.1.1}%\n"
       "\\contentsline {chapter}{Preface}{ii}{}%\n",
       "toc",
       {{"chapter", "1", "Rope", "3"},
        {"section", "1.1", "Hemp \\& manila", "4"},
        {"chapter", "", "Preface", "ii"}}},
      // an .aux file: only the lines written for the list asked for
      {"\\relax\n"
       "\\@writefile{toc}{\\contentsline {section}{\\numberline {1}Intro}{1}{}\\protected@file@percent }\n"
       "\\@writefile{lof}{\\contentsline {figure}{\\numberline {1}{\\ignorespaces A "
       "{\\em bee}}}{2}{}\\protected@file@percent }\n"
       "\\@writefile{lot}{\\addvspace {10\\p@ }}\n",
       "lof",
       {{"figure", "1", "A {\\em bee}", "2"}}},
      // a title with \protect'ed commands; an entry cut short is dropped
      {"\\contentsline {section}{\\numberline {2}The \\protect \\LaTeX {} way}{5}\n"
       "\\contentsline {section}{\\numberline {3}Cut",
       "toc",
       {{"section", "2", "The \\LaTeX {} way", "5"}}},
  };
  for (const Case& c : cases) {
    std::vector<ContentsEntry> got = ParseContentsLines(c.text, c.list);
    ASSERT_EQ(got.size(), c.entries.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.entries[i].kind) << c.text;
      EXPECT_EQ(got[i].number, c.entries[i].number) << c.text;
      EXPECT_EQ(got[i].title, c.entries[i].title) << c.text;
      EXPECT_EQ(got[i].page, c.entries[i].page) << c.text;
    }
  }
}

const char* const kReport =
    "\\documentclass{report}\n\\begin{document}\n\\tableofcontents\n\\listoffigures\n"
    "\\chapter{Rope}\\section{Hemp}\\subsection{Fibres}\\end{document}\n";
const char* const kAux =
    "\\@writefile{toc}{\\contentsline {chapter}{\\numberline {1}Rope}{3}{}}\n"
    "\\@writefile{toc}{\\contentsline {section}{\\numberline {1.1}Hemp}{4}{}}\n"
    "\\@writefile{toc}{\\contentsline {subsection}{\\numberline {1.1.1}Fibres}{4}{}}\n"
    "\\@writefile{toc}{\\contentsline {subsubsection}{\\numberline {1.1.1.1}Lay}{4}{}}\n"
    "\\@writefile{lof}{\\contentsline {figure}{\\numberline {1.1}{\\ignorespaces Knot}}{5}{}}\n";

TEST(TableOfContents, FieldResultHoldsTheEntriesToTocdepth) {
  RunResult r = ConvertTex(kReport, {}, {{"doc.aux", kAux}});
  ASSERT_EQ(r.status, 0) << r.messages;
  const std::string& body = r.rtf;
  // report's tocdepth leaves subsubsections out
  EXPECT_NE(body.find("{\\field{\\*\\fldinst{TOC \\\\o \"1-3\" \\\\h}}{\\fldrslt{"),
            std::string::npos) << body;
  const std::string text = VisibleBody(body);
  EXPECT_NE(text.find("Contents\n1 Rope\t3\n1.1 Hemp\t4\n1.1.1 Fibres\t4\nList of Figures\n1.1 Knot\t5"),
            std::string::npos) << text;
  EXPECT_EQ(text.find("Lay\t"), std::string::npos) << text;
  EXPECT_NE(body.find("TOC \\\\h \\\\c \"Figure\""), std::string::npos);
  EXPECT_TRUE(BracesBalanced(r.rtf));
}

TEST(TableOfContents, OwnFileAndTocdepthWin) {
  const std::string tex =
      "\\documentclass{article}\n\\setcounter{tocdepth}{1}\n\\begin{document}\n"
      "\\tableofcontents\n\\section{A}\\end{document}\n";
  RunResult r = ConvertTex(tex, {},
                           {{"doc.aux", "\\@writefile{toc}{\\contentsline {section}{Old}{9}{}}\n"},
                            {"doc.toc",
                             "\\contentsline {section}{\\numberline {1}A}{1}{}%\n"
                             "\\contentsline {subsection}{\\numberline {1.1}B}{1}{}%\n"}});
  ASSERT_EQ(r.status, 0) << r.messages;
  const std::string text = VisibleBody(r.rtf);
  EXPECT_NE(text.find("1 A\t1"), std::string::npos) << text;
  EXPECT_EQ(text.find("Old"), std::string::npos) << text;
  EXPECT_EQ(text.find("B\t"), std::string::npos) << text;
  EXPECT_NE(r.rtf.find("TOC \\\\o \"1-2\""), std::string::npos);
}

// Without LaTeX's files the contents lists the headings still to come, with
// the numbers LaTeX gives them and no pages. One warning says so.
TEST(TableOfContents, WithoutFilesTheHeadingsMakeTheContents) {
  const std::string tex =
      "\\documentclass{report}\n\\begin{document}\n\\tableofcontents\n\\listoffigures\n"
      "\\chapter*{Preface}\\addcontentsline{toc}{chapter}{Preface}\n"
      "\\chapter[Rope]{Rope and its uses}\\section{Hemp}\\subsection{Fibres}\\subsubsection{Lay}\n"
      "% \\section{Commented}\n\\begin{verbatim}\n\\section{Verbatim}\n\\end{verbatim}\n"
      "\\input{more}\n\\appendix\n\\chapter{Tables}\\section{Knots}\n\\end{document}\n"
      "\\chapter{After the end}\n";
  RunResult r = ConvertTex(tex, {}, {{"more.tex", "\\chapter{Knots}\\section*{Aside}\n"}});
  ASSERT_EQ(r.status, 0) << r.messages;
  const std::string text = VisibleBody(r.rtf);
  EXPECT_NE(text.find("Contents\nPreface\n1 Rope\n1.1 Hemp\n1.1.1 Fibres\n2 Knots\nA Tables\n"
                      "A.1 Knots\nList of Figures\n"),
            std::string::npos)
      << text;
  const std::string warning = "No .toc file or .aux entries";
  const size_t first = r.messages.find(warning);
  ASSERT_NE(first, std::string::npos) << r.messages;
  EXPECT_EQ(r.messages.find(warning, first + 1), std::string::npos) << r.messages;
}

// The lists of figures and tables without their files are the captions
// still to come, numbered per chapter as LaTeX numbers them, short
// captions in the list; a caption outside a figure counts as a table's, as
// the conversion counts it. The .aux file's contents lines do not hold
// them. Each entry links to the bookmark its caption carries.
TEST(TableOfContents, WithoutFilesTheCaptionsMakeTheLists) {
  const std::string tex =
      "\\documentclass{report}\n\\begin{document}\n\\listoffigures\n\\listoftables\n"
      "\\chapter{Rope}\\begin{figure}\\caption[Knot]{A knot, tied}\\end{figure}\n"
      "\\begin{table}\\caption{Sizes}\\end{table}\n"
      "\\begin{figure*}\\caption*{Unlisted}\\caption{Bight}\\end{figure*}\n"
      "\\chapter*{Aside}\\begin{figure}\\caption{Loop}\\end{figure}\n"
      "\\chapter{Knots}\\begin{center}\\caption{Strengths}\\end{center}\n"
      "\\begin{verbatim}\n\\caption{Verbatim}\n\\end{verbatim}\n"
      "\\appendix\\chapter{More}\\begin{figure}\\caption{Hitch}\\end{figure}\n"
      "\\end{document}\n";
  RunResult r = ConvertTex(
      tex, {}, {{"doc.aux", "\\@writefile{toc}{\\contentsline {chapter}{\\numberline {1}Rope}{3}{}}\n"}});
  ASSERT_EQ(r.status, 0) << r.messages;
  const std::string text = VisibleBody(r.rtf);
  EXPECT_NE(text.find("List of Figures\n1.1 Knot\n1.2 Bight\n1.3 Loop\nA.1 Hitch\n"
                      "List of Tables\n1.1 Sizes\n2.1 Strengths\n"),
            std::string::npos)
      << text;
  EXPECT_NE(r.messages.find("No .lof file or .aux entries"), std::string::npos) << r.messages;
  const std::string body = AfterHeader(r.rtf);
  const std::string link = "HYPERLINK \\\\l \"";
  int links = 0;
  for (size_t at = body.find(link); at != std::string::npos; at = body.find(link, at + 1), ++links) {
    const std::string target =
        body.substr(at + link.size(), body.find('"', at + link.size()) - at - link.size());
    EXPECT_NE(body.find("{\\*\\bkmkstart " + target + "}"), std::string::npos) << target;
  }
  EXPECT_EQ(links, 6) << body;
}

// Each entry is a link to a bookmark its heading or caption carries, also
// when the file lists an entry the document makes no heading for.
TEST(TableOfContents, EntriesLinkToTheirHeadings) {
  const std::string tex =
      "\\documentclass{report}\n\\begin{document}\n\\tableofcontents\n\\listoffigures\n"
      "\\chapter{Rope}\\section{Hemp}\\begin{figure}\\caption{Knot}\\end{figure}\n"
      "\\chapter*{Notes}\\addcontentsline{toc}{chapter}{Notes}\\section*{Aside}\n"
      "\\chapter{Rope}\n\\end{document}\n";
  const std::string aux =
      "\\@writefile{toc}{\\contentsline {chapter}{\\numberline {1}Rope}{3}{}}\n"
      "\\@writefile{toc}{\\contentsline {section}{\\numberline {1.1}Hemp}{4}{}}\n"
      "\\@writefile{lof}{\\contentsline {figure}{\\numberline {1.1}{\\ignorespaces Knot}}{5}{}}\n"
      "\\@writefile{toc}{\\contentsline {chapter}{Extra from a package}{6}{}}\n"
      "\\@writefile{toc}{\\contentsline {chapter}{Notes}{7}{}}\n"
      "\\@writefile{toc}{\\contentsline {chapter}{\\numberline {2}Rope}{8}{}}\n";
  RunResult r = ConvertTex(tex, {}, {{"doc.aux", aux}});
  ASSERT_EQ(r.status, 0) << r.messages;
  const std::string body = AfterHeader(r.rtf);
  std::vector<std::string> targets;
  const std::string link = "HYPERLINK \\\\l \"";
  for (size_t at = body.find(link); at != std::string::npos; at = body.find(link, at + 1))
    targets.push_back(body.substr(at + link.size(), body.find('"', at + link.size()) -
                                                        at - link.size()));
  ASSERT_EQ(targets.size(), 6u) << body;
  for (const std::string& target : targets) {
    const bool made = body.find("{\\*\\bkmkstart " + target + "}") != std::string::npos;
    // the package's entry has no heading here; every other one has
    EXPECT_EQ(made, target.find("Extra") == std::string::npos) << target << "\n" << body;
  }
  // the link holds the whole line
  EXPECT_NE(VisibleBody(r.rtf).find("1 Rope\t3\n1.1 Hemp\t4\nExtra from a package\t6"),
            std::string::npos) << VisibleBody(r.rtf);
}

TEST(ContentsBookmarks, NamesComeFromNumbersOrTitles) {
  std::map<std::string, int> seen;
  struct Case {
    const char* kind;
    const char* number;
    const char* title;
    const char* name;
  } cases[] = {
      {"section", "2.1", "Hemp", "_Toc_section_2_1"},
      {"chapter", "", "Pr\\'eface \\& \\emph{more}", "_Toc_chapter_Preface_more"},
      {"part", "II", "Basics", "_Toc_part_Basics"},  // the files number parts in roman
      {"chapter", "", "Notes", "_Toc_chapter_Notes"},
      {"chapter", "", "Notes", "_Toc_chapter_Notes_2"},
      {"figure", "A.1", "x", "_Toc_figure_A_1"},
      {"chapter", "", "A title far longer than any bookmark name may be",
       "_Toc_chapter_A_title_far_longer_than"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ContentsBookmark(c.kind, c.number, c.title, seen), c.name) << c.title;
}

}  // namespace
