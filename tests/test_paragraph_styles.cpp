// The paragraph style each kind of paragraph is written in, read as a word
// processor reads it: the style in force where the paragraph ends.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace {

// (style number, text) of every paragraph of `rtf` that shows text, in the
// order their ends come. A group keeps the style it was opened in; \pard
// returns to Normal; a footnote's paragraphs are its own, listed where
// they end.
std::vector<std::pair<int, std::string>> StyledParagraphs(const std::string& rtf) {
  std::vector<std::pair<int, std::string>> found;
  struct Level {
    int style;
    bool skip;      // a destination that shows nothing
    bool own_text;  // a footnote: its text is not the paragraph's around it
  };
  std::vector<Level> levels{{0, false, false}};
  std::vector<std::string> texts{""};
  // the paragraph ending in `style`, its blanks run together
  const auto record = [&](int style) {
    std::string text;
    for (char t : texts.back())
      if (t != ' ' || (!text.empty() && text.back() != ' ')) text += t;
    if (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty()) found.emplace_back(style, text);
    texts.back().clear();
  };
  // the body follows the page setup
  const size_t setup = rtf.find("\\paperw");
  const std::string body = rtf.substr(setup == std::string::npos ? 0 : setup);
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '{') {
      const bool star = body.compare(i + 1, 2, "\\*") == 0;
      const bool note = body.compare(i + 1, 11, "\\*\\footnote") == 0;
      levels.push_back({levels.back().style, levels.back().skip || (star && !note), note});
      if (note) texts.emplace_back();
    } else if (c == '}') {
      if (levels.size() < 2) continue;
      if (levels.back().own_text) {
        record(levels.back().style);  // a note's last paragraph ends with it
        texts.pop_back();
      }
      levels.pop_back();
    } else if (c == '\\' && i + 1 < body.size() && isalpha(static_cast<unsigned char>(body[i + 1]))) {
      size_t end = i + 1;
      while (end < body.size() && isalpha(static_cast<unsigned char>(body[end]))) ++end;
      const std::string word = body.substr(i + 1, end - i - 1);
      size_t digits = end;
      if (digits < body.size() && body[digits] == '-') ++digits;
      while (digits < body.size() && isdigit(static_cast<unsigned char>(body[digits]))) ++digits;
      const std::string number = body.substr(end, digits - end);
      i = digits < body.size() && body[digits] == ' ' ? digits : digits - 1;
      if (levels.back().skip) continue;
      if (word == "s") levels.back().style = std::stoi(number);
      if (word == "pard") levels.back().style = 0;
      if (word == "tab") texts.back() += ' ';
      if (word == "par") record(levels.back().style);
    } else if (c == '\\') {
      ++i;  // an escaped symbol: \~ \{ \} \\ ...; \* marks a destination
      if (!levels.back().skip && i < body.size() && body[i] != '\'' && body[i] != '*')
        texts.back() += body[i];
    } else if (c != '\n' && !levels.back().skip) {
      texts.back() += c;
    }
  }
  return found;
}

// (style, start of the text) of the paragraphs that show text.
using Expected = std::vector<std::pair<int, const char*>>;

void ExpectStyles(const std::string& rtf, const Expected& expected) {
  const auto paragraphs = StyledParagraphs(rtf);
  std::string listed;
  for (const auto& [style, text] : paragraphs) listed += std::to_string(style) + " " + text + "\n";
  ASSERT_EQ(paragraphs.size(), expected.size()) << listed;
  for (size_t n = 0; n < expected.size(); ++n) {
    EXPECT_EQ(paragraphs[n].first, expected[n].first) << listed;
    EXPECT_EQ(paragraphs[n].second.rfind(expected[n].second, 0), 0u) << listed;
  }
}

// The style numbers the style sheet gives.
constexpr int kNormal = 0, kSection = 2, kFootnote = 21, kQuote = 22, kQuotation = 23,
              kVerbatim = 24, kTitle = 25, kAbstract = 26, kBibliography = 27;

TEST(ParagraphStyles, EnvironmentsPutTheirParagraphsInTheirStyle) {
  struct Case {
    const char* body;
    Expected expected;
  } cases[] = {
      {"\\begin{quote}Q\n\nR\\end{quote}T", {{kQuote, "Q"}, {kQuote, "R"}, {kNormal, "T"}}},
      {"\\begin{quotation}Q\\end{quotation}\n\nT", {{kQuotation, "Q"}, {kNormal, "T"}}},
      {"\\begin{verse}Line one\\\\\nline two\n\nStanza\\end{verse}T",
       {{kQuote, "Line one"}, {kQuote, "line two"}, {kQuote, "Stanza"}, {kNormal, "T"}}},
      // the inner environment's end returns to the outer one's style
      {"\\begin{quotation}A\\begin{quote}B\\end{quote}C\\end{quotation}",
       {{kQuotation, "A"}, {kQuote, "B"}, {kQuotation, "C"}}},
      // a list in a quotation is quoted; a heading keeps its own style
      {"\\begin{quote}\\begin{itemize}\\item I\\end{itemize}\\section{H}X\\end{quote}",
       {{kQuote, "I"}, {kSection, "1. H"}, {kQuote, "X"}}},
      {"\\begin{verbatim}\nv 1\nv 2\n\\end{verbatim}\nT",
       {{kVerbatim, "v 1"}, {kVerbatim, "v 2"}, {kNormal, "T"}}},
      {"\\begin{lstlisting}[caption={C}]\ncode\n\\end{lstlisting}\nT",
       {{kNormal, "Listing 1: C"}, {kVerbatim, "code"}, {kNormal, "T"}}},
      {"A\\footnote{F\n\nG} B\n\nT",
       {{kFootnote, "F"}, {kFootnote, "G"}, {kNormal, "A"}, {kNormal, "T"}}},
      {"\\begin{abstract}Sum\n\nUp\\end{abstract}T",
       {{kAbstract, "Abstract"}, {kAbstract, "Sum"}, {kAbstract, "Up"}, {kNormal, "T"}}},
      {"\\begin{thebibliography}{9}\\bibitem{a} Ann\n\\bibitem{b} Bob\n\\end{thebibliography}T",
       {{kNormal, "References"}, {kBibliography, "[] Ann"}, {kBibliography, "[] Bob"},
        {kNormal, "T"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    RunResult result = ConvertBody(c.body, "\\usepackage{listings}\n");
    ASSERT_EQ(result.status, 0) << result.messages;
    ExpectStyles(result.rtf, c.expected);
  }
}

TEST(ParagraphStyles, TitleBlockIsInTheTitleStyle) {
  RunResult result = ConvertBody("\\maketitle\nText", "\\title{T}\\author{A}\\date{D}\n");
  ExpectStyles(result.rtf, {{kTitle, "T"}, {kTitle, "A"}, {kTitle, "D"}, {kNormal, "Text"}});
}

// biblatex's list is no environment: what follows it must not stay in its style.
TEST(ParagraphStyles, TextAfterPrintbibliographyIsNormal) {
  const char bbl[] =
      "\\refsection{0}\n  \\datalist[entry]{none/global//global/global}\n"
      "    \\entry{k}{book}{}\n      \\field{title}{Book}\n      \\field{year}{1984}\n"
      "    \\endentry\n  \\enddatalist\n\\endrefsection\n";
  RunResult result = ConvertTex(
      "\\documentclass{article}\\usepackage{biblatex}\\begin{document}\\printbibliography\n"
      "\nAfter\n\\end{document}\n",
      {}, {{"doc.bbl", bbl}});
  ASSERT_EQ(result.status, 0) << result.messages;
  ExpectStyles(result.rtf, {{kNormal, "References"}, {kBibliography, "[1]"}, {kNormal, "After"}});
}

}  // namespace
