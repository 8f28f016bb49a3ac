// The formula tree and its two writers: Office Math and linear text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "mathtext.h"
#include "mathtree.h"
#include "omml.h"

namespace {

using math::Node;
using math::NodeKind;

// A compact picture of a tree: leaves as their text, objects as
// (kind parts...), rows of several items in [ ].
std::string Dump(const Node& n) {
  // Prints the children in stored order, so an expected string also pins which slot each part sits
  // in. An empty slot still shows, because an empty row dumps as []: \sqrt{x} gives (sqrt x []).
  auto parts = [&](const char* head) {
    std::string s = std::string("(") + head;
    for (const Node& k : n.kids) s += " " + Dump(k);
    return s + ")";
  };
  switch (n.kind) {
    case NodeKind::kRow: {
      // A row of one item prints as that item alone, so {a} and a look the same here and the dump
      // can't tell whether a wrapping row is there. Rows of none or of several items keep their
      // brackets.
      if (n.kids.size() == 1) return Dump(n.kids[0]);
      std::string s = "[";
      for (size_t i = 0; i < n.kids.size(); ++i) s += (i ? " " : "") + Dump(n.kids[i]);
      return s + "]";
    }
    case NodeKind::kIdent:
      // Letters in the default alphabet stay bare; roman and double-struck get their own prefix,
      // and the remaining alphabets share "styled:", so a dump doesn't tell bold from script.
      // StyledLetters below covers those.
      switch (n.alphabet) {
        case math::Alphabet::kDefault: return n.text;
        case math::Alphabet::kRoman: return "rm:" + n.text;
        case math::Alphabet::kDoubleStruck: return "bb:" + n.text;
        default: return "styled:" + n.text;
      }
    case NodeKind::kNumber:
    case NodeKind::kOperator: return n.text;
    // The quotes make blanks inside text visible: \text{if } x must dump as "if " with its
    // trailing blank, then x.
    case NodeKind::kText: return "\"" + n.text + "\"";
    case NodeKind::kSpace: return "_";
    case NodeKind::kFraction: return parts(n.Has(math::kNoBar) ? "nobar" : "frac");
    // The radicand comes first and the degree second, the reverse of the source order: \sqrt[3]{x}
    // gives (root x 3).
    case NodeKind::kRoot: return parts(n.Has(math::kHasDegree) ? "root" : "sqrt");
    // Scripts have fixed slots: base at 0, subscript at 1, superscript at 2. The flags decide
    // which are printed, and the superscript is read from slot 2 even without a subscript, so a
    // node for x^2 must still hold three children. That is also why x^{2}_{i} and x_i^2 dump
    // alike.
    case NodeKind::kScripts:
      return std::string("(") + (n.Has(math::kHasSub) ? "sub" : "") +
             (n.Has(math::kHasSup) ? "sup" : "") + " " + Dump(n.kids[0]) +
             (n.Has(math::kHasSub) ? " " + Dump(n.kids[1]) : "") +
             (n.Has(math::kHasSup) ? " " + Dump(n.kids[2]) : "") + ")";
    // The string built here is a temporary, but it lives until the end of the full expression, so
    // the pointer stays valid during the call to parts. Limits that are absent print as [], then
    // the body follows.
    case NodeKind::kLargeOp: return parts((n.text + (n.Has(math::kLimits) ? "lim" : "")).c_str());
    case NodeKind::kFunction: return parts("fn");
    // The head joins the opening sign, the separators from \middle and the closing sign, in that
    // order. An invisible side adds nothing: \left. x \right| gives (fence| x).
    case NodeKind::kFenced: return parts(("fence" + n.text + n.text3 + n.text2).c_str());
    // The text holds the column letters, such as lc. A plain matrix has none and prints just
    // "array:".
    case NodeKind::kArray: return parts(("array:" + n.text).c_str());
    case NodeKind::kAccent: return parts("acc");
    case NodeKind::kBar: return parts(n.Has(math::kTop) ? "over" : "under");
    case NodeKind::kGroupChr: return parts("brace");
    // The base is the first child and the part above or below it the second, so \overset{!}{=}
    // dumps as (stackup = !).
    case NodeKind::kStack: return parts(n.Has(math::kTop) ? "stackup" : "stackdown");
    case NodeKind::kBox: return parts("box");
  }
  // Reached only by a kind without a case above. It gives the function a value there and makes
  // such a node show up as a mismatch.
  return "?";
}

// The cases run inline, and each must parse without a warning as well as give the right tree. In
// the \sum case the body ends at the relation: i becomes the operator's last child, while = and 0
// stay beside it in the outer row.
TEST(MathTree, ParsesEachConstructOnce) {
  struct Case {
    // The LaTeX source; the tree below it is the output of Dump, with symbols spelled as UTF-8
    // bytes.
    const char* in;
    const char* tree;
  } cases[] = {
      {"x+1", "[x + 1]"},
      {"3.14x", "[3.14 x]"},
      {"a-b", "[a \xE2\x88\x92 b]"},
      {"\\frac{a}{b+c}", "(frac a [b + c])"},
      {"\\frac12", "(frac 1 2)"},
      {"a \\over b", "(frac a b)"},
      {"\\sqrt{x}", "(sqrt x [])"},
      {"\\sqrt[3]{x}", "(root x 3)"},
      {"x^2", "(sup x 2)"},
      {"x_i^2", "(subsup x i 2)"},
      {"x^{2}_{i}", "(subsup x i 2)"},
      {"f'", "(sup f \xE2\x80\xB2)"},
      {"(x+1)^2", "(sup [( x + 1 )] 2)"},
      {"{}_1^2X", "[(subsup [] 1 2) X]"},
      // a large operator takes the items up to the next relation as its body
      {"\\sum_{i=1}^n i = 0", "[(\xE2\x88\x91 [i = 1] n i) = 0]"},
      {"\\int_0^1 f\\,dx", "(\xE2\x88\xAB 0 1 [f _ d x])"},
      {"\\int\\limits_0^1 f",
       "(\xE2\x88\xAB"
       "lim 0 1 f)"},
      {"\\sin x", "(fn rm:sin x)"},
      {"\\sin(x+y)", "(fn rm:sin [( x + y )])"},
      {"\\lim_{x\\to 0} f", "(fn (sub rm:lim [x \xE2\x86\x92 0]) f)"},
      {"\\left( x \\right]", "(fence(] x)"},
      {"\\left\\langle a \\middle| b \\right\\rangle", "(fence\xE2\x9F\xA8|\xE2\x9F\xA9 a b)"},
      {"\\left. x \\right|", "(fence| x)"},
      {"\\begin{array}{lc} a & b \\\\ c & d \\end{array}", "(array:lc [a b] [c d])"},
      {"\\begin{pmatrix} 1 & 0 \\end{pmatrix}", "(fence() (array: [1 0]))"},
      {"\\begin{cases} 1 & x>0 \\\\ 0 & \\text{else} \\end{cases}",
       "(fence{ (array:ll [1 [x > 0]] [0 \"else\"]))"},
      {"\\hat{x}", "(acc x)"},
      {"\\overline{AB}", "(over [A B])"},
      {"\\underbrace{a+b}_{k}", "(stackdown (brace [a + b]) k)"},
      {"\\overset{!}{=}", "(stackup = !)"},
      {"\\binom nk", "(fence() (nobar n k))"},
      {"\\text{if } x", "[\"if \" x]"},
      {"\\mathrm{d}x", "[rm:d x]"},
      {"a\\quad b", "[a _ b]"},
      {"\\alpha\\leq\\infty", "[\xCE\xB1 \xE2\x89\xA4 \xE2\x88\x9E]"},
      {"{\\rm d} x", "[rm:d x]"},
      {"a \\xrightarrow{f} b", "[a (stackup \xE2\x86\x92 f) b]"},
      {"\\xleftarrow[u]{v}", "(stackdown (stackup \xE2\x86\x90 v) u)"},
      {"\\sum_{\\substack{i<n \\\\ j}} a", "(\xE2\x88\x91 (array:c [i < n] j) [] a)"},
      {"\\begin{rcases} a \\\\ b \\end{rcases}", "(fence} (array:ll a b))"},
      {"a \\pod{2}", "[a (fence() 2)]"},
      {"\\sideset{_a}{^b}\\sum x", "[(sub [] a) (\xE2\x88\x91 [] b x)]"},
      {"\\dfrac{a}{b}+\\tfrac12+\\cfrac{1}{x}", "[(frac a b) + (frac 1 2) + (frac 1 x)]"},
      {"\\genfrac{[}{]}{0pt}{}{n}{k}", "(fence[] (nobar n k))"},
      {"\\genfrac{}{}{1pt}{0}{a}{b}", "(frac a b)"},
      {"\\boxed{x=1}", "(box [x = 1])"},
      {"\\Hat{\\Hat{A}}", "(acc (acc A))"},
      {"\\not= \\not\\in", "[=\xCC\xB8 \xE2\x88\x88\xCC\xB8]"},
      {"\\mathinner{x}\\smash[b]{y}", "[x y]"},
      {"\\underrightarrow{ab}", "(brace [a b])"},
      {"\\sqrt[\\leftroot{-2}\\uproot{2}\\beta]{k}", "(root k \xCE\xB2)"},
      {"\\begin{smallmatrix} a&b\\\\c&d \\end{smallmatrix}", "(array: [a b] [c d])"},
      {"\\begin{Bmatrix} a \\end{Bmatrix}", "(fence{} (array: a))"},
      {"\\begin{vmatrix} a \\end{vmatrix}", "(fence|| (array: a))"},
      {"\\begin{bmatrix} a & \\hdotsfor{2} \\end{bmatrix}", "(fence[] (array: [a \xE2\x8B\xAF]))"},
      {"\\begin{align*} a &= b \\end{align*}", "(array:rlrlrlrl [a [= b]])"},
      {"\\idotsint f", "(\xE2\x88\xAB [] [] [\xE2\x8B\xAF (\xE2\x88\xAB [] [] f)])"},
      {"\\ifx aa x\\else y\\fi z", "[x z]"},
      {"\\ifx ab x\\else y\\fi z", "[y z]"},
      {"\\ifx ab x\\fi z", "z"},
  };
  for (const Case& c : cases) {
    math::Parsed p = math::ParseMath(c.in, false);
    EXPECT_EQ(Dump(p.root), c.tree) << c.in;
    // Indexing the first warning is fine although the list is normally empty: the message after an
    // EXPECT macro is evaluated only when the check fails, and then there is at least one warning.
    EXPECT_TRUE(p.warnings.empty()) << c.in << ": " << p.warnings[0];
  }
}

// Broken input must still give a tree that holds the readable parts. A missing argument becomes an
// empty row, as in (frac a []), and an unmatched \right leaves its bracket as an ordinary item.
TEST(MathTree, FaultsKeepEveryPartAndWarn) {
  struct Case {
    const char* in;
    const char* tree;
    // A piece of the expected message, looked for in the first warning only; later warnings are
    // not checked.
    const char* warning;
  } cases[] = {
      {"\\left( a + b", "(fence( [a + b])", "\\left without \\right"},
      {"a \\right) b", "[a ) b]", "\\right without \\left"},
      {"a & b", "[a _ b]", "stray &"},
      {"\\frac{a}", "(frac a [])", "missing argument of \\frac"},
      {"\\frac{a", "(frac a [])", "unbalanced {"},
      {"a } b", "[a b]", "unbalanced }"},
      {"\\foo x", "[rm:foo x]", "unknown command \\foo"},
      {"\\begin{matrix} a & b", "(array: [a b])", "without \\end"},
      {"{\\left( x } \\right)", "[(fence( x) )]", "\\left without \\right"},
  };
  for (const Case& c : cases) {
    math::Parsed p = math::ParseMath(c.in, false);
    EXPECT_EQ(Dump(p.root), c.tree) << c.in;
    // ASSERT rather than EXPECT, because the next line reads the first warning. It leaves the
    // whole test, so the cases after a failing one don't run.
    ASSERT_FALSE(p.warnings.empty()) << c.in;
    EXPECT_NE(p.warnings[0].find(c.warning), std::string::npos) << c.in << ": " << p.warnings[0];
  }
}

// The nesting depth must be bounded whichever construct does the nesting, so the units cover a
// plain group, a command argument, a fence, a root and a script. A new construct that can nest
// belongs in this list.
TEST(MathTree, DeepNestingEndsWithAWarning) {
  for (const char* unit : {"{", "\\frac{", "\\left(", "\\sqrt{", "x^{"}) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += unit;
    math::Parsed p = math::ParseMath(deep, false);
    // The warning is searched for in the whole list because the unclosed groups may raise others.
    // The match is on the full text, so rewording the message breaks this test.
    EXPECT_NE(std::find(p.warnings.begin(), p.warnings.end(), "formula nested too deeply"),
              p.warnings.end())
        << unit;
    // The writer walks the same tree, so this also checks that what is left after the cut is
    // shallow enough to be written.
    EXPECT_FALSE(math::OfficeMath(p.root, false).empty());
  }
}

TEST(MathTree, DisplaysTakeLimitsAboveAndBelow) {
  // The second argument selects display mode. There \sum gets the limits flag and dumps with
  // "lim", \int keeps its scripts at the side, and the subscript of \max turns from a script into
  // a stack below the name. The missing upper limit stays as [].
  EXPECT_EQ(Dump(math::ParseMath("\\sum_i a", true).root), "(\xE2\x88\x91lim i [] a)");
  EXPECT_EQ(Dump(math::ParseMath("\\int_0^1 a", true).root), "(\xE2\x88\xAB 0 1 a)");
  EXPECT_EQ(Dump(math::ParseMath("\\max_i a", true).root), "(fn (stackdown rm:max i) a)");
}

TEST(MathTree, DisplayLinesCellsLabelsAndNumbers) {
  math::Parsed p =
      math::ParseDisplay("a & = & b \\label{first} \\\\\n c & = & d \\nonumber \\\\ e \\\\");
  ASSERT_EQ(p.rows.size(), 3u);
  EXPECT_EQ(p.rows[0].cells.size(), 3u);
  // The label is stored on the row and taken out of the cell, so only b is left of "b
  // \label{first}".
  EXPECT_EQ(Dump(p.rows[0].cells[2]), "b");
  EXPECT_EQ(p.rows[0].label, "first");
  EXPECT_FALSE(p.rows[0].no_number);
  EXPECT_TRUE(p.rows[1].no_number);
  EXPECT_EQ(p.rows[2].cells.size(), 1u);
  EXPECT_TRUE(p.warnings.empty());
  // tags stand for numbers; \intertext is a line of text before its row
  p = math::ParseDisplay("a \\tag{A} \\\\ \\intertext{so} b \\tag*{$\\ast$}");
  ASSERT_EQ(p.rows.size(), 2u);
  // The tag is optional. The fallback "none" turns a missing tag into a readable mismatch instead
  // of an access to an empty optional.
  EXPECT_EQ(p.rows[0].tag.value_or("none"), "A");
  EXPECT_FALSE(p.rows[0].tag_starred);
  EXPECT_EQ(p.rows[1].text_before, "so");
  // A tag is kept as source text, dollar signs included, and not parsed into a tree.
  EXPECT_EQ(p.rows[1].tag.value_or("none"), "$\\ast$");
  EXPECT_TRUE(p.rows[1].tag_starred);
  p = math::ParseDisplay("a \\tag{1} \\tag{2}");
  ASSERT_FALSE(p.warnings.empty());
  EXPECT_NE(p.warnings[0].find("\\tag twice"), std::string::npos);
  // an array's lines inside a line are the array's own
  p = math::ParseDisplay("x = \\begin{array}{c} 1 \\\\ 2 \\end{array} \\\\ y");
  // The break between 1 and 2 belongs to the array; only the one after \end{array} splits the
  // display. Splitting at each break would give three rows.
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(Dump(p.rows[0].cells[0]), "[x = (array:c 1 2)]");
}

TEST(MathTree, UserCommandsExpandWithTheirArguments) {
  // The lookup answers with a command's body, its number of arguments and an optional default. An
  // empty result means that the name is no user command, so \in and \mathbb keep their built-in
  // meaning.
  math::MacroLookup macros = [](const std::string& name) -> std::optional<math::Macro> {
    if (name == "R") return math::Macro{"\\mathbb{R}", 0, std::nullopt};
    if (name == "norm") return math::Macro{"\\left\\| #1 \\right\\|", 1, std::nullopt};
    // A default makes the first argument optional and bracketed. \pow{y} puts 2 in #1 and y in #2,
    // giving y^{2}; \pow[3]{z} gives z^{3}.
    if (name == "pow") return math::Macro{"#2^{#1}", 2, std::string("2")};
    if (name == "loop") return math::Macro{"\\loop", 0, std::nullopt};
    if (name == "wt") return math::Macro{"\\widetilde", 0, std::nullopt};
    if (name == "abs") return math::Macro{"\\left\\lvert#1\\right\\rvert", 1, std::nullopt};
    // With the default, #1 is \right, the two tokens after \ifx match and \left. is kept: \left. f
    // \right\rvert, a fence. With [\big] they differ, \left. is skipped and f \big\rvert remains,
    // a plain bar. Keeping \left. there would leave a fence without its end.
    if (name == "eval")
      return math::Macro{"\\relax\\ifx#1\\right\\relax \\left.\\fi#2#1\\rvert", 2,
                         std::string("\\right")};
    return std::nullopt;
  };
  // The superscript attaches to the result of the expansion, so the styled R is the base of n.
  EXPECT_EQ(Dump(math::ParseMath("x\\in\\R^n", false, macros).root),
            "[x \xE2\x88\x88 (sup bb:R n)]");
  EXPECT_EQ(Dump(math::ParseMath("\\norm{v}", false, macros).root),
            "(fence\xE2\x80\x96\xE2\x80\x96 v)");
  EXPECT_EQ(Dump(math::ParseMath("\\pow{y} \\pow[3]{z}", false, macros).root),
            "[(sup y 2) (sup z 3)]");
  // the text takes the command's place: its argument follows it
  EXPECT_EQ(Dump(math::ParseMath("\\wt{u}_h", false, macros).root), "(sub (acc u) h)");
  // A command without braces serves as a whole script: its full body becomes the subscript, not
  // just the first token of it.
  EXPECT_EQ(Dump(math::ParseMath("P_\\R", false, macros).root), "(sub P bb:R)");
  // an argument after a command name is a token of its own, as in TeX
  EXPECT_EQ(Dump(math::ParseMath("\\abs{Du}x", false, macros).root),
            "[(fence|| [D u]) x]");
  // \ifx in a command's body compares the argument with a token
  EXPECT_EQ(Dump(math::ParseMath("\\eval{f}_{t=1} \\eval[\\big]{f}", false, macros).root),
            "[(sub (fence| f) [t = 1]) f |]");
  // a command that calls itself ends instead of running forever
  EXPECT_EQ(Dump(math::ParseMath("\\loop x", false, macros).root), "x");
}

// Most expected values follow from a block start plus an offset: bold a is 0x1D400 + 26 = 0x1D41A.
// Italic h, double-struck R and script L are exceptions, since Unicode has them in its Letterlike
// Symbols block and leaves their places in the mathematical alphabets unassigned. A character with
// no styled form, such as +, comes back unchanged.
TEST(MathTree, StyledLetters) {
  struct Case {
    char32_t in;
    math::Alphabet alphabet;
    char32_t out;
  } cases[] = {
      {'A', math::Alphabet::kBold, 0x1D400},
      {'a', math::Alphabet::kBold, 0x1D41A},
      {'0', math::Alphabet::kBold, 0x1D7CE},
      {'h', math::Alphabet::kItalic, 0x210E},
      {'R', math::Alphabet::kDoubleStruck, 0x211D},
      {'x', math::Alphabet::kDoubleStruck, 0x1D569},
      {'L', math::Alphabet::kScript, 0x2112},
      {'A', math::Alphabet::kScript, 0x1D49C},
      {'g', math::Alphabet::kFraktur, 0x1D524},
      {'1', math::Alphabet::kMono, 0x1D7F7},
      {'+', math::Alphabet::kBold, '+'},
      {'x', math::Alphabet::kDefault, 'x'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(math::StyledLetter(c.in, c.alphabet), c.out) << static_cast<int>(c.in);
}

// Passes one display flag to both the parser and the writer, so that limits and the outer wrapper
// agree. Parse warnings are dropped, which lets the broken formulas below use it too.
std::string Omml(const char* latex, bool display = false) {
  return math::OfficeMath(math::ParseMath(latex, display).root, display);
}

TEST(OfficeMath, ObjectsAndRuns) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"x", "{\\mmath{\\*\\moMath{\\mr x}}}"},
      {"\\frac{a}{b}",
       "{\\mmath{\\*\\moMath{\\mf{\\mfPr{\\mctrlPr}}{\\mnum{\\mr a}}{\\mden{\\mr b}}}}}"},
      {"\\sqrt x",
       "{\\mmath{\\*\\moMath{\\mrad{\\mradPr{\\mdegHide 1}{\\mctrlPr}}{\\mdeg}"
       "{\\me{\\mr x}}}}}"},
      {"x_i^2",
       "{\\mmath{\\*\\moMath{\\msSubSup{\\msSubSupPr{\\mctrlPr}}{\\me{\\mr x}}"
       "{\\msub{\\mr i}}{\\msup{\\mr 2}}}}}"},
      {"\\left[ x \\right.",
       "{\\mmath{\\*\\moMath{\\md{\\mdPr{\\mbegChr [}{\\mendChr }"
       "{\\mctrlPr}}{\\me{\\mr x}}}}}"},
      {"\\hat x",
       "{\\mmath{\\*\\moMath{\\macc{\\maccPr{\\mchr \\u770?}{\\mctrlPr}}"
       "{\\me{\\mr x}}}}}"},
      // symbols as Unicode escapes, letters beyond the first plane as pairs
      {"\\alpha\\to\\mathbf{v}", "{\\mmath{\\*\\moMath{\\mr \\u945?\\u8594?\\u-10187?\\u-9169?}}}"},
      // letters apart, or two of them would read as a word (in, to, over)
      {"in", "{\\mmath{\\*\\moMath{\\mr i}{\\mr n}}}"},
      {"2a+b", "{\\mmath{\\*\\moMath{\\mr 2a+b}}}"},
      // text is upright and kept literally; its outer blanks must survive
      {"\\text{ if }", "{\\mmath{\\*\\moMath{\\mr\\mnor \\u160?if\\u160?}}}"},
      {"\\text{say \"x\"}", "{\\mmath{\\*\\moMath{\\mr\\mnor say \\u8221?x\\u8221?}}}"},
      // an operator alone, ending an argument or opening it with a relation
      {"x^+",
       "{\\mmath{\\*\\moMath{\\msSup{\\msSupPr{\\mctrlPr}}{\\me{\\mr x}}"
       "{\\msup{\\mr\\mnor +}}}}}"},
      {"= b", "{\\mmath{\\*\\moMath{\\mr\\mnor =}{\\mr b}}}"},
      {"-b", "{\\mmath{\\*\\moMath{\\mr \\u8722?b}}}"},
      // a bracket without partner in its argument
      {"[0,1)", "{\\mmath{\\*\\moMath{\\mr\\mnor [}{\\mr 0,1}{\\mr\\mnor )}}}"},
      {"f(x)", "{\\mmath{\\*\\moMath{\\mr f(x)}}}"},
      {"|x|", "{\\mmath{\\*\\moMath{\\mr \\u8739?x\\u8739?}}}"},
      {"\\{x\\}", "{\\mmath{\\*\\moMath{\\mr \\{x\\}}}}"},
      {"a\\%", "{\\mmath{\\*\\moMath{\\mr a}{\\mr\\mnor %}}}"},
      {"\\sin x",
       "{\\mmath{\\*\\moMath{\\mfunc{\\mfuncPr{\\mctrlPr}}{\\mfName{\\mr sin}}"
       "{\\me{\\mr x}}}}}"},
      {"\\det A",
       "{\\mmath{\\*\\moMath{\\mfunc{\\mfuncPr{\\mctrlPr}}{\\mfName{\\mr\\mnor det}}"
       "{\\me{\\mr A}}}}}"},
      {"\\sin", "{\\mmath{\\*\\moMath{\\mr\\mnor sin}}}"},
      {"\\int",
       "{\\mmath{\\*\\moMath{\\mnary{\\mnaryPr{\\mchr \\u8747?}{\\*\\mlimLoc subSup}"
       "{\\msubHide 1}{\\msupHide 1}{\\mctrlPr}}{\\msub}{\\msup}"
       "{\\me{\\mr\\mnor \\u160?}}}}}"},
      {"\\begin{matrix} a & \\\\ c & d \\end{matrix}",
       "{\\mmath{\\*\\moMath{\\mm{\\mmPr{\\*\\mmcs{\\mmc{\\mmcPr{\\mcount1}{\\mmcJc center}}}"
       "{\\mmc{\\mmcPr{\\mcount1}{\\mmcJc center}}}}{\\mctrlPr}}"
       "{\\mmr{\\me{\\mr a}}{\\me{\\mr \\u160?}}}{\\mmr{\\me{\\mr c}}{\\me{\\mr d}}}}}}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Omml(c.in), c.out) << c.in;
}

TEST(OfficeMath, DisplaysAndOperatorsLibreOfficeCannotDraw) {
  // Display mode adds the \moMathPara wrapper and places the limits with undOvr, where the inline
  // \int above has subSup. Both limits are present, so neither Hide property appears.
  EXPECT_EQ(Omml("\\sum_{i}^{n} i", true),
            "{\\mmath{\\*\\moMathPara{\\*\\moMath{\\mnary{\\mnaryPr{\\mchr \\u8721?}"
            "{\\*\\mlimLoc undOvr}{\\mctrlPr}}{\\msub{\\mr i}}{\\msup{\\mr n}}{\\me{\\mr i}}}}}}");
  // a union with limits: the sign stacked with its limits, then the body
  EXPECT_EQ(Omml("\\bigcup_{i} A", true),
            "{\\mmath{\\*\\moMathPara{\\*\\moMath{\\mlimLow{\\mlimLowPr{\\mctrlPr}}"
            "{\\me{\\mr \\u8899?}}{\\mlim{\\mr i}}}{\\mr A}}}}");
  // The limit is part of the function's name: the \mlimLow object sits inside \mfName, and f stays
  // in the argument slot.
  EXPECT_EQ(Omml("\\lim_{x\\to0} f", true),
            "{\\mmath{\\*\\moMathPara{\\*\\moMath{\\mfunc{\\mfuncPr{\\mctrlPr}}{\\mfName"
            "{\\mlimLow{\\mlimLowPr{\\mctrlPr}}{\\me{\\mr lim}}{\\mlim{\\mr x\\u8594?0}}}}"
            "{\\me{\\mr f}}}}}}");
}

// Every group opened is closed, whatever the formula.
TEST(OfficeMath, GroupsBalanceOnBrokenFormulas) {
  // Most of these stop in the middle of a construct. In C++ spelling "\\\\" is a LaTeX line break
  // and "\\" a single backslash with nothing after it.
  const char* inputs[] = {"\\left(",
                          "\\right)",
                          "}{",
                          "\\frac",
                          "x^",
                          "\\sqrt[",
                          "\\begin{array}{c",
                          "&&\\\\",
                          "\\left\\{ \\middle",
                          "\\text{$x",
                          "{{{",
                          "\\}\\{",
                          "\\\\",
                          "\\"};
  for (const char* in : inputs) {
    std::string out = Omml(in);
    int depth = 0;
    bool negative = false;
    for (size_t i = 0; i < out.size(); ++i) {
      // Skips the character after a backslash, so the escaped braces \{ and \} are not counted as
      // groups. For a control word such as \mr this only passes over its first letter.
      if (out[i] == '\\') {
        ++i;
        continue;
      }
      if (out[i] == '{') ++depth;
      // Noted apart from the final depth because "}{" also ends at zero. The decrement runs only
      // for a closing brace, as && stops before it otherwise.
      if (out[i] == '}' && --depth < 0) negative = true;
    }
    EXPECT_EQ(depth, 0) << in << ": " << out;
    EXPECT_FALSE(negative) << in << ": " << out;
  }
}

// Brackets are added only where a part has several items: a/b needs none, but a+1 over 2 without
// them would read as a+1/2. Matrix cells are joined by commas and rows by semicolons, inside the
// fence's own brackets.
TEST(LinearText, ReadableInOneLine) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\\frac{a}{b}", "a/b"},
      {"\\frac{a+1}{2}", "(a+1)/2"},
      {"\\sqrt{x+1}", "\xE2\x88\x9A(x+1)"},
      {"\\sqrt[3]{x}", "\xE2\x88\x9A[3]x"},
      {"\\sum_{i=1}^n i", "\xE2\x88\x91_(i=1)^n i"},
      {"x_i^2", "x_i^2"},
      {"\\left( a, b \\right)", "(a, b)"},
      {"\\sin x", "sin x"},
      {"\\mathbb{R}", "\xE2\x84\x9D"},
      {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}", "(a, b; c, d)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(math::LinearText(math::ParseMath(c.in, false).root), c.out) << c.in;
}

TEST(RtfText, EscapesEverythingButPlainAscii) {
  std::string out;
  math::AppendRtfText(out, "a{b}\\c \xCE\xB1 \xF0\x9D\x90\x80 \xE9");
  // the last byte is no UTF-8: read as Latin-1 (e acute)
  EXPECT_EQ(out, "a\\{b\\}\\\\c \\u945? \\u-10187?\\u-9216? \\u233?");
}

}  // namespace
