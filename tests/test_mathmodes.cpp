// The three ways of writing formulas (-M field, omml, eq), end to end, and
// the Office Math of every example checked against the RTF math words.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

namespace {

// Converts formulas with -M field, omml or eq and checks the form each mode gives them: an EQ
// field with an Office Math result, an Office Math object, or the EQ field alone. Body serves the
// runs that must succeed and returns the text after the header, while tests that need warnings or
// another status read the RunResult themselves. CheckMathZones walks the \mmath groups of an
// output and looks up their control words in MathWords. The example documents go through the built
// executables, the other tests through the harness.
std::string Body(const std::string& body, const std::string& mode,
                 const std::string& preamble = "") {
  RunResult r = ConvertBody(body, preamble, {"-M", mode});
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << body;
  return AfterHeader(r.rtf);
}

// The search goes on one character after the start of each match, so overlapping matches count
// too: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Each case names pieces that must appear and pieces that must not, since the modes differ as much
// in what they leave out: omml writes no \field and eq no \mmath. An eq field still has a result,
// either empty or {0}, depending on the command.
TEST(MathModes, EachModeWritesItsForm) {
  struct Case {
    const char* body;
    const char* mode;
    std::vector<const char*> present;
    std::vector<const char*> absent;
  } cases[] = {
      {"$\\frac{a}{b}$",
       "field",
       {"{\\field{\\*\\fldinst  EQ \\\\F({\\i a}",
        ")}{\\fldrslt {\\mmath{\\*\\moMath{\\mf{\\mfPr"
        "{\\mctrlPr}}{\\mnum{\\mr a}}{\\mden{\\mr b}}}}}}}"},
       {}},
      {"$\\frac{a}{b}$",
       "omml",
       {"{{\\mmath{\\*\\moMath{\\mf{\\mfPr{\\mctrlPr}}{\\mnum{\\mr a}}{\\mden{\\mr b}}}}}}"},
       {"\\field"}},
      {"$\\frac{a}{b}$", "eq", {")}{\\fldrslt }}"}, {"{\\mmath{"}},
      // the text of a formula outside fields stays as it was in field mode
      {"$x^2$", "field", {"{\\i x}{\\up"}, {"{\\mmath{"}},
      {"$x^2$", "omml", {"\\msSup"}, {"\\up"}},
      {"$\\left( x \\right)$",
       "field",
       {"{\\field{\\*\\fldinst{EQ \\\\b (", "{\\fldrslt{{\\mmath{\\*\\moMath{\\md"},
       {"{0}"}},
      {"$\\left( x \\right)$", "eq", {")}}{\\fldrslt{0}}}"}, {"{\\mmath{"}},
      {"$\\begin{array}{cc} a & b \\end{array}$",
       "field",
       {"\\fldrslt{{\\mmath{\\*\\moMath{\\mm"},
       {}},
      {"$\\sum_{i=1}^{n} i$",
       "field",
       {"\\mnary{\\mnaryPr{\\mchr \\u8721?}", "{\\me{\\mr\\mnor \\u160?}}"},
       {}},
      {"\\(x\\) and \\begin{math}y\\end{math}",
       "omml",
       {"{{\\mmath{\\*\\moMath{\\mr x}}}}", "{{\\mmath{\\*\\moMath{\\mr y}}}}"},
       {"{\\i "}},
      {"\\[ \\sqrt[3]{y} \\]",
       "omml",
       {"\\tab {\\mmath{\\*\\moMathPara{\\*\\moMath{\\mrad{\\mradPr{\\mctrlPr}}{\\mdeg{\\mr 3}}"},
       {}},
      {"$$ \\int_0^1 f $$", "omml", {"{\\mmath{\\*\\moMathPara{\\*\\moMath{\\mnary"}, {}},
  };
  for (const Case& c : cases) {
    std::string out = Body(c.body, c.mode);
    for (const char* p : c.present)
      EXPECT_NE(out.find(p), std::string::npos) << c.mode << " " << c.body << "\n" << out;
    for (const char* a : c.absent)
      EXPECT_EQ(out.find(a), std::string::npos) << c.mode << " " << c.body << "\n" << out;
  }
}

// The formula makes three fields: the delimiters with the fraction and the root inside them. Only
// the outer one carries the Office Math, for the whole formula, and the two inner ones have empty
// results, hence the counts 1 and 2.
TEST(MathModes, FieldsInsideAFieldLeaveTheFormulaToTheOuterResult) {
  std::string out = Body("$\\left( \\frac{1}{2} + \\sqrt{x} \\right)$", "field");
  EXPECT_EQ(Count(out, "{\\mmath{"), 1u) << out;
  EXPECT_NE(out.find("{\\mmath{\\*\\moMath{\\md"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "{\\fldrslt }}"), 2u) << out;
}

// The number must follow the closing braces of the math object, because its tab and bookmarks are
// ordinary RTF and not math words. The label's page mark stands between the object and the tab.
TEST(MathModes, OmmlDisplaysKeepTheirNumbersAndLabelsOutside) {
  std::string out = Body(
      "\\begin{equation} E = mc^2 \\label{energy} \\end{equation} see (\\ref{energy})", "omml");
  EXPECT_NE(out.find("\\tab {\\mmath{\\*\\moMathPara{\\*\\moMath{\\mr E=m}{\\msSup"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("}}}{\\v{\\*\\bkmkstart PR_energy}{\\*\\bkmkend PR_energy}}\\tab{\\b0 "
                     "({\\*\\bkmkstart LBL_energy}1{\\*\\bkmkend LBL_energy})}"),
            std::string::npos)
      << out;
  // The reference goes by the bookmark name, so it has to be the same name that was set around the
  // number.
  EXPECT_NE(out.find("REF LBL_energy"), std::string::npos);

  // A suppressed number takes its tab and parentheses with it.
  out = Body("\\begin{equation} x \\nonumber \\end{equation}", "omml");
  EXPECT_EQ(out.find("\\tab{\\b0 ("), std::string::npos) << out;
}

// A row is not one object here: each part between two & becomes an object of its own after a tab,
// so that the tab stops can align the rows. The = is written with \mnor as it stands alone,
// without operands.
TEST(MathModes, OmmlEqnarrayRowsAreObjectsAtTheTabStops) {
  std::string out = Body(
      "\\begin{eqnarray} a & = & b \\label{r1} \\\\ c & = & d \\nonumber \\\\ e & < & f "
      "\\end{eqnarray}",
      "omml");
  // each part at its stop, a lone relation as text; rows numbered at their ends
  EXPECT_NE(
      out.find("\\tab {\\mmath{\\*\\moMath{\\mr a}}}\\tab {\\mmath{\\*\\moMath{\\mr\\mnor =}}}"
               "\\tab {\\mmath{\\*\\moMath{\\mr b}}}{\\v{\\*\\bkmkstart PR_r1}"),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("\\tab({\\*\\bkmkstart LBL_r1}1{\\*\\bkmkend LBL_r1})\\par\n\\tab "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("{\\mr d}}}\\par\n\\tab "), std::string::npos) << out;
  // The second row has \nonumber and takes nothing from the counter, so the third row is number 2
  // and not 3.
  EXPECT_NE(out.find("\\tab{\\b0 (2)}"), std::string::npos) << out;
}

TEST(MathModes, TableCellsGetLinearText) {
  const std::string body = "\\begin{tabular}{cc} $\\frac{a}{b}$ & $\\sqrt{x+1}$ \\end{tabular}";
  std::string omml = Body(body, "omml");
  EXPECT_EQ(omml.find("{\\mmath{"), std::string::npos) << omml;
  EXPECT_NE(omml.find("{a/b}"), std::string::npos) << omml;
  EXPECT_NE(omml.find("{\\u8730?(x+1)}"), std::string::npos) << omml;
  std::string field = Body(body, "field");
  EXPECT_EQ(field.find("{\\mmath{"), std::string::npos) << field;
  EXPECT_NE(field.find("{\\fldrslt a/b}}"), std::string::npos) << field;
}

// A fault in a formula must stay inside it: the run succeeds, the groups balance and the word
// after the formula is still there. The blank line in the fourth case ends the formula, as TeX
// allows no paragraph break in math.
TEST(MathModes, BrokenFormulasKeepTheTextAfterThem) {
  struct Case {
    const char* body;
    const char* warning;
    bool field_too;  // field mode converts the text of a formula as ever
  } cases[] = {
      {"$\\left( a + b$ after", "\\left without \\right", true},
      {"$a & b$ after", "stray &", true},
      {"$\\frac{a}$ after", "missing argument of \\frac", true},
      {"$x + 1\n\nafter", "formula without its closing $", false},
      {"\\[ x \\right) \\] after", "\\right without \\left", true},
  };
  for (const char* mode : {"omml", "field"}) {
    for (const Case& c : cases) {
      if (!c.field_too && std::string(mode) == "field") continue;
      RunResult r = ConvertBody(c.body, "", {"-M", mode});
      EXPECT_EQ(r.status, 0) << c.body;
      EXPECT_TRUE(BracesBalanced(r.rtf)) << mode << " " << c.body;
      EXPECT_NE(AfterHeader(r.rtf).find("after"), std::string::npos) << mode << " " << c.body;
      // The warnings in the table are those of the omml run. A field run is held only to the
      // balance and to the text that follows.
      if (std::string(mode) == "omml") {
        EXPECT_NE(r.messages.find(c.warning), std::string::npos) << c.body << ": " << r.messages;
      }
    }
  }
}

TEST(MathModes, UserCommandsInsideFormulas) {
  std::string out =
      Body("$x \\in \\R^n$, $\\norm{v}$", "omml",
           "\\newcommand{\\R}{\\mathbb{R}}\\newcommand{\\norm}[1]{\\left| #1 \\right|}");
  EXPECT_NE(out.find("{\\me{\\mr \\u8477?}}{\\msup{\\mr n}}"), std::string::npos) << out;
  EXPECT_NE(out.find("{\\mbegChr |}{\\mendChr |}"), std::string::npos) << out;
}

// An object made once for a formula text (a field's result, an inline
// object) stands again only where the same text would give it: not after
// its user command changed, not in a display for an inline formula, not in
// a table cell for text outside one; its faults are told each time.
TEST(MathModes, RepeatedFormulasFollowWhereTheyStand) {
  // The strings are searched in order, one or more for each formula, so a result reused where it
  // no longer holds shows as a wrong letter or limit position in its place.
  struct Case {
    const char* mode;
    const char* body;
    std::vector<std::string> in_order;
  } cases[] = {
      {"field",
       "$\\frac{\\X}{2}$ \\renewcommand{\\X}{b}$\\frac{\\X}{2}$ $\\frac{\\X}{2}$",
       {"{\\mnum{\\mr a}}", "{\\mnum{\\mr b}}", "{\\mnum{\\mr b}}"}},
      {"omml",
       "$\\frac{\\X}{2}$ \\renewcommand{\\X}{b}$\\frac{\\X}{2}$ $\\frac{\\X}{2}$",
       {"{\\mnum{\\mr a}}", "{\\mnum{\\mr b}}", "{\\mnum{\\mr b}}"}},
      {"field",
       "$\\sum_{k=1}^{n}$ \\[ \\sum_{k=1}^{n} \\] $\\sum_{k=1}^{n}$",
       {"{\\*\\mlimLoc subSup}", "{\\*\\mlimLoc undOvr}", "{\\*\\mlimLoc subSup}"}},
      {"field",
       "$\\frac{a}{b}$ \\begin{tabular}{c} $\\frac{a}{b}$ \\end{tabular} $\\frac{a}{b}$",
       {"{\\mnum{\\mr a}}", "{\\fldrslt a/b}}", "{\\mnum{\\mr a}}"}},
      {"omml",
       "$\\frac{a}{b}$ \\begin{tabular}{c} $\\frac{a}{b}$ \\end{tabular} $\\frac{a}{b}$",
       {"{\\mnum{\\mr a}}", "{a/b}", "{\\mnum{\\mr a}}"}},
      // a display's object, and a command defined, or given arguments, later
      {"omml",
       "\\[ \\X \\] \\renewcommand{\\X}{b}\\[ \\X \\] \\[ \\X \\]",
       {"\\moMath{\\mr a}", "\\moMath{\\mr b}", "\\moMath{\\mr b}"}},
      {"omml",
       "$\\Y$ \\newcommand{\\Y}{c}$\\Y$ $\\Y$",
       {"{\\mr\\mnor Y}", "\\moMath{\\mr c}", "\\moMath{\\mr c}"}},
      {"omml",
       "$\\X{d}$ \\renewcommand{\\X}[1]{#1e}$\\X{d}$ $\\X{d}$",
       {"{\\mr a}{\\mr d}", "{\\mr d}{\\mr e}", "{\\mr d}{\\mr e}"}},
      // what a display's number takes from its formula, each time
      {"omml",
       "\\[ x \\tag{A} \\] \\[ x \\tag{A} \\] \\begin{equation} y \\label{q} \\end{equation}"
       "\\begin{equation} y \\label{q} \\end{equation}",
       {"(A)", "(A)", "PR_q", "LBL_q}1", "PR_q", "LBL_q}2"}},
  };
  for (const Case& c : cases) {
    // \X starts as "a" in every case, and the bodies redefine it between formulas. A stale copy
    // would give a second "a" where "b" is expected.
    const std::string out = Body(c.body, c.mode, "\\newcommand{\\X}{a}");
    EXPECT_TRUE(InOrder(out, c.in_order)) << c.mode << " " << c.body << "\n" << out;
  }
  // The two formulas have the same text, so the second may be served from the object already made.
  // Its fault must still be counted, which the multiplication sign and the 2 in the summary show.
  RunResult r = ConvertBody("$a & b$ and $a & b$", "", {"-M", "omml"});
  EXPECT_NE(r.messages.find("stray & in a formula \u00d72"), std::string::npos) << r.messages;
}

// The settings are wanted only when Office Math is written, which takes both a formula and a mode
// that makes objects. Plain text in field mode gets none, nor does a formula in eq mode.
TEST(MathModes, MathSettingsInTheHeaderOnlyWithFormulas) {
  struct Case {
    const char* body;
    const char* mode;
    bool settings;
  } cases[] = {
      {"$x$", "field", true},
      {"$x$", "omml", true},
      {"$x$", "eq", false},
      {"no math", "field", false},
      {"\\begin{equation}x\\end{equation}", "omml", true},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertBody(c.body, "", {"-M", c.mode});
    EXPECT_EQ(r.rtf.find("{\\mmathPr") != std::string::npos, c.settings) << c.mode << c.body;
  }
}

// Status 2 is the usage error, and the message repeats the rejected value and lists the accepted
// ones.
TEST(MathModes, UnknownModeIsAUsageError) {
  RunResult r = ConvertBody("$x$", "", {"-M", "mathml"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.messages.find("-M takes field, omml or eq, not 'mathml'"), std::string::npos)
      << r.messages;
}

// The control words an Office Math zone may hold: the RTF mathematics
// destinations and values, the \u escape and the \* mark.
const std::set<std::string>& MathWords() {
  static const std::set<std::string> words = {
      "mmath",      "moMath",  "moMathPara", "mr",       "mnor",      "mf",          "mfPr",
      "mtype",      "mnum",    "mden",       "mctrlPr",  "mrad",      "mradPr",      "mdegHide",
      "mdeg",       "me",      "msSup",      "msSupPr",  "msSub",     "msSubPr",     "msSubSup",
      "msSubSupPr", "msub",    "msup",       "msPre",    "msPrePr",   "mnary",       "mnaryPr",
      "mchr",       "mlimLoc", "msubHide",   "msupHide", "md",        "mdPr",        "mbegChr",
      "msepChr",    "mendChr", "mm",         "mmPr",     "mmcs",      "mmc",         "mmcPr",
      "mcount",     "mmcJc",   "mmr",        "meqArr",   "meqArrPr",  "mfunc",       "mfuncPr",
      "mfName",     "mlimLow", "mlimLowPr",  "mlimUpp",  "mlimUppPr", "mlim",        "macc",
      "maccPr",     "mbar",    "mbarPr",     "mpos",     "mgroupChr", "mgroupChrPr", "mvertJc",
      "mborderBox", "mborderBoxPr", "u"};
  return words;
}

// Every \mmath group of `rtf`: balanced, and with math words only.
void CheckMathZones(const std::string& rtf, const std::string& label) {
  size_t zones = 0;
  // The next search starts one character further on, so a zone nested in another would be found
  // and checked on its own as well.
  for (size_t at = rtf.find("{\\mmath{"); at != std::string::npos;
       at = rtf.find("{\\mmath{", at + 1)) {
    ++zones;
    // The zone's own opening brace brings the depth to 1. The brace that brings it back to 0 ends
    // the loop with i on it, which the check for an unclosed zone depends on.
    int depth = 0;
    size_t i = at;
    for (; i < rtf.size(); ++i) {
      const char c = rtf[i];
      if (c == '{') ++depth;
      if (c == '}' && --depth == 0) break;
      if (c != '\\') continue;
      const char next = i + 1 < rtf.size() ? rtf[i + 1] : '\0';
      // These are two-character symbols, so both characters are stepped over. In "{\mbegChr \{}"
      // the escaped brace must not count: taken as an opening one, it would leave the depth one
      // too high, and the zone would seem never to close.
      if (next == '\\' || next == '{' || next == '}' || next == '*') {
        ++i;
        continue;
      }
      size_t end = i + 1;
      while (end < rtf.size() && isalpha(static_cast<unsigned char>(rtf[end]))) ++end;
      // Any other symbol after a backslash, such as \~ or \', gives an empty word, which is not in
      // the set and so fails here.
      const std::string word = rtf.substr(i + 1, end - i - 1);
      EXPECT_TRUE(MathWords().count(word)) << label << ": \\" << word << " in a math zone";
      // The loop's own increment then lands on the first character after the word. That character
      // may be a brace and must be seen by the depth count.
      i = end - 1;
    }
    // An unclosed zone runs to the end of the text. ASSERT leaves just this function, which is why
    // it returns void, and the calling test goes on.
    ASSERT_LT(i, rtf.size()) << label << ": unclosed math zone at " << at;
  }
  // Without this, an output with no math at all would pass as well formed. Callers therefore skip
  // outputs in which no zone is expected.
  EXPECT_GT(zones, 0u) << label;
}

TEST(MathModes, EveryExampleWritesWellFormedMathZones) {
  const std::string examples = std::string(LORVANE_SOURCE_DIR) + "/examples";
  std::vector<std::string> names;
  // A directory that cannot be opened leaves the list empty, and the assertion after the block
  // then fails instead of the test passing with nothing done.
  if (DIR* d = opendir(examples.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      // The length test comes first, so the compare never starts before the beginning of the name,
      // and a file called just ".tex" is left out. The suffix is cut because the name serves for
      // both the input and the .rtf.
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tex") == 0)
        names.push_back(name.substr(0, name.size() - 4));
    }
    closedir(d);
  }
  ASSERT_FALSE(names.empty());
  TempDir dir;
  size_t with_math = 0;
  for (const char* exe : {LORVANE_EXE_COMMA, LORVANE_EXE_SEMICOLON}) {
    for (const char* mode : {"field", "omml"}) {
      for (const std::string& name : names) {
        // Later rounds write over the same .rtf, so the exit status has to be checked before
        // reading, or the result of an earlier round could be judged.
        const std::string out = dir.File(name + ".rtf");
        // The run starts inside the examples directory, so relative names in the documents resolve
        // there, while the output goes to the temporary directory and the sources stay untouched.
        const std::string command = "cd '" + examples + "' && '" + exe + "' -M " + mode + " -o '" +
                                    out + "' " + name + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << exe << " " << name;
        const std::string rtf = dir.Read(name + ".rtf");
        EXPECT_TRUE(BracesBalanced(rtf)) << name;
        // An example without formulas is no failure, but CheckMathZones would make it one. The
        // count kept next shows at the end that not all were skipped.
        if (rtf.find("{\\mmath{") == std::string::npos) continue;
        ++with_math;
        CheckMathZones(rtf, std::string(mode) + "/" + name);
      }
    }
  }
  EXPECT_GT(with_math, 0u);
}

}  // namespace

namespace {

TEST(AmsDisplays, RowsNumbersTagsAndReferencesInEveryMode) {
  // Only two rows take a number from the counter: the first align row gets 1 and the multline gets
  // 2. The row with \notag, the one with \tag and the gather* rows must not move it, which is why
  // "(3)" may not appear.
  const std::string body =
      "\\begin{align} f &= g \\label{one} \\\\ &= h \\notag \\\\ k &= l \\tag{T} \\end{align}"
      " see \\eqref{one}. \\begin{gather*} a \\\\ b \\end{gather*}"
      "\\begin{multline} p \\\\ q \\end{multline} end";
  for (const char* mode : {"field", "omml", "eq"}) {
    RunResult r = ConvertBody(body, "", {"-M", mode});
    ASSERT_EQ(r.status, 0) << r.messages;
    EXPECT_TRUE(BracesBalanced(r.rtf)) << mode;
    const std::string out = AfterHeader(r.rtf);
    // align: a right and a left stop for the pair (the text is 6900 twips
    // wide), the number at the margin
    EXPECT_NE(out.find("\\pard\\tqr\\tx3450\\tql\\tx3451\\tqr\\tx6900\\tab "), std::string::npos)
        << mode << "\n"
        << out;
    EXPECT_NE(
        out.find("\\tab ({\\*\\bkmkstart LBL_one}1{\\*\\bkmkend LBL_one})\\par\n\\tab \\tab "),
        std::string::npos)
        << mode << "\n"
        << out;
    EXPECT_NE(out.find("\\tab (T)\\par\n}"), std::string::npos) << mode << "\n" << out;
    // The parentheses of \eqref are set upright and stand around the reference field, since the
    // bookmark covers the bare number.
    EXPECT_NE(out.find("see {\\i0 ({\\field{\\*\\fldinst{\\lang1024 REF LBL_one}}"),
              std::string::npos)
        << mode;
    // gather*: centred rows, no numbers; multline: one number, on its last row
    EXPECT_NE(out.find("\\pard\\tqc\\tx3450\\tqr\\tx6900\\tab "), std::string::npos) << mode;
    EXPECT_NE(out.find("\\tab (2)\\par\n}"), std::string::npos) << mode << "\n" << out;
    EXPECT_EQ(out.find("(3)"), std::string::npos) << mode;
    EXPECT_NE(out.find("end"), std::string::npos) << mode;
  }
}

// The declared name must become a function with A as its argument, not a product of letters. No
// message may mention it, as a warning about an unknown command would.
TEST(AmsDisplays, DeclaredOperatorsAreFunctionNames) {
  RunResult r = ConvertBody("$\\tr A$", "\\DeclareMathOperator{\\tr}{tr}", {"-M", "omml"});
  EXPECT_NE(r.rtf.find("{\\mfunc{\\mfuncPr{\\mctrlPr}}{\\mfName{\\mr\\mnor tr}}{\\me{\\mr A}}}"),
            std::string::npos)
      << r.rtf;
  EXPECT_EQ(r.messages.find("tr"), std::string::npos) << r.messages;
}

}  // namespace

namespace {

// Each amsmath command and inner environment, inline and displayed.
const char kAmsCommands[] =
    "$\\dfrac{a}{b} \\tfrac12 \\cfrac[l]{1}{x} \\binom{n}{k} \\dbinom nk \\tbinom{n}{k}"
    " \\genfrac{(}{)}{0pt}{}{p}{q} \\boxed{E} \\overset{!}{=} \\underset{i}{\\max}"
    " \\stackrel{d}{=} \\xrightarrow[u]{f} \\xleftarrow{g} \\mathinner{w} \\smash{y}"
    " a \\not= b \\sideset{_l}{^r}\\sum \\Hat{\\Hat{A}} \\Vec{v} \\Tilde{t} \\Dot{d} \\Ddot{e}"
    " \\Check{c} \\Breve{r} \\Bar{z} \\Acute{o} \\Grave{u}$ mid"
    "\\[ \\sum_{\\substack{i<n \\\\ \\text{$i$ odd}}} x_i = \\begin{pmatrix} 1 & 0 \\\\ 0 & 1"
    " \\end{pmatrix} \\begin{bmatrix} a \\end{bmatrix} \\begin{Bmatrix} b \\end{Bmatrix}"
    " \\begin{vmatrix} c \\end{vmatrix} \\begin{Vmatrix} d & \\hdotsfor{2} \\end{Vmatrix}"
    " \\begin{matrix} e \\end{matrix} \\bigl( \\begin{smallmatrix} f & g \\end{smallmatrix}"
    " \\bigr) \\begin{cases} 1 & \\text{if $x$} \\\\ 0 & \\text{else} \\end{cases} \\]"
    " between \\begin{equation} \\begin{split} h &= k \\\\ &= l \\end{split} \\end{equation}"
    " $$ \\begin{aligned} m &= n \\end{aligned} \\quad \\begin{gathered} o \\end{gathered}"
    " \\sum_{\\begin{subarray}{l} i \\\\ j \\end{subarray}} s $$ after";

// The commands are packed into one body, so a single unknown one shows up as a "Warning". The
// equation around split is the one numbered display among them, so "(1)" is its number.
TEST(AmsCommands, KnownInEveryModeWithoutWarnings) {
  for (const char* mode : {"field", "omml", "eq"}) {
    RunResult r = ConvertBody(kAmsCommands, "", {"-M", mode});
    ASSERT_EQ(r.status, 0) << r.messages;
    EXPECT_TRUE(BracesBalanced(r.rtf)) << mode;
    EXPECT_EQ(r.messages.find("Warning"), std::string::npos) << mode << "\n" << r.messages;
    for (const char* text : {"} mid\\par", "between", "(1)", "after"})
      EXPECT_NE(r.rtf.find(text), std::string::npos) << mode << ": " << text;
    // The eq mode writes no zones, and CheckMathZones fails when it finds none.
    if (std::string(mode) != "eq") CheckMathZones(r.rtf, mode);
  }
}

// Faults a document makes with the amsmath displays: a warning each, the
// formula written as well as it can be and nothing after it lost.
TEST(AmsCommands, BadInputWarnsAndKeepsWhatFollows) {
  struct Case {
    const char* body;
    const char* warning;
  } cases[] = {
      {"A $a & b$ after", "stray & in a formula"},
      {"A $c \\\\ d$ after", "\\\\ in a formula outside an alignment"},
      {"\\begin{equation} x = \\begin{pmatrix} 1 & 2 \\end{equation} after",
       "\\begin{pmatrix} without"},
      {"\\[ \\begin{cases} z \\] after", "\\begin{cases} without"},
      {"\\begin{align} y \\tag{1}\\tag{2} \\end{align} after", "\\tag twice in a formula"},
      {"\\begin{equation} y \\tag{1}\\tag{2} \\end{equation} after", "\\tag twice in a formula"},
  };
  // Here all three modes must give the warning, eq included, although it builds no Office Math.
  for (const char* mode : {"field", "omml", "eq"}) {
    for (const Case& c : cases) {
      RunResult r = ConvertBody(c.body, "", {"-M", mode});
      ASSERT_EQ(r.status, 0) << r.messages;
      EXPECT_TRUE(BracesBalanced(r.rtf)) << mode << ": " << c.body;
      EXPECT_NE(r.messages.find(c.warning), std::string::npos)
          << mode << ": " << c.body << "\n" << r.messages;
      // The word is looked for in the visible text, so a match inside a part that is not shown
      // would not do.
      EXPECT_NE(VisibleText(r.rtf).find("after"), std::string::npos) << mode << ": " << c.body;
    }
  }
}

// \tag in a display of its own: its text stands for the number, and
// \tag* drops the parentheses.
TEST(AmsCommands, TagsStandForTheNumber) {
  // Three displays and the gather row bring their own tags, so the equation with v is the only one
  // to use the counter and gets 1. A "(2)" would mean that a tag had used up a number.
  const std::string body =
      "\\begin{equation} y \\tag{A} \\label{q} \\end{equation} \\[ z \\tag*{B} \\]"
      " \\begin{equation*} w \\tag{C} \\end{equation*} \\begin{equation} v \\end{equation}"
      " \\begin{gather} u \\tag{$*$} \\end{gather}";
  for (const char* mode : {"field", "omml", "eq"}) {
    RunResult r = ConvertBody(body, "", {"-M", mode});
    ASSERT_EQ(r.status, 0) << r.messages;
    const std::string out = AfterHeader(r.rtf);
    // The bookmark encloses the tag without its parentheses, so a reference to q shows A.
    EXPECT_NE(out.find("({\\*\\bkmkstart LBL_q}A{\\*\\bkmkend LBL_q})"), std::string::npos)
        << mode << "\n" << out;
    EXPECT_NE(out.find("\\tab{\\b0 B}"), std::string::npos) << mode << "\n" << out;
    EXPECT_NE(out.find("(C)"), std::string::npos) << mode;
    // a tag is text: a formula in it stands in "$"
    EXPECT_NE(out.find("(\\u8727?)"), std::string::npos) << mode << "\n" << out;
    // a tag takes no number from the counter
    EXPECT_NE(out.find("(1)"), std::string::npos) << mode;
    EXPECT_EQ(out.find("(2)"), std::string::npos) << mode;
    // A tag used once per formula is legal in all these displays, so no message may speak of it.
    EXPECT_EQ(r.messages.find("tag"), std::string::npos) << mode << r.messages;
  }
}

// Field and eq mode share the instruction and differ in the result. RTF doubles each backslash of
// an instruction and escapes its braces, so the switch \lc\{ of the cases brace is looked for as
// \\lc\\\{.
TEST(AmsCommands, FieldsDrawThemAndHoldTheFormula) {
  struct Case {
    const char* body;
    const char* instruction;  // in field and eq mode
    const char* result;       // in field mode
  } cases[] = {
      {"$\\binom{n}{k}$", "EQ \\\\b (\\\\a \\\\ac(", "{\\mtype noBar}"},
      {"$\\dfrac{a}{b}$", "EQ \\\\F(", "{\\mf{"},
      {"$\\boxed{a}$", "EQ \\\\x(", "{\\mborderBox{"},
      {"$\\overset{a}{=}$", "EQ \\\\a \\\\ac(", "{\\mlimUpp{"},
      {"$\\begin{bmatrix} a & b \\end{bmatrix}$", "EQ \\\\b \\\\bc\\\\[(\\\\a \\\\ac \\\\co2(",
       "{\\mbegChr [}"},
      {"$\\begin{cases} a & b \\end{cases}$", "EQ \\\\b \\\\lc\\\\\\{(\\\\a \\\\al \\\\co2(",
       "{\\mbegChr \\{}"},
  };
  for (const Case& c : cases) {
    const std::string field = Body(c.body, "field");
    EXPECT_NE(field.find(c.instruction), std::string::npos) << c.body << "\n" << field;
    EXPECT_NE(field.find(c.result), std::string::npos) << c.body << "\n" << field;
    const std::string eq = Body(c.body, "eq");
    EXPECT_NE(eq.find(c.instruction), std::string::npos) << c.body << "\n" << eq;
    EXPECT_EQ(eq.find("\\mmath"), std::string::npos) << c.body;
  }
}

}  // namespace

namespace {

// A file that cannot be opened gives an empty string and no error, so the caller has to check for
// that before using the text.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(LORVANE_SOURCE_DIR) + "/tests/acceptance/amsmath/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The document with every amsmath display: its equation numbers are
// pdflatex's, read from its .aux, and counted the same without one.
TEST(AmsDocument, NumbersAsPdflatexGivesThemInEveryMode) {
  const std::string tex = ReadFixture("amsmath.tex");
  const std::string aux = ReadFixture("amsmath.aux");
  ASSERT_FALSE(tex.empty());
  ASSERT_FALSE(aux.empty());
  // The numbers in the order of the displays. T is a tag and takes no number, so 1.3 follows 1.2,
  // and 1.6a and 1.6b share the number 1.6.
  const char* numbers[] = {"(1.1)", "(1.2)", "(T)",   "(1.3)", "(1.4)",
                           "(1.5)", "(1.6a)", "(1.6b)", "(2.1)", "(2.2)"};
  for (const char* mode : {"field", "omml", "eq"}) {
    for (bool with_aux : {true, false}) {
      std::map<std::string, std::string> files;
      if (with_aux) files["doc.aux"] = aux;
      RunResult r = ConvertTex(tex, {"-M", mode}, files);
      ASSERT_EQ(r.status, 0) << r.messages;
      EXPECT_TRUE(BracesBalanced(r.rtf)) << mode;
      // Messages are held to be free of warnings only when the .aux is there. Without it just the
      // numbers and their order are checked.
      if (with_aux) {
        EXPECT_EQ(r.messages.find("Warning"), std::string::npos) << mode << r.messages;
      }
      const std::string text = VisibleText(r.rtf);
      size_t at = 0;
      for (const char* number : numbers) {
        // The search goes on from the last hit, so the numbers must come in this order and not
        // merely be present.
        at = text.find(number, at);
        ASSERT_NE(at, std::string::npos) << mode << (with_aux ? " aux: " : ": ") << number;
      }
      // the references after the last display: the numbers the .aux gives
      if (with_aux) {
        // The parent number (1.6) can be referred to besides its parts, and 2.2 stands without
        // parentheses.
        EXPECT_NE(text.find("See (1.1), (1.2), (1.3), (1.5), (1.6), (1.6a), (1.6b), (2.1) and 2.2."),
                  std::string::npos)
            << mode << "\n"
            << text;
      }
    }
  }
}

// A number the .aux records for a label is the number shown, whatever the
// count says, so that it and every \ref agree.
TEST(AmsDocument, TheAuxNumberOfALabelWins) {
  // Each entry holds the label's name, then its number and page. Counting would give small plain
  // numbers here, so (7) and (9b) can only come from these entries.
  const std::string aux = "\\newlabel{x}{{7}{1}}\n\\newlabel{y}{{9b}{1}}\n";
  for (const char* body : {"\\begin{equation} a \\label{x} \\end{equation}",
                           "\\begin{align} a \\label{x} \\\\ b \\end{align}"}) {
    RunResult r = ConvertTex(std::string("\\documentclass{article}\n\\begin{document}\n") + body +
                                 "\\begin{gather} c \\label{y} \\end{gather}\n\\end{document}\n",
                             {}, {{"doc.aux", aux}});
    const std::string text = VisibleText(r.rtf);
    const size_t seven = text.find("(7)");
    EXPECT_NE(seven, std::string::npos) << body << "\n" << text;
    // The search starts at (7), so the two must come in order. If (7) was not found, seven is npos
    // and this check fails with it.
    EXPECT_NE(text.find("(9b)", seven), std::string::npos) << body << "\n" << text;
  }
}

}  // namespace

// A fault repeated in many formulas (a diagram package's cells, say) is
// warned once; the others are counted in the summary at the end of the run.
TEST(AmsCommands, RepeatedFormulaFaultsAreWarnedOnce) {
  // Two kinds of fault, each in two different formulas, so the warning must be recognised as a
  // repeat by its kind and not by the formula's text.
  const char* body = "A $a & b$, $c & d$, $e \\\\ f$ and $g \\\\ h$ after";
  for (const char* mode : {"field", "omml", "eq"}) {
    RunResult r = ConvertBody(body, "", {"-M", mode});
    ASSERT_EQ(r.status, 0) << r.messages;
    // The line break at the end of each pattern matters: it matches the warning itself but not a
    // summary line where a count follows the same words.
    for (const char* warning : {"stray & in a formula\n", "\\\\ in a formula outside an alignment\n"}) {
      const size_t first = r.messages.find(warning);
      EXPECT_NE(first, std::string::npos) << mode << "\n" << r.messages;
      EXPECT_EQ(r.messages.find(warning, first + 1), std::string::npos) << mode << "\n" << r.messages;
    }
    EXPECT_NE(r.messages.find("2 formula problems"), std::string::npos) << mode << "\n" << r.messages;
    EXPECT_NE(VisibleText(r.rtf).find("after"), std::string::npos) << mode;
  }
}

// xy-pic's \xymatrix: a matrix in every mode, each \ar an arrow symbol with
// its labels, never its bracket or shape, and \txt's lines as one text.
TEST(XyMatrix, ArrowsAndTextInEveryMode) {
  struct Case {
    const char* body;
    std::vector<const char*> present;
  } cases[] = {
      {"\\begin{equation} \\xymatrix{ {A}\\ar[r] \\ar[d] & {B} \\ar[d]\\\\ {C} \\ar[r] & {D} }"
       " \\end{equation}",
       {"\\u8594?", "\\u8595?"}},
      {"\\begin{equation*} \\xymatrix@R=1em@C=2em{ A \\ar[ul] \\ar[ur]^-{f} & B \\ar[dl]_g"
       " \\ar[drr]|h \\\\ C \\ar@{-->}[rr] & D \\ar@/^1pc/[llu]+<1em,-2ex> } \\end{equation*}",
       {"\\u8598?", "\\u8599?", "\\u8601?", "\\u8600?", "\\u8594?", "\\u8598?"}},
      {"$\\xymatrix@!@R=\\jot{ \\txt{two\\\\lines} \\ar[l] & X \\ar[u] }$",
       {"\\u8592?", "\\u8593?"}},
      // options without a body: nothing drawn, nothing after the formula lost
      {"$\\xymatrix@R=1em$", {}},
  };
  for (const char* mode : {"field", "omml", "eq"}) {
    for (const Case& c : cases) {
      RunResult r = ConvertBody(std::string(c.body) + " after \\Xyzzy", "", {"-M", mode});
      ASSERT_EQ(r.status, 0) << r.messages;
      EXPECT_TRUE(BracesBalanced(r.rtf)) << mode << ": " << c.body;
      // a command unknown after the diagram is still met and reported
      EXPECT_NE(r.messages.find("\\Xyzzy"), std::string::npos) << mode << "\n" << r.messages;
      for (const char* fault : {"stray &", "\\ar", "\\xymatrix", "\\txt", "\\\\ in a formula"})
        EXPECT_EQ(r.messages.find(fault), std::string::npos) << mode << ": " << c.body << "\n"
                                                              << r.messages;
      const std::string out = AfterHeader(r.rtf);
      for (const char* p : c.present)
        EXPECT_NE(out.find(p), std::string::npos) << mode << ": " << c.body << "\n" << out;
      // These are pieces of the diagram's notation: directions, spacing options, shapes and
      // offsets. Any of them in the output would mean that an option was taken for text.
      for (const char* a : {"[r]", "[d]", "\\ar", "@", "-->", "1pc", "\\txt", "R=1em", "2ex"})
        EXPECT_EQ(out.find(a), std::string::npos) << mode << ": " << a << " in " << c.body << "\n"
                                                   << out;
      EXPECT_NE(VisibleText(r.rtf).find("after"), std::string::npos) << mode;
      // The case with an empty list draws nothing and so has no zone to check.
      if (std::string(mode) != "eq" && !c.present.empty()) CheckMathZones(r.rtf, mode);
    }
  }
  // the lines of \txt, a space apart (unbreakable inside an EQ field)
  for (const char* mode : {"field", "omml", "eq"}) {
    // The index is the place of the \txt diagram in the table above, so a case put in before it
    // has to change this number too.
    const std::string out = ConvertBody(cases[2].body, "", {"-M", mode}).rtf;
    EXPECT_TRUE(out.find("two lines") != std::string::npos ||
                out.find("two\\~lines") != std::string::npos)
        << mode << "\n" << out;
  }
}
