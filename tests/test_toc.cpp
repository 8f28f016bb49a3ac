// The contents and the lists of figures and tables: entries read from the
// files LaTeX wrote, written as the stored result of TOC fields.
#include <gtest/gtest.h>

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

TEST(TableOfContents, WithoutFilesTheFieldIsEmptyWithAWarning) {
  RunResult r = ConvertTex(kReport);
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.messages.find("No .toc or .aux file"), std::string::npos) << r.messages;
  EXPECT_NE(r.rtf.find("TOC \\\\o \"1-3\" \\\\h}}{\\fldrslt{}}}"), std::string::npos);
}

}  // namespace
