// enumitem's list options and the enumerate package's labels: read, never
// printed, and shown in the items' labels; inline lists.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

std::string Lists(const std::string& body, const std::string& preamble = "") {
  RunResult r = ConvertBody(body, "\\usepackage{enumitem}\n" + preamble);
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf));
  return VisibleBody(r.rtf);
}

TEST(ListOptions, LabelsAndCounters) {
  struct Case {
    const char* preamble;
    const char* body;
    const char* shown;
  } cases[] = {
      {"", "\\begin{enumerate}[label=(\\alph*)]\\item A\\item B\\end{enumerate}", "(a)\tA\n(b)\tB"},
      {"", "\\begin{enumerate}[label=\\Alph*.]\\item A\\end{enumerate}", "A.\tA"},
      {"", "\\begin{enumerate}[label={\\roman*)}, itemsep=2pt]\\item A\\item B\\end{enumerate}",
       "i)\tA\nii)\tB"},
      {"", "\\begin{enumerate}[label=Step \\arabic*:, start=4, nosep]\\item A\\end{enumerate}",
       "Step 4: \tA"},
      // resume goes on from the last list of its level
      {"", "\\begin{enumerate}\\item A\\item B\\end{enumerate}x\\begin{enumerate}[resume]"
           "\\item C\\end{enumerate}",
       "1.\tA\n2.\tB\nx\n3.\tC"},
      // the enumerate package's short labels; braces keep letters as text
      {"", "\\begin{enumerate}[(a)]\\item A\\item B\\end{enumerate}", "(a)\tA\n(b)\tB"},
      {"", "\\begin{enumerate}[{Part} I.]\\item A\\item B\\end{enumerate}", "Part I.\tA\nPart II.\tB"},
      // itemize labels, also from \setlist defaults
      {"", "\\begin{itemize}[label=--]\\item A\\end{itemize}", "--\tA"},
      {"\\setlist[itemize]{label=*}\\setlist[enumerate,2]{label=\\alph*)}",
       "\\begin{itemize}\\item A\\end{itemize}\\begin{enumerate}\\item B\\begin{enumerate}"
       "\\item C\\end{enumerate}\\end{enumerate}",
       "*\tA\n1.\tB\na)\tC"},
      // spacing keys alone leave the usual labels
      {"", "\\begin{itemize}[noitemsep,topsep=0pt,leftmargin=*]\\item A\\end{itemize}", "\tA"},
  };
  for (const Case& c : cases) EXPECT_EQ(Lists(c.body, c.preamble), c.shown) << c.body;
}

TEST(ListOptions, InlineListsRunInTheParagraph) {
  EXPECT_EQ(Lists("Colours: \\begin{enumerate*}[label=(\\alph*)]\\item red, \\item green\\end{enumerate*} "
                  "and \\begin{itemize*}\\item[x] one\\end{itemize*}."),
            "Colours: (a) red, (b) green and x one.");
}

}  // namespace
