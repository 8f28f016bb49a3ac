// Lists and items, quotations, verse, verbatim text, inline verbatim,
// boxes and the small commands.
#include <gtest/gtest.h>

#include <string>

#include "commands.h"
#include "convert.h"
#include "fonts.h"
#include "harness.h"
#include "lengths.h"
#include "lists.h"
#include "parser.h"
#include "util.h"

namespace {

// Converts TeX fragments in-process and compares the RTF they write. The fixture brings the
// converter to a known state, and Convert feeds in one fragment and takes what was written since
// the last read. State carries over from one Convert to the next within a test, and several tests
// rely on this: a second fragment shows what the first left behind in indents, mode or command
// tables. The ListsRun tests at the end convert whole documents instead and look at status,
// messages and RTF.
class Lists : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // A nonzero value, so that an indented paragraph (\fi300) can be told from one whose indent is
    // suppressed (\fi0).
    setLength("parindent", 300);
    setLength("medskipamount", 120);
    // This is the one command table that the tests comparing CurrentEnvironmentCount() with 1
    // expect to find once their lists are closed.
    PushEnvironment(DOCUMENT);
    SetTexMode(MODE_VERTICAL);
    // The font number is looked up, so the verbatim expectations below follow the font table and
    // need no fixed number.
    tt_ = std::to_string(TexFontNumber("Typewriter"));
  }
  // Output left unread by earlier steps would come back here too, so tests that set a mode by hand
  // first call Output() to drop it.
  std::string Convert(const std::string& tex) {
    ConvertString(tex);
    return Output();
  }
  std::string tt_;
};

TEST_F(Lists, ItemizeItemsAreIndentedBullets) {
  std::string out = Convert("\\begin{itemize}\n\\item One\n\\item Two\n\\end{itemize}");
  EXPECT_TRUE(InOrder(out, {"{", "\\li512 \\fi0 \\bullet\\tab One \\par\n",
                            "\\li512 \\fi0 \\bullet\\tab Two \\par\n}"}))
      << out;
  // The second \li in the whole output must be the one that opens item Two, so nothing between the
  // two items may write another indent.
  EXPECT_EQ(out.find("\\li", out.find("\\li") + 1), out.find("\\li512 \\fi0 \\bullet\\tab Two"))
      << "one indent per paragraph: " << out;
  // after a list even a blank line leaves the next paragraph unindented
  EXPECT_EQ(Convert("\n\nAfter\n\n\\indent Again"),
            "\\qj\\li0 \\fi0 After\\par\n\\qj\\li0 \\fi300 Again");
}

TEST_F(Lists, EnumerateNumbersEachDepth) {
  std::string out = Convert(
      "\\begin{enumerate}\\item a"
      "\\begin{enumerate}\\item b\\item c"
      "\\begin{enumerate}\\item d\\item e\\item f\\item g\\item h"
      "\\begin{enumerate}\\item i\\item j"
      "\\begin{enumerate}\\item k\\end{enumerate}"
      "\\end{enumerate}\\end{enumerate}\\end{enumerate}"
      "\\item l\\end{enumerate}");
  const char* expected[] = {"1.\\tab a", "(a)\\tab b", "(b)\\tab c", "i.\\tab d",
                            "ii.\\tab e", "iii.\\tab f", "iv.\\tab g", "v.\\tab h",
                            "A.\\tab i", "B.\\tab j", "\\fi0 \\tab k", "2.\\tab l"};
  // Each search starts where the last label was found, which enforces document order. The item's
  // letter is part of the pattern, so "i.\tab d" cannot match the end of "ii.\tab e".
  size_t at = 0;
  for (const char* e : expected) {
    size_t found = out.find(e, at);
    ASSERT_NE(found, std::string::npos) << e << " in " << out;
    at = found;
  }
  // Each level adds 512, so the fifth stands at 5 * 512 = 2560. The label styles run out after
  // four levels, and only the tab is left.
  EXPECT_NE(out.find("\\li2560 \\fi0 \\tab k"), std::string::npos);  // depth 5: no label
  EXPECT_TRUE(BracesBalanced(out));
  EXPECT_EQ(Convert("x"), "\\qj\\li0 \\fi0 x");  // every indent given back
}

TEST_F(Lists, LabelsBeyondTheAlphabetStayTextNotGroups) {
  std::string tex = "\\begin{enumerate}\\item x\\begin{enumerate}";
  // Item 26 is z. Items 27 to 29 go on through the character codes as {, | and }, and an unescaped
  // brace there would open or close an RTF group.
  for (int i = 0; i < 29; ++i) tex += "\\item y";
  tex += "\\end{enumerate}\\end{enumerate}";
  std::string out = Convert(tex);
  EXPECT_NE(out.find("(z)\\tab y"), std::string::npos);
  EXPECT_NE(out.find("(\\{)\\tab y"), std::string::npos);  // the character after z
  EXPECT_NE(out.find("(\\})\\tab y"), std::string::npos);
  EXPECT_TRUE(BracesBalanced(out)) << out;
}

// Items follow one another without nesting a conversion each, so a list is
// not limited by the nesting depth, and the text after it is as for a short
// list.
TEST_F(Lists, LongListsConvertWhole) {
  std::string tex = "\\begin{enumerate}";
  for (int i = 0; i < 400; ++i) tex += "\\item x\n";
  tex += "\\end{enumerate}\n\nAfter";
  std::string out = Convert(tex);
  EXPECT_NE(out.find("\\fi0 400.\\tab x"), std::string::npos);
  // Closing the list must not number one more item.
  EXPECT_EQ(out.find("401."), std::string::npos);
  EXPECT_TRUE(BracesBalanced(out));
  // The tail is compared to the very end of the output, so the list's group has to close before
  // the next paragraph, which starts at the margin without an indent.
  const std::string tail = "400.\\tab x \\par\n}\\qj\\li0 \\fi0 After";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_EQ(CurrentEnvironmentCount(), 1);
}

// The bracket text is written in bold with its own tab, and the list's usual label still follows:
// a bullet for itemize, nothing for description, hence two tabs in a row. Of the two blanks before
// "text", one ends the control word and the other is the blank after the bracket.
TEST_F(Lists, OptionalLabelsAndDescriptions) {
  std::string out = Convert("\\begin{itemize}\\item[Note] text\\end{itemize}");
  EXPECT_TRUE(InOrder(out, {"{", "\\li512 \\fi0 {\\b Note}\\tab \\bullet\\tab  text\\par\n}"})) << out;
  out = Convert("\\begin{description}\\item[Term] text\\end{description}");
  EXPECT_TRUE(InOrder(out, {"{", "\\li512 \\fi0 {\\b Term}\\tab \\tab  text\\par\n}"})) << out;
}

// A group or formula inside an item closes only itself: the item's text
// goes on in the same paragraph.
TEST_F(Lists, GroupsInsideAnItemKeepItsParagraph) {
  const std::string out = Convert(
      "\\begin{itemize}\\item One {\\bf b} after.\\item Two $x$ after.\\end{itemize}Next");
  EXPECT_TRUE(InOrder(out, {"\\bullet\\tab One {\\i0\\scaps0\\b b} after.\\par\n",
                            "\\bullet\\tab Two {{\\i x}} after.\\par\n", "}\\qj\\li0 \\fi0 Next"}))
      << out;
  EXPECT_TRUE(BracesBalanced(out)) << out;
  EXPECT_EQ(CurrentEnvironmentCount(), 1);
}

// The \item after the inner list must go back to the enumerate and its count. The bullet in
// between takes no number, so c is 2.
TEST_F(Lists, ItemReachesTheInnermostList) {
  std::string out = Convert(
      "\\begin{enumerate}\\item a\\begin{itemize}\\item b\\end{itemize}\\item c\\end{enumerate}");
  EXPECT_NE(out.find("1.\\tab a"), std::string::npos);
  EXPECT_NE(out.find("\\bullet\\tab b"), std::string::npos);
  EXPECT_NE(out.find("2.\\tab c"), std::string::npos) << out;
}

// The end of a list that is not open keeps the command tables and indents.
TEST_F(Lists, EndOfAListNotOpenChangesNothing) {
  const int tables = CurrentEnvironmentCount();
  // The handler is called directly with the closing codes, which reaches it without any \begin
  // before it.
  CmdList(3);
  CmdList(4);
  CmdList(5);
  EXPECT_EQ(CurrentEnvironmentCount(), tables);
  // If a stray end had taken an indent away, this list would not stand at 512, one level in.
  const std::string list = Convert("\\begin{itemize}\\item a\\end{itemize}");
  EXPECT_TRUE(InOrder(list, {"{", "\\li512 \\fi0 \\bullet\\tab a\\par\n}"})) << list;
  EXPECT_EQ(Convert("\\textbf{b}"), "{\\b \\qj\\li0 \\fi0 b}");
}

// Only 4 and 9 have the subtractive form. Tens are repeated x's, so 40 is xxxx and 49 is xxxx
// followed by ix, while zero and negative numbers give an empty string.
TEST_F(Lists, RomanItem) {
  struct Case {
    int n;
    const char* roman;
  } cases[] = {{0, ""},  {1, "i"},     {3, "iii"},   {4, "iv"},       {5, "v"},
               {8, "viii"}, {9, "ix"}, {14, "xiv"},  {19, "xix"},     {40, "xxxx"},
               {49, "xxxxix"}, {-3, ""}};
  for (const Case& c : cases) EXPECT_EQ(roman_item(c.n), c.roman) << c.n;
}

TEST_F(Lists, QuotationsAndVerse) {
  std::string out = Convert("\\begin{quote}\\begin{quotation}q\\end{quotation}\\end{quote}x");
  EXPECT_TRUE(InOrder(out, {"{{", "\\li1024 \\fi0 q\\par\n}}", "\\li0 \\fi0 x"})) << out;
  out = Convert("\n\n\\begin{verse}line one\\\\line two\\end{verse}");
  EXPECT_TRUE(InOrder(out, {"\\par\n{", "\\li1134 \\fi-567 \\ri1134\\keep line one\\par\n",
                            "\\li1134 \\fi0 line two\\par\n}"}))
      << out;
  // The negative first-line indent of the verse must not stay behind in parindent.
  EXPECT_EQ(getLength("parindent"), 300);
}

// Each line end of the source becomes a \par in the output, and backslashes and braces are
// escaped. The environment ends only at its own name with the same case, so \end{verbatim} inside
// Verbatim is printed as text.
TEST_F(Lists, VerbatimEnvironments) {
  EXPECT_EQ(Convert("\\begin{verbatim}\nA \\x {y} % no comment\n\\end{verbatim}"),
            "{\\qj\\li0 \\fi0 \\pard\\s24 \\ql\\b0\\i0\\scaps0\\f" + tt_ +
                " \n\\par A \\\\x \\{y\\} % no comment\n\\par \\par\n}");
  EXPECT_EQ(Convert("\\begin{Verbatim}\\end{verbatim}\\end{Verbatim}"),
            "{\\qj\\li0 \\fi0 \\pard\\s24 \\ql\\b0\\i0\\scaps0\\f" + tt_ +
                " \\\\end\\{verbatim\\}\\par\n}");
  // listings and fancyvrb take their options in brackets; the code is literal
  EXPECT_EQ(Convert("\\begin{lstlisting}[language=C]\nif (a%b) { $x_y$ }\n\\end{lstlisting}"),
            "{\\qj\\li0 \\fi0 \\pard\\s24 \\ql\\b0\\i0\\scaps0\\f" + tt_ +
                " \n\\par if (a%b) \\{ $x_y$ \\}\n\\par \\par\n}");
  EXPECT_EQ(Convert("\\begin{Verbatim}[frame=single]x\\end{Verbatim}"),
            "{\\qj\\li0 \\fi0 \\pard\\s24 \\ql\\b0\\i0\\scaps0\\f" + tt_ + " x\\par\n}");
  // alltt: braces and commands are live, everything else is literal
  EXPECT_EQ(Convert("\\begin{alltt}a{b}\\ldots{} %c\n\\end{alltt}"),
            "{\\qj\\li0 \\fi0 \\pard\\s24 \\ql\\b0\\i0\\scaps0\\f" + tt_ +
                " a{b}\\'85{} %c\n\\par \\par\n}");
}

TEST_F(Lists, InlineVerbatimAndUrl) {
  const std::string open = "{\\b0\\i0\\scaps0\\f" + tt_ + " ";
  struct Case {
    const char* tex;
    std::string expected;
  } cases[] = {
      {"\\verb|a{b}|", open + "a\\{b\\}}"},
      {"\\verb*+x y+", open + "x y}"},
      {"\\verb !%\\!", open + "%\\\\}"},
      // \url is a link showing its address
      {"\\url{some/address%20x}", "{\\field{\\*\\fldinst{HYPERLINK \"some/address%20x\"}}{\\fldrslt{" +
                                      open + "some/address%20x}}}}"},
      {"\\url|a\\b|", "{\\field{\\*\\fldinst{HYPERLINK \"a%5Cb\"}}{\\fldrslt{" + open + "a\\\\b}}}}"},
      {"\\verb", open + "}"},
  };
  // In horizontal mode no paragraph start is written, so the cases can be compared whole. The read
  // after it drops what setting the mode may have written.
  SetTexMode(MODE_HORIZONTAL);
  Output();
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(c.tex), c.expected) << c.tex;
  }
  // From vertical mode the paragraph's formatting must come before the verbatim group, as the
  // group's end would take it back.
  SetTexMode(MODE_VERTICAL);
  EXPECT_EQ(Convert("\\verb|v|"), "\\qj\\li0 \\fi300 " + open + "v}");
}

// Inside math the box turns italics off and afterwards gives the mode back. In text its blanks
// become \~, so that the box cannot break across lines.
TEST_F(Lists, BoxesAndSmallCommands) {
  SetTexMode(MODE_MATH);
  EXPECT_EQ(Convert("\\mbox{x}"), "{\\i0 {x}}");
  EXPECT_EQ(GetTexMode(), MODE_MATH);
  SetTexMode(MODE_HORIZONTAL);
  EXPECT_EQ(Convert("\\mbox{a b}"), "{a\\~b}");
  EXPECT_EQ(GetTexMode(), MODE_HORIZONTAL);
  // The expected date is a constant, so this holds only while the harness fixes the date that
  // \today reads. The last three commands write nothing.
  EXPECT_EQ(Convert("\\today\\ldots\\appendix\\protect\\samepage"), "March 5, 2024\\'85");
}

// Sizes, positions and the picture form's (10,20) are read and dropped, leaving the text in one
// group.
TEST_F(Lists, BoxesWithArgumentsWriteTheirText) {
  SetTexMode(MODE_HORIZONTAL);
  Output();
  struct Case {
    const char* tex;
    const char* expected;
  } cases[] = {
      {"\\fbox{a b}", "{a\\~b}"},
      {"\\makebox[3cm][c]{made}", "{made}"},
      {"\\makebox{plain}", "{plain}"},
      {"\\framebox(10,20)[t]{pic}", "{pic}"},
      {"\\framebox[2cm]{fr}", "{fr}"},
      // a paragraph box: blanks stay blanks
      {"\\parbox[t][3cm][s]{5cm}{a b}", "{a b}"},
      {"\\parbox{5cm}{c}", "{c}"},
      {"\\raisebox{1ex}[2ex][1ex]{up}", "{up}"},
      {"\\raisebox{-1ex}{down}", "{down}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(c.tex), c.expected) << c.tex;
  EXPECT_EQ(GetTexMode(), MODE_HORIZONTAL);
  // minipage takes up to three options before its width
  EXPECT_EQ(Convert("\\begin{minipage}[t][3cm][b]{0.5\\textwidth}mini\\end{minipage}"), "{mini}");
}

TEST(ListsRun, ListingsWithCaptionsAndInlineCode) {
  RunResult r = ConvertTex(
      "\\documentclass{report}\n\\lstdefinelanguage{JS}[ECMA]{keywords={a,b}}\n"
      "\\lstdefinestyle{plain}{basicstyle=\\ttfamily}\n\\begin{document}\n\\chapter{A}\n"
      "Use \\lstinline[language=JS]|x{| and \\lstinline{let y}.\n"
      "\\begin{lstlisting}[language=JS,label={lst:a},caption={Fetch, with \\textbf{data}}]\n"
      "a = b;\n\\end{lstlisting}\n"
      "\\begin{lstlisting}[caption=Second]\nc\n\\end{lstlisting}\n\\end{document}\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
  // What stands before \paperw is cut off, so that words in the header cannot decide the checks
  // below.
  const std::string body = r.rtf.substr(r.rtf.find("\\paperw"));
  // The numbers join the chapter and a count within it, 1.1 and 1.2. The colon in lst:a becomes an
  // underscore in the bookmark name, and a listing without a label gets no bookmark.
  for (const char* text : {"\\f15 x\\{} and ", "\\f15 let y}.",
                           "\\qc\\li0 \\fi0 {Listing {\\*\\bkmkstart LBL_lst_a}1.1{\\*\\bkmkend LBL_lst_a}: "
                           "Fetch, with {\\b data}}\\par",
                           "{Listing 1.2: Second}"}) {
    SCOPED_TRACE(text);
    EXPECT_NE(body.find(text), std::string::npos) << body;
  }
  for (const char* leaked : {"language", "keywords", "basicstyle"})
    EXPECT_EQ(body.find(leaked), std::string::npos) << leaked << "\n" << body;
}

// Entries count from 0, so Entry 999 is the last, and finding it with the text after the list
// shows that nothing was cut short.
TEST(ListsRun, ListOfManyItemsInADocument) {
  std::string body = "\\begin{itemize}\n";
  for (int i = 0; i < 1000; ++i) body += "\\item Entry " + std::to_string(i) + "\n";
  body += "\\end{itemize}\nDone.";
  RunResult r = ConvertBody(body);
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find("\\bullet\\tab Entry 999"), std::string::npos);
  EXPECT_NE(r.rtf.find("Done."), std::string::npos);
  EXPECT_TRUE(BracesBalanced(r.rtf));
}

// A report with the structures of this module converts to a balanced
// document with its lists and verbatim lines where they belong.
TEST(ListsRun, ReportWithListsAndVerbatim) {
  RunResult r = ConvertTex(
      "\\documentclass{report}\n\\begin{document}\n\\chapter{One}\n"
      "\\begin{itemize}\n\\item First\n\\begin{enumerate}\n\\item Inner\n\\end{enumerate}\n"
      "\\end{itemize}\n\\begin{verbatim}\n\\section{Not a heading}\n\\end{verbatim}\n"
      "\\begin{quote}Quoted\\end{quote}\n\\end{document}\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find("\\bullet\\tab First"), std::string::npos);
  // The inner list is two levels deep, 2 * 512 = 1024. The quote after it is back at 512, so both
  // levels were given back.
  EXPECT_NE(r.rtf.find("\\li1024 \\fi0 1.\\tab Inner"), std::string::npos);
  EXPECT_NE(r.rtf.find("\\\\section\\{Not a heading\\}"), std::string::npos);
  EXPECT_NE(r.rtf.find("\\li512 \\fi0 Quoted"), std::string::npos);
  EXPECT_TRUE(BracesBalanced(r.rtf));
}

}  // namespace
