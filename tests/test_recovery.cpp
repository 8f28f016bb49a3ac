// Faults in the structure of a document that TeX reports and goes on from:
// the conversion goes on too, to the end, with exit status 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "harness.h"

namespace {

// An empty part is found in any text, so an expectation with one always holds.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Recovery, ClosesWithoutAnOpenerAreSkipped) {
  struct Case {
    const char* body;
    const char* warning;
    const char* text;  // what must still be written after the fault
  } cases[] = {
      {"a } b", "Warning line=3 Unmatched '}' skipped", "a  b"},
      {"\\begin{center}a } b\\end{center} after", "Unmatched '}' skipped", "after"},
      {"$x } y$ after", "Unmatched '}' skipped", "after"},
      {"one\n\\end{itemize} two", "Warning line=4 \\end{itemize} without \\begin{itemize} skipped",
       "two"},
      {"\\begin{quote}q\\end{center} r\\end{quote} s",
       "\\end{center} without \\begin{center} skipped", "s"},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertBody(c.body);
    EXPECT_EQ(r.status, 0) << c.body << r.messages;
    EXPECT_TRUE(Has(r.messages, c.warning)) << c.body << r.messages;
    EXPECT_TRUE(Has(r.rtf, c.text)) << c.body << r.rtf;
    EXPECT_TRUE(BracesBalanced(r.rtf)) << c.body << r.rtf;
  }
}

// \end{quote} has to end the itemize inside it before the quote itself. The warning gives the line
// of the \begin left open, 3, not that of the \end two lines further down.
TEST(Recovery, EnvironmentsLeftOpenAreClosedByTheEndOfTheirParent) {
  RunResult r = ConvertBody("\\begin{quote}\\begin{itemize}\n\\item one\n\\end{quote} two");
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(Has(r.messages, "\\begin{itemize} on line 3 ended by \\end{quote}")) << r.messages;
  EXPECT_TRUE(Has(r.rtf, "two")) << r.rtf;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
  // the list's own end ran: its \item table is gone, so a later \item is unknown
  r = ConvertBody("\\begin{quote}\\begin{itemize}\\item one\\end{quote}\\item two");
  EXPECT_TRUE(Has(r.messages, "Command \\item not found")) << r.messages;
}

TEST(Recovery, EndDocumentClosesWhatIsOpenAndEndsTheReading) {
  struct Case {
    const char* name;
    const char* body;
    const char* warning;
    const char* last;
  } cases[] = {
      {"list", "\\begin{itemize}\n\\item last", "\\begin{itemize} on line 3 ended by \\end{document}",
       "last"},
      {"nested", "\\begin{center}\\begin{quote}{\\bf last",
       "\\begin{quote} on line 3 ended by \\end{document}", "last"},
      {"formula", "$x + {y", "", "{\\i y}"},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertTex(std::string("\\documentclass{article}\n\\begin{document}\n") + c.body +
                             "\n\\end{document}\nAfterwards\n");
    EXPECT_EQ(r.status, 0) << c.name << r.messages;
    EXPECT_TRUE(Has(r.messages, c.warning)) << c.name << r.messages;
    EXPECT_TRUE(Has(r.rtf, c.last)) << c.name << r.rtf;
    EXPECT_FALSE(Has(r.rtf, "Afterwards")) << c.name << r.rtf;
    EXPECT_TRUE(BracesBalanced(r.rtf)) << c.name << r.rtf;
  }
}

// The closing braces the end of the run had to add: groups left open.
size_t ClosesAddedAtTheEnd(const std::string& rtf) {
  // Skip the final line feeds, then go back over closing braces and line feeds to the last other
  // character, and count the braces after it: "x}\n}}\n" gives 3. If there is no other character,
  // start is npos, the cast makes it -1, and the count runs from the beginning.
  size_t end = rtf.find_last_not_of("\n");
  size_t start = rtf.find_last_not_of("}\n", end);
  return std::count(rtf.begin() + static_cast<long>(start) + 1, rtf.end(), '}');
}

TEST(Recovery, AGroupLeftOpenInsideAnEnvironmentEndsWithIt) {
  // the same faults many times over must not nest the text ever deeper
  std::string body;
  // Each round has two \left( without a \right, one in a display inside an environment and one in
  // a plain group. If neither were closed with what surrounds it, 200 rounds would leave 400
  // groups open.
  for (int i = 0; i < 200; ++i) body += "\\begin{quote}\\[ \\left( x \\] \\end{quote} {a \\left( b} ";
  RunResult r = ConvertBody(body + "after");
  EXPECT_EQ(r.status, 0) << r.messages.substr(0, 500);
  EXPECT_TRUE(Has(r.rtf, "after"));
  // A faultless document ends in closing braces too, so the count is compared with that of a plain
  // run instead of with zero.
  EXPECT_EQ(ClosesAddedAtTheEnd(r.rtf), ClosesAddedAtTheEnd(ConvertBody("after").rtf));
}

TEST(Recovery, FileWithoutDocumentClassIsABody) {
  RunResult r = ConvertTex(
      "% a chapter of a book\n\\section{Start}\nFirst words.\n\\begin{center}Centred\\end{center}\n"
      "Last words.\n");
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(Has(r.messages, "No \\documentclass")) << r.messages;
  // The first and the last "Warning" being at the same place means there is at most one.
  EXPECT_EQ(r.messages.find("Warning"), r.messages.rfind("Warning")) << r.messages;
  for (const char* text : {"Start", "First words.", "Centred", "Last words."})
    EXPECT_TRUE(Has(r.rtf, text)) << text << r.rtf;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
}

// The early \begin must start the body with the preamble's definitions in force, so \word comes
// out as "Defined". The real \begin{document} further on must then neither drop the text around it
// nor add a second warning.
TEST(Recovery, BeginBeforeBeginDocumentStartsTheBody) {
  RunResult r = ConvertTex(
      "\\documentclass{article}\n\\newcommand{\\word}{Defined}\n\\begin{center}Early \\word"
      "\\end{center}\nMiddle\n\\begin{document}\nLate\n\\end{document}\n");
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(Has(r.messages, "\\begin{center} found before \\begin{document}")) << r.messages;
  EXPECT_EQ(r.messages.find("Warning"), r.messages.rfind("Warning")) << r.messages;
  for (const char* text : {"\\qc", "Early Defined", "Middle", "Late"})
    EXPECT_TRUE(Has(r.rtf, text)) << text << r.rtf;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
}

}  // namespace

namespace {

// Each file is read inside a different construct, and the names are given without .tex.
// "[USERTEXT]" proves the order for a user environment: its opening text, the file, its closing
// text. "after" shows that reading goes on behind an argument that held an \input.
TEST(Recovery, InputFilesAreReadWhereverTheyStand) {
  const std::map<std::string, std::string> files = {
      {"fig.tex", "FIGTEXT"}, {"mini.tex", "MINITEXT"}, {"item.tex", "ITEMTEXT\n"},
      {"user.tex", "USERTEXT"}, {"arg.tex", "ARGTEXT"}, {"multi.tex", "MULTITEXT"}};
  RunResult r = ConvertTex(
      "\\documentclass{article}\n\\newenvironment{myenv}{[}{]}\n\\begin{document}\n"
      "\\begin{figure}\\input{fig}\\caption{c}\\end{figure}\n"
      "\\begin{minipage}{3cm}\\input{mini}\\end{minipage}\n"
      "\\begin{description}\\item[x] \\input{item}\\end{description}\n"
      "\\begin{myenv}\\input{user}\\end{myenv}\n\\textbf{\\input{arg}} after\n"
      "\\begin{multicols}{2}\\include{multi}\\end{multicols}\n\\end{document}\n",
      {}, files);
  EXPECT_EQ(r.status, 0) << r.messages;
  for (const char* text : {"FIGTEXT", "MINITEXT", "ITEMTEXT", "[USERTEXT]", "ARGTEXT", "after",
                           "MULTITEXT"})
    EXPECT_TRUE(Has(r.rtf, text)) << text << "\n" << r.rtf;
  EXPECT_FALSE(Has(r.messages, "Command \\input")) << r.messages;
}

}  // namespace

namespace {

// XQ and YQ stand on either side of the hidden \end, still within the environment. Had that \end
// closed it, the real one would have no opener left and be reported as "without" its \begin. The
// expected text has its backslash and braces escaped, as RTF needs for literal ones.
TEST(Recovery, AnEndInVerbatimTextDoesNotCloseTheEnvironment) {
  struct Case {
    const char* body;
    const char* text;  // written as verbatim text
  } cases[] = {
      {"\\begin{notation}XQ\n\\begin{verbatim}\n\\end{notation}\n\\end{verbatim}\nYQ\\end{notation} "
       "after",
       "\\\\end\\{notation\\}"},
      {"\\begin{quote}XQ \\verb|\\end{quote}|YQ\\end{quote} after", "\\\\end\\{quote\\}"},
      {"\\begin{figure}XQ \\verb|\\end{figure}|YQ\\caption{c}\\end{figure} after",
       "\\\\end\\{figure\\}"},
      {"\\begin{quote}XQ\n\\begin{comment}\n\\end{quote}\n\\end{comment}\nYQ\\end{quote} after", ""},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertBody(c.body);
    EXPECT_EQ(r.status, 0) << c.body << r.messages;
    for (const char* text : {"XQ", "YQ", "after", c.text})
      EXPECT_TRUE(Has(r.rtf, text)) << c.body << ": " << text << "\n" << r.rtf;
    EXPECT_FALSE(Has(r.messages, "without")) << c.body << r.messages;
  }
}

}  // namespace

namespace {

// In LaTeX \begin{minipage} runs \minipage and \end{minipage} runs \endminipage, so definitions
// may call these commands directly. The body does the same with \center and \endcenter, where \qc
// shows that the centring took effect.
TEST(Recovery, EnvironmentCommandsOfDefinitionsBeginAndEnd) {
  RunResult r = ConvertBody("\\begin{boxed}INSIDE\\end{boxed} \\center CENTRED\\endcenter after",
                            "\\newenvironment{boxed}{\\minipage{3cm}}{\\endminipage}\n");
  EXPECT_EQ(r.status, 0) << r.messages;
  for (const char* text : {"INSIDE", "\\qc", "CENTRED", "after"})
    EXPECT_TRUE(Has(r.rtf, text)) << text << "\n" << r.rtf;
  EXPECT_FALSE(Has(r.messages, "not found")) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
}

}  // namespace

// One surplus brace in the output would close the outermost RTF group, and a reader would take the
// document to end there. The four stray braces are tried both with the equation closed and with it
// left open.
TEST(Recovery, ClosingBracesPastTheDocumentAreNeverWritten) {
  // Braces that the display code closes on its own leave these with no group.
  for (const char* body : {"\\begin{equation}$$x$$}}}}\\end{equation} after",
                           "\\begin{equation}$$x$$}}}} after"}) {
    RunResult r = ConvertBody(body);
    EXPECT_EQ(r.status, 0) << body << r.messages;
    EXPECT_TRUE(BracesBalanced(r.rtf)) << body << r.rtf;
  }
}
