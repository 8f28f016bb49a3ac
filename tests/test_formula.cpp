// Reading the source of a formula from the input, and finding its end ahead.
#include <gtest/gtest.h>

#include "formula.h"
#include "harness.h"
#include "parser.h"

namespace {

// Checks how the extent of a formula is found, in two settings. ReadFormulaSource consumes the
// live input, so its test pushes a string as the source, reads the formula, drains what is left
// and pops the source again. The other functions look ahead in a plain string and leave the input
// alone, so they need no fixture.
class FormulaSourceTest : public ModuleTest {};

TEST_F(FormulaSourceTest, ReadsUpToTheCloserAndLeavesIt) {
  // A closer counts only at the formula's own level: an escaped dollar or one inside the braces of
  // \text is part of the formula, but one after a double backslash closes it. A comment is dropped
  // together with its line end, which leaves the two blanks in "x  y".
  struct Case {
    const char* in;
    const char* closer;
    bool inline_formula;
    const char* text;
    bool closed;
    const char* rest;
  } cases[] = {
      {"x+1$ after", "$", true, "x+1", true, "$ after"},
      {"a\\$b$", "$", true, "a\\$b", true, "$"},
      {"a\\\\$", "$", true, "a\\\\", true, "$"},
      {"\\text{if $x$} y$", "$", true, "\\text{if $x$} y", true, "$"},
      {"a $$ b", "$$", false, "a ", true, "$$ b"},
      {"f(x)\\) z", "\\)", true, "f(x)", true, "\\) z"},
      {"x % note $\n y\\]", "\\]", false, "x  y", true, "\\]"},
      {"a\\\\ b\\end{eqnarray}", "\\end{eqnarray}", false, "a\\\\ b", true, "\\end{eqnarray}"},
      {"a\\endgroup\\end{x}", "\\end{x}", false, "a\\endgroup", true, "\\end{x}"},
      // a blank line ends an inline formula that was not closed
      {"x+1\n\nNext", "$", true, "x+1", false, "\n\nNext"},
      {"x+1", "$", true, "x+1", false, ""},
  };
  for (const Case& c : cases) {
    PushString(c.in);
    FormulaSource source = ReadFormulaSource(c.closer, c.inline_formula);
    std::string rest;
    // Reads on until the pushed string is used up, to show that the closer itself was left for the
    // caller.
    for (char ch = getTexChar(); ch != '\0'; ch = getTexChar()) rest += ch;
    PopSource();
    EXPECT_EQ(source.text, c.text) << c.in;
    EXPECT_EQ(source.closed, c.closed) << c.in;
    EXPECT_EQ(rest, c.rest) << c.in;
  }
}

TEST(FormulaEnds, MatchingRightAndEndArray) {
  struct Case {
    // The numbers are offsets just past the end found, delimiter included: in "x \right) y" the
    // command starts at 2, takes six characters, and the parenthesis makes it 9. Inner pairs are
    // passed over, and \rightarrow is not taken for \right.
    const char* in;
    long right;  // -1: none
    long array;
  } cases[] = {
      {"x \\right) y", 9, -1},
      {"x \\right\\rangle y", 15, -1},
      {"\\left[ a \\right] \\right.", 24, -1},
      {"\\rightarrow \\right)", 19, -1},
      {"a & b \\end{array} c", -1, 17},
      {"\\begin{array}{c} 1 \\end{array} \\end{array}", -1, 42},
      {"\\begin{matrix} 1 \\end{matrix} \\end{array}", -1, 41},
      {"% \\right)\n x", -1, -1},
  };
  for (const Case& c : cases) {
    std::optional<size_t> right = MatchingRightEnd(c.in);
    std::optional<size_t> array = MatchingEndArray(c.in);
    EXPECT_EQ(right ? static_cast<long>(*right) : -1, c.right) << c.in;
    EXPECT_EQ(array ? static_cast<long>(*array) : -1, c.array) << c.in;
  }
}

TEST(FormulaEnds, SplitAlignment) {
  using Lines = std::vector<std::vector<std::string>>;
  // The double backslash at the end closes the second line and does not start an empty third one.
  EXPECT_EQ(SplitAlignment("a &= b \\\\ c &= d \\\\"), (Lines{{"a ", "= b "}, {" c ", "= d "}}));
  // inner braces and environments keep their "&" and "\\\\"
  EXPECT_EQ(SplitAlignment("{a & b} & \\begin{matrix} 1 & 2 \\\\ 3 \\end{matrix}"),
            (Lines{{"{a & b} ", " \\begin{matrix} 1 & 2 \\\\ 3 \\end{matrix}"}}));
  // what the display's numbering reads is taken out
  EXPECT_EQ(SplitAlignment("x \\label{a} \\tag*{A} \\notag \\\\[2pt] \\intertext{so} y"),
            (Lines{{"x    "}, {"  y"}}));
}

TEST(FormulaEnds, HoldsMath) {
  // An opening of display math counts just as a dollar does; an escaped percent sign or a text
  // command does not.
  EXPECT_TRUE(HoldsMath("a $x$"));
  EXPECT_TRUE(HoldsMath("\\begin{equation*}"));
  EXPECT_TRUE(HoldsMath("\\[x\\]"));
  EXPECT_FALSE(HoldsMath("plain \\textbf{text} 5\\%"));
}

}  // namespace
