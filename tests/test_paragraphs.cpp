// Paragraph starts and ends, indentation flags, skips, line breaks,
// alignment, page and column breaks, small spaces.
#include <gtest/gtest.h>

#include <string>

#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "driver.h"
#include "equation.h"
#include "fonts.h"
#include "harness.h"
#include "lengths.h"
#include "paragraphs.h"
#include "parser.h"
#include "tables.h"
#include "util.h"

namespace {

class Paragraphs : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    setLength("parindent", 300);
    setLength("smallskipamount", 60);
    setLength("medskipamount", 120);
    setLength("bigskipamount", 240);
    PushEnvironment(DOCUMENT);
    SetTexMode(MODE_VERTICAL);
  }
  std::string Convert(const std::string& tex) {
    ConvertString(tex);
    return Output();
  }
};

TEST_F(Paragraphs, PlainParagraphsStartWithAlignmentAndIndents) {
  EXPECT_EQ(Convert("Text\n\nMore"), "\\qj\\li0 \\fi300 Text\\par\n\\qj\\li0 \\fi300 More");
}

// Each row: what happens before the paragraph, and the first-line indent the
// paragraph after it gets.
TEST_F(Paragraphs, IndentationFlags) {
  struct Case {
    const char* tex;
    const char* expected;
  } cases[] = {
      {"\\noindent A\n\nB", "\\qj\\li0 \\fi0 A\\par\n\\qj\\li0 \\fi300 B"},
      // \noindent in the middle of a paragraph applies to the next start
      {"A \\noindent B\n\nC", "\\qj\\li0 \\fi300 A B\\par\n\\qj\\li0 \\fi0 C"},
      {"\\noindent\\indent A", "\\qj\\li0 \\fi300 A"},
      // inhibit survives until a paragraph end comes first
      {"\\begin{quote}Q\\end{quote}T", "\\fi0 Q\\par\n}\\qj\\li0 \\fi0 T"},
      {"\\begin{quote}Q\\end{quote}\n\nT", "\\fi0 Q\\par\n}\\qj\\li0 \\fi300 T"},
  };
  for (const Case& c : cases) {
    ActiveConverter().paragraphs.Renew();
    ActiveConverter().lists.Renew();
    SetTexMode(MODE_VERTICAL);
    // the paragraph starts that carry the flags, whatever else is written
    const std::string out = Convert(c.tex);
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.tex << "\n" << out;
  }
}

TEST_F(Paragraphs, StateMachineOfTheTwoFlags) {
  // N survives a paragraph end, I does not.
  CmdIndent(1);
  CmdIndent(2);
  CmdEndParagraph(0);
  CmdStartParagraph(0);
  EXPECT_EQ(Output(), "\\qj\\li0 \\fi0 ");
  CmdEndParagraph(0);
  CmdIndent(2);
  CmdEndParagraph(0);  // a blank line or \par clears the inhibit flag
  CmdStartParagraph(0);
  EXPECT_EQ(Output(), "\\par\n\\qj\\li0 \\fi300 ");
  // A paragraph start from vertical mode is written once.
  CmdEndParagraph(0);
  Output();
  CmdStartParagraph(0);
  EXPECT_EQ(GetTexMode(), MODE_HORIZONTAL);
  EXPECT_EQ(Output(), "\\qj\\li0 \\fi300 ");
}

TEST_F(Paragraphs, VerticalSkips) {
  struct Case {
    const char* tex;
    const char* expected;
  } cases[] = {
      {"A\\vspace{12pt}B", "\\qj\\li0 \\fi300 A\\sa240 \\par\n\\sa0\\qj\\li0 \\fi0 B"},
      {"\\vspace{12pt}B", "\\sa240 \\par \\sa0\\qj\\li0 \\fi300 B"},
      {"\\vspace{-5pt}", "\\sa0 \\par \\sa0"},
      {"\\vspace*{1in}", "\\sa1445 \\par \\sa0"},
      {"\\vspace skipped text {6pt}B", "\\sa120 \\par \\sa0\\qj\\li0 \\fi300 B"},
      {"\\vskip 6pt B", "\\sa120 \\par \\sa0\\qj\\li0 \\fi300 B"},
      {"\\smallskip\\medskip\\bigskip",
       "\\sa60 \\par \\sa0\\sa120 \\par \\sa0\\sa240 \\par \\sa0"},
      {"\\vspace", "\\sa0 \\par \\sa0"},  // no group at the end of the input
  };
  for (const Case& c : cases) {
    ActiveConverter().paragraphs.Renew();
    ActiveConverter().lists.Renew();
    SetTexMode(MODE_VERTICAL);
    // the paragraph starts that carry the flags, whatever else is written
    const std::string out = Convert(c.tex);
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.tex << "\n" << out;
  }
}

TEST_F(Paragraphs, LineBreakInText) {
  EXPECT_EQ(Convert("a\\\\*[3pt]b\\\\ c"),
            "\\qj\\li0 \\fi300 a\\par\n\\qj\\li0 \\fi0 b\\par\n\\qj\\li0 \\fi0 c");
}

TEST_F(Paragraphs, LineBreakInArrayWritesTheFieldSeparator) {
  Flags().processing_arrays = 1;
  PushString("  \n  *x");
  CmdSlashSlash(0);
  EXPECT_EQ(Output(), std::string(1, FieldSep()));
  EXPECT_EQ(getTexChar(), '*');  // nothing else is read
  PopSource();
  Flags().processing_arrays = 0;
}

TEST_F(Paragraphs, LineBreakInEqnarrayNumbersTheRow) {
  Flags().processing_eqnarray = 1;
  Flags().show_equation_number = 1;
  Flags().equation_column = 2;
  Flags().equation_label = "eq_a";
  PushString("[2pt] next");
  CmdSlashSlash(0);
  std::string out = Output();
  EXPECT_EQ(out.rfind("\\tab \\tab({\\*\\bkmkstart LBL_eq_a}", 0), 0u) << out;
  const std::string tail = "{\\*\\bkmkend LBL_eq_a})\\par\n\\tab ";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
  EXPECT_EQ(Flags().equation_column, 1);
  EXPECT_TRUE(Flags().equation_label.empty());
  // \nonumber: no number for this row, and the flag is cleared
  Flags().suppress_equation_number = 1;
  CmdSlashSlash(0);
  EXPECT_EQ(Output(), "\\par\n\\tab ");
  EXPECT_EQ(Flags().suppress_equation_number, 0);
  PopSource();
}

TEST_F(Paragraphs, LineBreakInTabularEndsTheRow) {
  Flags().processing_tabular = 1;
  SetColumnCount(3);
  SetActiveColumn(1);
  PushString("");
  CmdSlashSlash(0);
  EXPECT_EQ(Output(), std::string("\\cell\\pard\\intbl\\cell\\pard\\intbl") +
                          "\\cell\\pard\\intbl\\row\n\\pard\\intbl\\q" + ColumnAlignment(1) + " ");
  EXPECT_EQ(ActiveColumn(), 1);
  SetTexMode(MODE_MATH);
  CmdSlashSlash(0);
  EXPECT_EQ(Output(), "\\par\n\\tab ");
  PopSource();
  Flags().processing_tabular = 0;
  SetColumnCount(0);
}

TEST_F(Paragraphs, AlignmentEnvironments) {
  struct Case {
    const char* tex;
    const char* expected;
  } cases[] = {
      {"\\begin{center}text\\end{center}after",
       "{\\qc\\li0 \\fi0 text\\par\n}\\qj\\li0 \\fi0 after"},
      {"\\begin{flushright}r\\end{flushright}", "{\\qr\\li0 \\fi0 r\\par\n}"},
      {"\\begin{flushleft}l\\end{flushleft}", "{\\ql\\li0 \\fi0 l\\par\n}"},
      // ragged2e's environments of the same alignments
      {"\\begin{raggedright}l\\end{raggedright}", "{\\ql\\li0 \\fi0 l\\par\n}"},
      {"\\begin{raggedleft}r\\end{raggedleft}", "{\\qr\\li0 \\fi0 r\\par\n}"},
      // the paragraph ended on entry keeps its own alignment
      {"a\\begin{center}c\\end{center}",
       "\\qj\\li0 \\fi300 a{\\par\n\\qc\\li0 \\fi0 c\\par\n}"},
      {"\\centerline{X}Y", "{{\\qc\\li0 \\fi300 X}\\par\n}\\qj\\li0 \\fi300 Y"},
      {"\\vcenter{dropped}kept", "\\qj\\li0 \\fi300 kept"},
  };
  for (const Case& c : cases) {
    ActiveConverter().paragraphs.Renew();
    ActiveConverter().lists.Renew();
    SetTexMode(MODE_VERTICAL);
    // the paragraph starts that carry the flags, whatever else is written
    const std::string out = Convert(c.tex);
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.tex << "\n" << out;
    EXPECT_EQ(Alignment(), 'j') << c.tex;
  }
}

TEST_F(Paragraphs, NestedCenterLeavesTheSlotHoldingCentre) {
  EXPECT_EQ(Convert("\\begin{center}a\\begin{center}b\\end{center}c\\end{center}"),
            "{\\qc\\li0 \\fi0 a{\\par\n\\qc\\li0 \\fi0 b\\par\n}\\qc\\li0 \\fi0 c\\par\n}");
  EXPECT_EQ(Alignment(), 'c');
  EXPECT_EQ(Convert("d"), "\\qc\\li0 \\fi0 d");
}

TEST_F(Paragraphs, PageAndColumnBreaks) {
  // a page with nothing on it yet is not broken again
  EXPECT_EQ(Convert("\\newpage\\clearpage"), "\\page ");
  EXPECT_EQ(Convert("\\twocolumn\\newpage\\clearpage\\pagebreak"),
            "\\page \\cols2\\colsx709\\endnhere \\column \\page ");
  EXPECT_EQ(Convert("\\onecolumn\\newpage"), "\\page \\colsx709\\endnhere \\page ");
  // the current paragraph ends before a page break
  EXPECT_EQ(Convert("x\\newpage"), "\\qj\\li0 \\fi300 x\\par\n\\page ");
}

TEST_F(Paragraphs, QuadsAndSmallSpaces) {
  EXPECT_EQ(Convert("\\quad"), "{\\emspace  }");
  EXPECT_EQ(Convert("\\qquad"), "{\\emspace   }");
  // At 24 half-points: 24 x 0.33 = 7.92 and 24 x 0.75 = 18, truncated.
  fprintRTF("{\\fs24 ");
  ASSERT_EQ(CurrentFontSize(), 24);
  Output();
  EXPECT_EQ(Convert("\\,\\;"), "\\qj\\li0 \\fi300 {\\fs7  }{\\fs18  }");
  CmdSpace(0.5f);
  EXPECT_EQ(Output(), "{\\fs12  }");
  fprintRTF("}");
}

TEST_F(Paragraphs, ArgumentsWithoutBracesAreDropped) {
  struct Case {
    const char* in;
    const char* left;
  } cases[] = {
      {"=12pt rest", " rest"},
      {"1.5\\baselineskip", "\\baselineskip"},
      {"=12pt. Next", ". Next"},
      {"3pt{x}", "{x}"},
      {"", ""},
  };
  for (const Case& c : cases) {
    PushString(c.in);
    Cmd_OptParam_Without_braces(0);
    std::string left;
    for (char ch; (ch = getTexChar()) != '\0';) left += ch;
    EXPECT_EQ(left, c.left) << c.in;
    PopSource();
  }
  EXPECT_EQ(Output(), "");
}

// A paragraph start writes again what the last one wrote when its settings
// are the same: each change of alignment, indent and space before shows in
// the next start, and a start after the change back writes the old RTF.
TEST(ParagraphStarts, EachChangedSettingShowsInTheNextStart) {
  const RunResult r = ConvertBody(
      "a\n\n\\setlength{\\parindent}{1cm}b\n\n\\noindent c\n\n"
      "\\begin{center}d\\end{center}\n\ne\n\n\\setlength{\\parskip}{6pt}f\n\ng\n\n"
      "\\setlength{\\parskip}{0pt}h\n\n\\setlength{\\parindent}{15pt}i");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(InOrder(AfterHeader(r.rtf),
                      {"\\qj\\li0 \\fi300 a", "\\qj\\li0 \\fi569 b", "\\qj\\li0 \\fi0 c",
                       "\\qc\\li0 \\fi0 d", "\\qj\\li0 \\fi569 e", "\\qj\\li0 \\fi569 \\sb120 f",
                       "\\qj\\li0 \\fi569 \\sb120 g", "\\qj\\li0 \\fi569 \\sb0 h",
                       "\\qj\\li0 \\fi300 \\sb0 i"}))
      << r.rtf;
}

}  // namespace
