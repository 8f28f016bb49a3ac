// The paragraph style each kind of paragraph is written in, read as a word
// processor reads it: the style in force where the paragraph ends; and the
// space \parskip puts between paragraphs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace {

// The RTF from the page setup on: the document's body.
std::string BodyOf(const std::string& rtf) {
  const size_t setup = rtf.find("\\paperw");
  return rtf.substr(setup == std::string::npos ? 0 : setup);
}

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
  const std::string body = BodyOf(rtf);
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
  // the text after it starts a justified paragraph of its own
  EXPECT_NE(result.rtf.find("\\qj\\li0 \\fi300 Text"), std::string::npos) << result.rtf;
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

// The paragraph starts of a document with the class line and preamble.
RunResult Spaced(const std::string& class_line, const std::string& preamble,
                 const std::string& body) {
  return ConvertTex(class_line + "\n" + preamble + "\n\\begin{document}\n" + body +
                    "\n\\end{document}\n");
}

TEST(ParagraphSpacing, ParskipAndParindentFromTheDocument) {
  struct Case {
    const char* class_line;
    const char* preamble;
    const char* second_start;  // how the second of two paragraphs starts
    const char* message = "";  // all the converter has to say
  } cases[] = {
      {"\\documentclass{article}", "", "\\qj\\li0 \\fi300 B"},
      {"\\documentclass{article}", "\\setlength{\\parskip}{6pt plus 2pt}", "\\fi300 \\sb120 B"},
      {"\\documentclass{article}", "\\parskip=1ex plus 0.5ex", "\\fi300 \\sb100 B"},
      {"\\documentclass{article}", "\\setlength{\\parskip}{\\baselineskip}", "\\fi300 \\sb240 B"},
      {"\\documentclass{article}", "\\setlength{\\parindent}{2em}", "\\qj\\li0 \\fi400 B"},
      // half a line at each type size
      {"\\documentclass{article}", "\\usepackage{parskip}", "\\fi0 \\sb120 B"},
      {"\\documentclass[11pt]{article}", "\\usepackage{parskip}", "\\fi0 \\sb140 B"},
      {"\\documentclass{article}", "\\usepackage[skip=10pt,indent=5pt]{parskip}", "\\fi100 \\sb200 B"},
      // KOMA-Script's classes are set in 11pt unless told otherwise
      {"\\documentclass[parskip=half]{scrartcl}", "", "\\fi0 \\sb140 B"},
      {"\\documentclass[fontsize=10pt,parskip=half]{scrartcl}", "", "\\fi0 \\sb120 B"},
      {"\\documentclass[12pt,parskip=full-]{scrreprt}", "", "\\fi0 \\sb290 B"},
      {"\\documentclass[12pt,halfparskip]{scrartcl}", "", "\\fi0 \\sb145 B"},
      {"\\documentclass[parskip=half]{scrartcl}", "\\KOMAoptions{parskip=false}", "\\qj\\li0 \\fi340 B"},
      {"\\documentclass{scrartcl}", "\\KOMAoption{parskip}{half}", "\\fi0 \\sb140 B"},
      // the standard classes have no such option
      {"\\documentclass[parskip=half]{article}", "", "\\qj\\li0 \\fi300 B",
       "Warning line=1 Unknown style option parskip=half ignored\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.class_line) + c.preamble);
    RunResult result = Spaced(c.class_line, c.preamble, "A\n\nB");
    ASSERT_EQ(result.status, 0) << result.messages;
    const std::string body = BodyOf(result.rtf);
    EXPECT_NE(body.find(c.second_start), std::string::npos) << body;
    // no space is written where the class's own 0pt stands
    if (std::string(c.second_start).find("\\sb") == std::string::npos) {
      EXPECT_EQ(body.find("\\sb"), std::string::npos) << body;
    }
    EXPECT_EQ(result.messages, c.message);
  }
}

TEST(ParagraphSpacing, SpaceEndsWhereParskipDoes) {
  RunResult result = Spaced("\\documentclass{article}", "\\usepackage{parskip}",
                            "A\\footnote{F\n\nG}\n\n\\begin{minipage}{3cm}M\n\nN\\end{minipage}\n\n"
                            "\\setlength{\\parskip}{0pt}C\n\nD");
  ASSERT_EQ(result.status, 0) << result.messages;
  const std::string body = BodyOf(result.rtf);
  // a note's and a minipage's paragraphs stand close, and a paragraph after
  // \parskip returns to 0 says so, as the space before would carry over
  EXPECT_TRUE(InOrder(body, {"\\fi0 \\sb120 A", "\\fi0 \\sb0 G", "\\sb0 N", "\\sb0 C",
                             "\\sb0 D"}))
      << body;
}

TEST(ParagraphSpacing, OptionsPassedToPackagesAreReadQuietly) {
  RunResult result = Spaced("\\documentclass{article}", "\\PassOptionsToPackage{hyphens}{url}", "A");
  EXPECT_EQ(result.messages, "");
  EXPECT_EQ(result.rtf.find("hyphens"), std::string::npos);
}

}  // namespace
