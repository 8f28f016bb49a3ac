// Headings met where the reader stands: in the text, in a macro's body, in
// an environment's begin code, in an included file; and the label each one
// finds by reading ahead.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"

namespace {

// The LBL_ bookmarks of a document in order: only a heading's number, a
// caption's or an equation's carries one, \label itself writes PR_.
std::vector<std::string> NumberBookmarks(const std::string& rtf) {
  std::vector<std::string> names;
  static const std::regex kStart(R"(\\bkmkstart LBL_(\w+)\})");
  for (auto it = std::sregex_iterator(rtf.begin(), rtf.end(), kStart); it != std::sregex_iterator();
       ++it)
    names.push_back((*it)[1]);
  return names;
}

TEST(HeadingLabels, TheFirstLabelAheadOutsideEnvironmentsAndCode) {
  struct Case {
    const char* body;
    std::vector<std::string> bookmarks;
  } cases[] = {
      {"\\section{A} x \\label{s:a} y \\label{second}", {"s_a"}},  // the first one, made safe
      {"\\section{A}\\begin{thm}\\label{t}x\\end{thm} y \\label{s}", {"s"}},
      {"\\section{A}\\begin{itemize}\\item\\label{i}z\\end{itemize}", {}},
      // the next heading ends the search: the label is that heading's
      {"\\section{A} a \\section{B} b \\label{b}", {"b"}},
      {"\\section{A} a \\paragraph{P} b \\label{p}", {}},  // a run-in heading has no number
      {"\\section{A}\\begin{verbatim}\n\\label{v}\n\\end{verbatim}\n", {}},
      {"\\section{A}\\begin{comment}\n\\label{c}\n\\end{comment}\n", {}},
      {"\\section{A}\\begin{equation}x\\label{e}\\end{equation}", {"e"}},  // the equation's
      {"\\section{A} % \\label{c}\nx", {}},
      {"\\section{A}\\verb|\\label{v}| x", {}},
      {"\\section{A}\\url{\\label{u}} x", {}},
      // code and comments quote headings, which end nothing
      {"\\section{A}\\verb*+\\section{no}+ % \\section{no}\n\\url{a%b} \\label{yes}", {"yes"}},
      {"\\section{A}\\begin{verbatim}\n\\section{V}\n\\end{verbatim}\n\\label{yes}", {"yes"}},
      {"\\section{A}a \\\\section{not a heading} \\label{yes}", {"yes"}},
      // a short title does not hide the label
      {"\\subsection[Short]{Long}\n\\label{long}", {"long"}},
      {"\\section\n{On the next line}\\label{next}", {"next"}},
      {"\\section*{Unnumbered}\\label{u}", {}},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertBody(c.body);
    ASSERT_EQ(r.status, 0) << c.body << "\n" << r.messages;
    EXPECT_EQ(NumberBookmarks(r.rtf), c.bookmarks) << c.body;
    EXPECT_TRUE(BracesBalanced(r.rtf)) << c.body;
  }
}

// A heading inside a definition is converted where the definition is used:
// the definition's text is no longer cut at the heading.
TEST(HeadingLabels, HeadingsInMacrosAndEnvironmentsConvert) {
  struct Case {
    const char* preamble;
    const char* body;
    const char* visible;  // the heading and the text after it
    std::vector<std::string> bookmarks;
  } cases[] = {
      {"", "\\newcommand{\\sec}[1]{\\section{#1}}\\sec{Intro} text", "1. Intro\ntext", {}},
      {"\\newcommand{\\sec}[1]{\\section{#1}}", "\\sec{Intro}\\label{i} text", "1. Intro\ntext",
       {"i"}},
      {"", "\\newenvironment{chap}{\\section{Chapter}}{}\\begin{chap}Body\\end{chap} after",
       "1. Chapter\nBody after", {}},
      {"\\newenvironment{chap}[1]{\\section{#1}\\label{c}}{\\par}",
       "\\begin{chap}{Title}Body\\end{chap}", "1. Title\nBody", {"c"}},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertBody(c.body, c.preamble);
    ASSERT_EQ(r.status, 0) << c.body << "\n" << r.messages;
    EXPECT_NE(VisibleBody(r.rtf).find(c.visible), std::string::npos)
        << c.body << "\n" << VisibleBody(r.rtf);
    EXPECT_EQ(NumberBookmarks(r.rtf), c.bookmarks) << c.body;
    EXPECT_TRUE(BracesBalanced(r.rtf)) << c.body;
  }
}

// An included file is read where it stands, its headings with their labels;
// the search for a label does not run on into a file or out of one.
TEST(HeadingLabels, IncludedFilesAndTheirHeadings) {
  RunResult r = ConvertTex(
      "\\documentclass{report}\\begin{document}Main \\input{chap1} back \\include{part.tex}"
      "\\section{Before}\\input{inner} \\label{late}\\end{document}\n",
      {},
      {{"chap1.tex", "one \\chapter{In File}\\label{c:1} two\n"},
       {"part.tex", "three \\section{Last}"},
       {"inner.tex", "\\label{inner}"}});
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(NumberBookmarks(r.rtf), std::vector<std::string>{"c_1"});
  const std::string text = VisibleBody(r.rtf);
  size_t at = 0;
  for (const char* piece : {"Main", "one", "In File", "two", "back", "three", "Last", "Before"}) {
    at = text.find(piece, at);
    ASSERT_NE(at, std::string::npos) << piece << " in\n" << text;
  }
}

TEST(HeadingLabels, LanguageFilesMissingAndEmptyNames) {
  RunResult r = ConvertBody("a\\input{missing}b\\include{}c");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(VisibleBody(r.rtf).find("abc"), std::string::npos) << VisibleBody(r.rtf);
  EXPECT_NE(r.messages.find("Cannot open <missing.tex>"), std::string::npos) << r.messages;
  EXPECT_NE(r.messages.find("Empty or invalid filename in \\include{}"), std::string::npos);
}

// The whole road: a generated document with sections in included files
// comes out with every section and every paragraph in order.
TEST(HeadingLabels, LargeGeneratedDocumentKeepsEverySection) {
  std::string tex = "\\documentclass{article}\n\\begin{document}\n";
  std::map<std::string, std::string> files;
  const int kSections = 60;
  for (int s = 0; s < kSections; ++s) {
    std::string part = "\\section{Heading" + std::to_string(s) + "}\\label{l" + std::to_string(s) + "}\n";
    for (int p = 0; p < 10; ++p)
      part += "Para" + std::to_string(s) + "x" + std::to_string(p) +
              " some words to make the body longer than the buffer.\n\n";
    if (s % 10 == 5) {
      std::string name = "inc" + std::to_string(s);
      files[name + ".tex"] = part;
      tex += "\\input{" + name + "}\n";
    } else {
      tex += part;
    }
  }
  tex += "\\end{document}\n";
  RunResult r = ConvertTex(tex, {}, files);
  ASSERT_EQ(r.status, 0) << r.messages;
  size_t at = 0;
  for (int s = 0; s < kSections; ++s) {
    std::string heading = "LBL_l" + std::to_string(s) + "}";
    at = r.rtf.find(heading, at);
    ASSERT_NE(at, std::string::npos) << heading;
    for (int p = 0; p < 10; ++p) {
      std::string para = "Para" + std::to_string(s) + "x" + std::to_string(p) + " ";
      at = r.rtf.find(para, at);
      ASSERT_NE(at, std::string::npos) << para;
    }
  }
  EXPECT_TRUE(BracesBalanced(r.rtf));
}

}  // namespace
