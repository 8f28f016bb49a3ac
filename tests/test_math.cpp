// Math modes, displayed equations and their numbers, \nonumber and arrays.
#include <gtest/gtest.h>

#include "commands.h"
#include "convert.h"
#include "counters.h"
#include "driver.h"
#include "equation.h"
#include "formula.h"
#include "harness.h"
#include "lengths.h"
#include "parser.h"
#include "util.h"

namespace {

class Math : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    PushEnvironment(DOCUMENT);
    setLength("textwidth", 8640);  // 432pt: stops at 3888, 4320, 4752, 8640
    Flags().math_output = MATH_EQ;  // the EQ fields alone, with their specified results
  }
  // Converts `text` starting in `mode` and returns what it wrote after the
  // mode was set.
  std::string Run(const std::string& text, int mode = MODE_HORIZONTAL) {
    SetTexMode(mode);
    Output();
    ConvertString(text);
    return Output();
  }
  // The equation counter is another module's; numbering values are only
  // checked once it keeps its values.
  bool CountersWork() {
    setCounter("lorvane_probe", 7);
    return getCounter("lorvane_probe") == 7;
  }
};

TEST_F(Math, InlineFormulaIsAGroup) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"$x$", "{{\\i x}}"},
      {"\\(x\\)", "{{\\i x}}"},
      // The environment writes no braces of its own: these are dispatch's.
      {"\\begin{math}x\\end{math}", "{{\\i x}}"},
      {"a $b$ c", "a {{\\i b}} c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.in), c.out) << c.in;
    EXPECT_EQ(GetTexMode(), MODE_HORIZONTAL) << c.in;
  }
}

TEST_F(Math, FormulaOpeningAParagraphStartsItFirst) {
  // The paragraph's formatting must not sit inside the formula's group,
  // which would take it back at its end.
  struct Case {
    const char* in;
    const char* group;
  } cases[] = {
      {"$x$ y", "{{\\i x}}"},
      {"\\(x\\) y", "{{\\i x}}"},
      {"\\begin{math}x\\end{math} y", "{\\i x}"},
      {"\\textsuperscript{st} y", "{\\up6\\fs16 st}"},
      {"_a y", "{\\dn6\\fs16 a}"},
  };
  for (const Case& c : cases) {
    std::string out = Run(c.in, MODE_VERTICAL);
    size_t start = out.find("\\fi");
    size_t group = out.find(c.group);
    ASSERT_NE(group, std::string::npos) << c.in << ": " << out;
    EXPECT_LT(start, group) << c.in << ": " << out;
    EXPECT_EQ(GetTexMode(), MODE_HORIZONTAL) << c.in;
  }
}

TEST_F(Math, ClosersWithNothingOpenWriteNothing) {
  // Each would end a group it never opened.
  SetTexMode(MODE_HORIZONTAL);
  Output();
  CmdMath(5);         // \)
  CmdDisplayMath(6);  // \]
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(GetTexMode(), MODE_HORIZONTAL);
  SetTexMode(MODE_DISPLAYMATH);  // as in \begin{equation}
  CmdDisplayMath(14);            // $$
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(GetTexMode(), MODE_DISPLAYMATH);
  SetTexMode(MODE_MATH);  // as in \begin{math}
  CmdMath(2);             // $
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(GetTexMode(), MODE_HORIZONTAL);

  // A closer whose group a stray brace has ended writes no brace of its own.
  CmdMath(3);
  fprintRTF("}");
  CmdMath(5);
  SetTexMode(MODE_VERTICAL);
  CmdDisplayMath(4);
  fprintRTF("}");
  CmdDisplayMath(6);
  SetTexMode(MODE_MATH);
  PushString("(x)");
  CmdLeftRight(0);
  fprintRTF("}");
  CmdLeftRight(1);
  CmdArray(ON);
  fprintRTF("}");
  CmdArray(0);
  PopSource();
  EXPECT_EQ(Output(),
            "{}\\par\\par\n{\\pard\\tqc\\tx4320\\tqr\\tx8640\n\\tab }\\par\\par\n"
            "{\\field{\\*\\fldinst{EQ \\\\b (}"
            "{\\field{\\*\\fldinst{EQ \\\\a \\\\ac \\\\co0 (}");
  EXPECT_EQ(Flags().processing_fields, 0);
  EXPECT_EQ(Flags().processing_arrays, 0);
  SetTexMode(MODE_HORIZONTAL);

  // A closer ends only a group of its own kind, and each group once.
  CmdMath(3);
  CmdDisplayMath(6);
  CmdMath(5);
  CmdMath(5);
  EXPECT_EQ(Output(), "{}");
  SetTexMode(MODE_VERTICAL);
  CmdDisplayMath(4);
  SetTexMode(MODE_DISPLAYMATH);
  CmdDisplayMath(14);
  CmdDisplayMath(6);
  EXPECT_EQ(Output(), "\\par\\par\n{\\pard\\tqc\\tx4320\\tqr\\tx8640\n\\tab \\par\n}");
}

TEST_F(Math, DisplayedFormulasWithoutNumbers) {
  EXPECT_EQ(Run("$$x$$"), "\\par\n{\\pard\\tqc\\tx4320\\tab {\\i x}\\par\n}");
  EXPECT_EQ(GetTexMode(), MODE_VERTICAL);
  EXPECT_EQ(Run("\\[x\\]"),
            "\\par\\par\n{\\pard\\tqc\\tx4320\\tqr\\tx8640\n\\tab {\\i x}\\par\\par\n}");
  EXPECT_EQ(GetTexMode(), MODE_VERTICAL);
  EXPECT_EQ(Run("\\begin{displaymath}x\\end{displaymath}"),
            "{\\par\\par\n\\pard\\tqc\\tx4320\\tab {\\i x}\\par\n}");
  EXPECT_EQ(Run("\\begin{equation*}x\\end{equation*}"),
            "{\\par\\par\n\\pard\\tqc\\tx4320\\tab {\\i x}\\par\n}");
}

TEST_F(Math, TabStopsFollowTheTextWidth) {
  EXPECT_EQ(Run("\\begin{eqnarray}"), "{\\par\\par\n\\pard\\tqr\\tx3888\\tqc\\tx4320\\tql\\tx4752"
                                       "\\tqr\\tx8640\\tab ");
  Run("\\end{eqnarray}");
  EXPECT_EQ(Run("\\begin{eqnarray*}"),
            "{\\par\\par\n\\pard\\tqr\\tx3888\\tqc\\tx4320\\tql\\tx4752\\tab ");
  Run("\\end{eqnarray*}");
  setLength("textwidth", 6901);  // odd: halves and percentages truncate
  EXPECT_EQ(Run("\\begin{equation}"), "{\\par\\par\n\\pard\\tqc\\tx3450\\tqr\\tx6901\\tab ");
  EXPECT_EQ(Run("\\begin{eqnarray*}"),
            "{\\par\\par\n\\pard\\tqr\\tx3105\\tqc\\tx3450\\tql\\tx3795\\tab ");
}

TEST_F(Math, NumberedEquationWithLabel) {
  ASSERT_TRUE(CountersWork());
  setCounter("equation", 0);
  const std::string number = "1";
  Run("\\begin{equation}x");
  Flags().equation_label = "e1";  // what \label does in displaymath mode
  std::string out = Run("\\end{equation}", MODE_DISPLAYMATH);
  EXPECT_EQ(out, "\\tab{\\b0 ({\\*\\bkmkstart LBL_e1}" + number +
                     "{\\*\\bkmkend LBL_e1})}\\par\n}");
  EXPECT_TRUE(Flags().equation_label.empty()) << "the label is consumed";
  EXPECT_EQ(GetTexMode(), MODE_VERTICAL);
}

TEST_F(Math, UnnumberedDisplaysDoNotCount) {
  ASSERT_TRUE(CountersWork());
  setCounter("equation", 0);
  Run("\\begin{equation}a\\end{equation}");
  Run("\\begin{equation}b\\nonumber\\end{equation}");
  Run("\\begin{equation*}c\\end{equation*}");
  Run("\\begin{displaymath}c\\end{displaymath}");
  Run("$$d$$\\[e\\]");
  EXPECT_EQ(getCounter("equation"), 1);
  std::string out = Run("\\begin{equation}f\\end{equation}");
  EXPECT_NE(out.find("\\tab{\\b0 (2)}"), std::string::npos) << out;
}

TEST_F(Math, NonumberSuppressesTheNumber) {
  std::string out = Run("\\begin{equation}x\\nonumber\\end{equation}");
  EXPECT_EQ(out, "{\\par\\par\n\\pard\\tqc\\tx4320\\tqr\\tx8640\\tab {\\i x}\\par\n}");
  // The next display starts numbered again.
  out = Run("\\begin{equation}y\\end{equation}");
  EXPECT_NE(out.find("\\tab{\\b0 ("), std::string::npos) << out;
}

TEST_F(Math, NonumberOnlyWhereThereIsANumber) {
  struct Case {
    int tabular, eqnarray, suppressed;
  } cases[] = {{0, 0, 1}, {1, 1, 1}, {1, 0, 0}};
  for (const Case& c : cases) {
    Flags().processing_tabular = c.tabular;
    Flags().processing_eqnarray = c.eqnarray;
    Flags().suppress_equation_number = 0;
    CmdNonumber(15);
    EXPECT_EQ(Flags().suppress_equation_number, c.suppressed) << c.tabular << c.eqnarray;
  }
}

TEST_F(Math, EqnarrayRowsAreNumberedAtTheirEnds) {
  ASSERT_TRUE(CountersWork());
  setCounter("equation", 0);
  const std::string n1 = "1";
  const std::string n2 = "2";
  Run("\\begin{eqnarray}a&=&b");
  EXPECT_EQ(Flags().processing_eqnarray, 1);
  EXPECT_EQ(Flags().processing_tabular, 1);
  EXPECT_EQ(Flags().equation_column, 3);
  Flags().equation_label = "first";
  EqnarrayRowEnd();  // the line break of the row
  EXPECT_EQ(Output(), "\\tab({\\*\\bkmkstart LBL_first}" + n1 +
                          "{\\*\\bkmkend LBL_first})\\par\n\\tab ");
  EXPECT_EQ(Flags().equation_column, 1);
  // A row with one "&" gets one extra tab before its number.
  std::string out = Run("c&d\\end{eqnarray}", MODE_DISPLAYMATH);
  EXPECT_EQ(out, "{\\i c}\\tab {\\i d}\\tab \\tab{\\b0 (" + n2 + ")}\\par\n}");
  EXPECT_EQ(Flags().processing_eqnarray, 0);
  EXPECT_EQ(Flags().processing_tabular, 0);
}

TEST_F(Math, EqnarrayRowFlagsResetEachRow) {
  Run("\\begin{eqnarray}a&=&b\\nonumber");
  EqnarrayRowEnd();
  EXPECT_EQ(Output(), "\\par\n\\tab ");  // suppressed, yet the row still ends
  EXPECT_EQ(Flags().suppress_equation_number, 0);
  Run("c", MODE_DISPLAYMATH);
  EqnarrayRowEnd();
  EXPECT_NE(Output().find("\\tab \\tab \\tab("), std::string::npos);
  Run("\\end{eqnarray}", MODE_DISPLAYMATH);

  Run("\\begin{eqnarray*}a&=&b");
  EqnarrayRowEnd();
  EXPECT_EQ(Output(), "\\par\n\\tab ");
  EXPECT_EQ(Run("c\\end{eqnarray*}", MODE_DISPLAYMATH), "{\\i c}\\par\n}");
}

TEST_F(Math, ArrayIsAnEqField) {
  std::string out = Run(Sep("$\\begin{array}[t]{|c|l|}a & 1$SEP5\\end{array}$"));
  EXPECT_EQ(out, Sep("{{{\\field{\\*\\fldinst{EQ \\\\a \\\\ac \\\\co2 ({\\i a}$SEP1\\\\$SEP5)}}"
                     "{\\fldrslt{0}}}}}"));
  EXPECT_EQ(Flags().processing_fields, 0);
  EXPECT_EQ(Flags().processing_arrays, 0);
  // Every c, l and r counts, wherever it stands.
  out = Run("$\\begin{array}{lcr@{r}}x\\end{array}$");
  EXPECT_NE(out.find("\\\\co4 ("), std::string::npos) << out;
}

TEST_F(Math, StrayEndOfArrayLeavesTheCountersAtZero) {
  CmdArray(1);  // \end{array} with none open
  EXPECT_EQ(Flags().processing_fields, 0);
  EXPECT_EQ(Flags().processing_arrays, 0);
  EXPECT_EQ(Run(Sep("1$SEP2 & 3")), Sep("1$SEP2 & 3"));
}

// Whole documents: \label in the display and the line break of the rows.
TEST(MathDocument, EqnarrayRowsAndLabels) {
  RunResult r = ConvertBody(
      "\\begin{eqnarray}\na & = & b \\label{r1} \\\\\nc & = & d \\nonumber \\\\\ne & f\n"
      "\\end{eqnarray}\nNext");
  ASSERT_EQ(r.status, 0) << r.messages;
  std::string body = AfterHeader(r.rtf);
  // the page mark at the label, the number's bookmark after the tab
  EXPECT_NE(body.find("{\\i b}{\\v{\\*\\bkmkstart PR_r1}{\\*\\bkmkend PR_r1}}"
                      "\\tab({\\*\\bkmkstart LBL_r1}"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("{\\*\\bkmkend LBL_r1})\\par\n\\tab {\\i c}"), std::string::npos) << body;
  // The suppressed row still ends; the last gets its number at the end.
  EXPECT_NE(body.find("{\\i d}\\par\n\\tab {\\i e}\\tab {\\i f}\\tab \\tab{\\b0 ("),
            std::string::npos)
      << body;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
}

TEST(MathDocument, ArrayCellsAndRows) {
  RunResult r = ConvertBody(Sep("$\\begin{array}{cc} a & b \\\\\n c & 1$SEP5 \\end{array}$"));
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find(Sep("\\\\co2 ({\\i a}$SEP{\\i b}$SEP{\\i c}$SEP1\\\\$SEP5)}}")),
            std::string::npos)
      << r.rtf;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
}

TEST(MathDocument, FormulaLeftOpenInThePreambleClosesNothingInTheBody) {
  // Its group went to the diverted preamble output, not to the document.
  RunResult r = ConvertTex("\\documentclass{article}\n$x\n\\begin{document}\nA $ B\n\\end{document}\n");
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
  EXPECT_NE(r.rtf.find("B"), std::string::npos) << r.rtf;
}

TEST(MathDocument, DisplayEndsTheParagraphAndTheNextIsNotIndented) {
  RunResult r = ConvertBody("Text\n$$x$$\nmore\n\nNew paragraph.");
  ASSERT_EQ(r.status, 0) << r.messages;
  const std::string& body = r.rtf;
  size_t display = body.find("Text \\par\n{\\pard\\tqc\\tx");
  ASSERT_NE(display, std::string::npos) << body;
  size_t after = body.find("{\\i x}\\par\n}", display);
  ASSERT_NE(after, std::string::npos) << body;
  EXPECT_NE(body.find("\\fi0 more", after), std::string::npos) << body;
  EXPECT_EQ(body.find("\\fi0 New"), std::string::npos) << body;
}

// The plain text of a formula (a script's letter, a fraction's digits) is
// written at once, and the character loop's own way, which a trace level of
// 3 and up takes, must write the same.
TEST(MathDocument, PlainFormulaTextAsTheCharacterLoopWritesIt) {
  const char* const bodies[] = {
      "$x_1 + y^2$ and $a_{12}$, $x^{n}$, $x_ 3$, $x_\n3$, $x_{ k = 1 }$",
      "$x_i^2 y^{(a)} z_{i+1} w^{1/2} v_{*}$ $a^-$ $b_{x,y}$ $c_{x;y}$",
      "$\\frac{1}{n} + \\frac{a,b}{c;d} + \\frac{a}{\\alpha}$",
      "$\\int_0^1 f + \\sum_{k=1}^{n} a_k + \\prod_{i,j} b$",
      "$\\sqrt[3]{x} \\sqrt{2} \\binom{n}{k} \\boxed{a} \\overset{x}{y}$",
      "\\[ e^{-x^2} \\lim_{n} x^{2} \\frac{x^2}{y_{i+1}} e^{-x^{2}} e^{x_i^2} e^{x^} \\]",
      "\\begin{equation} a_1 = b^{c} \\end{equation}",
      "\\begin{align} a_1 &= b^2 \\\\ c &= d_{e} \\end{align}",
      "$\\begin{array}{cc} a_1 & b^2 \\\\ c & d \\end{array}$",
      "\\begin{tabular}{cc} $x_1$ & $y^{2}$ \\end{tabular}",
      "\\textsuperscript{1} x^2 _a text",
      "\\MakeShortVerb{\\|} $a_|b| + c^{|d|}$ \\DeleteShortVerb{\\|} $a_| b$",
      "\\iffalse $x_1$ \\fi $y_2$",
      // whole inline formulas: plain, and each way of being not quite
      "$a_6 + y^2$ $x^{a+b}_{c}$ $x'' = -y$ $x_$ $x^{}$ $x^ 2$ $x_{y$ z} $x^^41$",
      "$a_1\n+ b$ $a^b^c$ $x_{a_b}$ $x_\\alpha$ $x_{\\alpha}$ $a&b$ $x~y$ \\(a_1\\)",
      // a tab stop set after the formula stands where its characters end
      "\\begin{tabbing} $x_{a b c d e f g h i j k l} y_m$ \\= b \\\\ \\end{tabbing}",
      "\\begin{tabbing} $x_a y_b z_c w_d u_e v_f$ \\= b \\\\ \\end{tabbing}",
  };
  for (const char* mode : {"field", "eq"}) {
    for (const char* body : bodies) {
      RunResult quick = ConvertBody(body, "\\usepackage{amsmath}", {"-M", mode});
      RunResult traced = ConvertBody(body, "\\usepackage{amsmath}", {"-M", mode, "-d3"});
      EXPECT_EQ(quick.status, traced.status) << mode << " " << body;
      EXPECT_EQ(AfterHeader(quick.rtf), AfterHeader(traced.rtf)) << mode << " " << body;
    }
  }
}

}  // namespace

namespace {

TEST(MathRobustness, StrayClosersWriteNothing) {
  // A closer with nothing to close would end groups it never opened.
  for (const char* body : {"$\\right)$ after", "$a\\right] \\right)$ after"}) {
    RunResult r = ConvertBody(body);
    EXPECT_EQ(r.status, 0) << body << "\n" << r.messages;
    EXPECT_TRUE(BracesBalanced(r.rtf)) << body << "\n" << r.rtf;
    EXPECT_NE(r.rtf.find("after"), std::string::npos) << body;
  }
  // A stray closing command unbalances the document's groups, which is
  // fatal, but the closer itself must not end any group.
  for (const char* body : {"\\end{array} after", "a \\) b \\] c",
                           "\\begin{math} x $ y \\end{math} after",
                           "\\begin{equation} x $$ y \\end{equation} after"}) {
    RunResult r = ConvertBody(body);
    EXPECT_TRUE(BracesBalanced(r.rtf)) << body << "\n" << r.rtf;
    EXPECT_EQ(r.messages.find("PopFontSettings"), std::string::npos) << body << r.messages;
  }
}

}  // namespace
