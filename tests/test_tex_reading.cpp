// Input read the way TeX reads it: command names with '@', conditionals,
// the parameters of primitives, the forms of \newcommand and \let, short
// verbatim.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "harness.h"

namespace {

// Runs small LaTeX inputs through ConvertBody or ConvertTex and searches the resulting RTF, and
// often the messages too, for text that must or must not be there. Larger groups of inputs are
// tables with one conversion per row, and the row's source is printed when a check fails. The
// searches are plain substring matches, so a marker word must be distinctive within the string it
// is looked up in.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(AtLetter, NamesWithAtAreCommandsAfterMakeatletter) {
  // \show is defined while @ counts as a letter but called after \makeatother, so the @ names in
  // its stored body must still be read whole there: \my@cmd{x} gives [x].
  RunResult r = ConvertBody("A\\show{x}B \\makeatletter\\@gobble{lost}\\makeatother C\\@ D",
                            "\\makeatletter\n\\def\\my@cmd#1{[#1]}\n"
                            "\\newcommand{\\show}[1]{\\@bsphack\\my@cmd{#1}\\@esphack}\n"
                            "\\makeatother\n");
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(Has(r.rtf, "A[x]B")) << r.rtf;
  // outside \makeatletter "\@" is a command of its own and the letters are text
  EXPECT_TRUE(Has(r.rtf, "C D")) << r.rtf;
  // A name split at its @ would leave its letters in the text, such as bsphack from \@bsphack.
  // Finding "lost" would mean \@gobble had not swallowed its argument.
  for (const char* leak : {"bsphack", "esphack", "gobble", "cmd", "lost"})
    EXPECT_FALSE(Has(r.rtf, leak)) << leak << r.rtf;
}

}  // namespace

namespace {

// Whether `body` writes every text of `shown` and none of `hidden`.
void ExpectBranches(const std::string& body, std::initializer_list<const char*> shown,
                    std::initializer_list<const char*> hidden) {
  RunResult r = ConvertBody(body);
  EXPECT_EQ(r.status, 0) << body << r.messages;
  // The header goes before the search, so that a marker as short as D1 or NO is matched against
  // the converted body alone.
  r.rtf = AfterHeader(r.rtf);
  for (const char* text : shown) EXPECT_TRUE(Has(r.rtf, text)) << body << ": " << text << r.rtf;
  for (const char* text : hidden) EXPECT_FALSE(Has(r.rtf, text)) << body << ": " << text << r.rtf;
}

// Some rows turn on TeX's own rules: \newif starts false, so F1 prints before \drafttrue and D2
// after it; \ifx finds two undefined names equal; \ifcase counts from zero, so 2 picks TWO; 1cm is
// about 28pt, so 2pt is less. In a new row no hidden marker may be part of a shown one, or the
// hidden check fails on correct output.
TEST(Conditionals, OneBranchIsConverted) {
  struct Case {
    const char* body;
    // These lists only refer to the arrays built for the braces in `cases`, which last as long as
    // `cases` does, so a Case must not be kept beyond this function.
    std::initializer_list<const char*> shown, hidden;
  } cases[] = {
      {"\\iffalse HIDDEN\\fi SHOWN", {"SHOWN"}, {"HIDDEN"}},
      {"\\iftrue YES\\else NO\\fi", {"YES"}, {"NO"}},
      {"\\newif\\ifdraft \\ifdraft D1\\else F1\\fi \\drafttrue \\ifdraft D2\\else F2\\fi",
       {"F1", "D2"}, {"D1", "F2"}},
      {"\\def\\a{x}\\def\\b{x}\\def\\c{y}\\ifx\\a\\b SAME\\fi \\ifx\\a\\c EQ\\else DIFF\\fi",
       {"SAME", "DIFF"}, {"EQ"}},
      {"\\ifx\\nosuchA\\nosuchB BOTH\\fi \\ifx a\\nosuchA CMD\\else CHR\\fi", {"BOTH", "CHR"},
       {"CMD"}},
      {"\\ifdefined\\textbf KNOWN\\fi \\ifdefined\\nosuch YES\\else UNKNOWN\\fi",
       {"KNOWN", "UNKNOWN"}, {"YES"}},
      {"\\ifnum 3>2 BIG\\else SMALL\\fi \\ifodd 4 ODD\\else EVEN\\fi", {"BIG", "EVEN"},
       {"SMALL", "ODD"}},
      {"\\ifcase 2 ZERO\\or ONE\\or TWO\\else MANY\\fi", {"TWO"}, {"ZERO", "ONE", "MANY"}},
      {"\\ifdim 2pt<1cm SHORT\\else LONG\\fi", {"SHORT"}, {"LONG"}},
      // nested conditionals in a skipped branch are skipped whole
      {"\\iffalse AA \\ifx\\p\\q BB\\else CC\\fi DD\\else EE\\fi", {"EE"}, {"AA", "BB", "CC", "DD"}},
      {"\\ifthenelse{\\equal{a}{a}}{EQUAL}{UNEQUAL}", {"EQUAL"}, {"UNEQUAL"}},
      {"\\newboolean{flag}\\ifthenelse{\\boolean{flag}}{TRUE}{FALSE}", {"FALSE"}, {"TRUE"}},
      {"\\ifthenelse{\\not 1 > 2}{NOTBIG}{ISBIG}", {"NOTBIG"}, {"ISBIG"}},
      {"\\makeatletter\\@ifundefined{nosuch}{MISSING}{PRESENT}\\makeatother", {"MISSING"}, {"PRESENT"}},
      {"\\ifpdf PDF\\else DVI\\fi", {"PDF"}, {"DVI"}},
      // KOMA-Script's \ifoot is a command with an argument, not a conditional
      {"\\ifoot{FOOT}\\iffalse NO\\else YES\\fi", {"FOOT", "YES"}, {"NO"}},
      // a false branch opened by a macro ends where the document ends it
      {"\\newcommand{\\hide}{\\iffalse}\\hide SECRET\\fi VISIBLE", {"VISIBLE"}, {"SECRET"}},
  };
  for (const Case& c : cases) ExpectBranches(c.body, c.shown, c.hidden);
}

TEST(Conditionals, FalseBranchAcrossSectionsAndFiles) {
  // The skipped branch spans a heading and several lines, and the heading's title has to vanish
  // with the rest.
  ExpectBranches("\\iffalse\n\\section{Old}\nold text\n\\fi\nnew text", {"new text"},
                 {"Old", "old text"});
  // part.tex is supplied, so the absence of "inside" shows that the \input was skipped, not that
  // the file could not be found.
  RunResult r = ConvertTex(
      "\\documentclass{article}\n\\begin{document}\n\\iffalse\\input{part}\\fi after\n"
      "\\end{document}\n",
      {}, {{"part.tex", "inside\n"}});
  EXPECT_TRUE(Has(r.rtf, "after")) << r.rtf;
  EXPECT_FALSE(Has(r.rtf, "inside")) << r.rtf;
}

TEST(Conditionals, UndecidedTestsTakeTheFirstBranchWithOneWarning) {
  // No \newif declares \ifmyoption and \mycount has no value, so neither test has an answer.
  RunResult r = ConvertBody("\\ifmyoption A1\\else B1\\fi \\ifnum\\mycount>0 A2\\else B2\\fi");
  EXPECT_EQ(r.status, 0) << r.messages;
  for (const char* text : {"A1", "A2"}) EXPECT_TRUE(Has(r.rtf, text)) << text << r.rtf;
  for (const char* text : {"B1", "B2"}) EXPECT_FALSE(Has(r.rtf, text)) << text << r.rtf;
  // The first and last match being at the same place means a single warning for the two tests. The
  // npos check is needed as well, because with no warning both searches return npos and would
  // compare equal.
  const size_t first = r.messages.find("cannot be decided");
  EXPECT_NE(first, std::string::npos) << r.messages;
  EXPECT_EQ(first, r.messages.rfind("cannot be decided")) << r.messages;
}

}  // namespace

namespace {

// A later definition replaces both the body and the argument count: after
// \renewcommand*{\a}[1]{TWO#1}, \a{!} gives TWO! and nothing of the earlier x.
TEST(DefinitionForms, StarredRobustAndBodilessFormsDefine) {
  struct Case {
    const char* preamble;
    const char* body;
    const char* shown;
  } cases[] = {
      {"\\newcommand*{\\a}{ONE}", "\\a", "ONE"},
      {"\\newcommand{\\a}{x}\\renewcommand*{\\a}[1]{TWO#1}", "\\a{!}", "TWO!"},
      {"\\providecommand*{\\a}{THREE}", "\\a", "THREE"},
      {"\\DeclareRobustCommand*{\\a}[1]{FOUR#1}", "\\a{?}", "FOUR?"},
      {"\\DeclareRobustCommand{\\a}{x}\\DeclareRobustCommand{\\a}{FIVE}", "\\a", "FIVE"},
      {"\\newenvironment*{box}{[}{]}", "\\begin{box}SIX\\end{box}", "[SIX]"},
      // with no braced body TeX takes the next token: one character here
      {"\\newcommand{\\a}X\n\\newcommand{\\b}{SEVEN}", "\\a\\a\\b", "XXSEVEN"},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertBody(c.body, std::string(c.preamble) + "\n");
    EXPECT_EQ(r.status, 0) << c.preamble << r.messages;
    EXPECT_TRUE(Has(r.rtf, c.shown)) << c.preamble << r.rtf;
    EXPECT_FALSE(Has(r.messages, "not found")) << c.preamble << r.messages;
  }
}

TEST(DefinitionForms, ChardefNamesACharacter) {
  RunResult r = ConvertBody("A\\bslash B \\at{}C", "\\chardef\\bslash=`\\\\ % a comment\n\\chardef\\at=64\n");
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(Has(r.rtf, "A\\\\B @{}C")) << r.rtf;
  EXPECT_FALSE(Has(r.messages, "not found")) << r.messages;
}

TEST(DefinitionForms, LetCopiesAndAliases) {
  // a copy: redefining the original afterwards leaves it as it was
  RunResult r = ConvertBody("\\b{x} \\c \\d",
                            "\\newcommand{\\a}[1]{[#1]}\n\\let\\b=\\a\n\\renewcommand{\\a}{NEW}\n"
                            "\\let\\c\\textbf\n\\let\\d = \\undefinedthing\n");
  // \d is let to an undefined name, with blanks around the equals sign, and the conversion must
  // still succeed.
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(Has(r.rtf, "[x]")) << r.rtf;
  EXPECT_FALSE(Has(r.rtf, "NEW")) << r.rtf;
  // \let of a built-in command stands for it: \c is \textbf and takes its argument
  r = ConvertBody("\\c{bold}", "\\let\\c\\textbf\n");
  // \c is the first thing in the body, so the paragraph settings \qj\li0 \fi300 are written inside
  // the bold group, ahead of the word.
  EXPECT_TRUE(Has(r.rtf, "{{\\b \\qj\\li0 \\fi300 bold}")) << r.rtf;
  EXPECT_FALSE(Has(r.messages, "not found")) << r.messages;
}

TEST(DefinitionForms, LetOfTheDocumentEnvironmentStartsTheDocument) {
  // \begin{mydoc} runs \mydoc and \end{mydoc} runs \endmydoc, so both halves need their \let: the
  // first starts the text, the second ends it before "Afterwards".
  RunResult r = ConvertTex(
      "\\documentclass{article}\n\\let\\mydoc\\document\n\\let\\endmydoc\\enddocument\n"
      "\\begin{mydoc}\nInside \\textbf{text}\n\\end{mydoc}\nAfterwards\n");
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(Has(r.rtf, "Inside {\\b text}")) << r.rtf;
  EXPECT_FALSE(Has(r.rtf, "Afterwards")) << r.rtf;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
}

}  // namespace

namespace {

TEST(ShortVerb, BarsDelimitVerbatimUntilDeleted) {
  // Bars are tried in running text, in the optional argument of \item and in a section title. |%|
  // must not start a comment, and after \DeleteShortVerb the bar in a|b is an ordinary character.
  RunResult r = ConvertBody(
      "Use |\\index{x}| and |%|.\n\\begin{description}\\item[|\\cite|] text\\end{description}\n"
      "\\section{The |\\section| command}\n\\DeleteShortVerb{\\|}a|b",
      "\\usepackage{shortvrb}\n\\MakeShortVerb{\\|}\n");
  EXPECT_EQ(r.status, 0) << r.messages;
  const std::string rtf = AfterHeader(r.rtf);
  // Backslashes and braces in verbatim text are escaped for RTF, so |\index{x}| is looked for as
  // \\index\{x\}. The bare } after %, cite and section closes the group around the verbatim text.
  for (const char* text : {"\\\\index\\{x\\}", " and ", "%}.", "\\\\cite}", "\\\\section}", "a|b"})
    EXPECT_TRUE(Has(rtf, text)) << text << rtf;
  EXPECT_FALSE(Has(r.messages, "not found")) << r.messages;
}

TEST(ShortVerb, TheLtxguideClassMakesBarsVerbatim) {
  // The input has neither shortvrb nor \MakeShortVerb, so the class name alone has to switch the
  // bars on.
  RunResult r = ConvertTex("\\documentclass{ltxguide}\n\\begin{document}\n|\\index| x\n"
                           "\\end{document}\n");
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(Has(r.rtf, "\\\\index}")) << r.rtf;
}

}  // namespace

namespace {

// Reading must take the whole parameter, with sign, unit and any plus or minus part, yet leave
// what follows: \kern1em{\bf I} loses 1em but keeps the bold group. \hskip leaves no blank, giving
// xy, while \hspace leaves one; with the source blank before \hspace*{1cm} that makes the two
// blanks in "a b  c".
TEST(PrimitiveParameters, ReadOneNumberOrDimensionAndStop) {
  struct Case {
    const char* body;
    const char* shown;
    std::initializer_list<const char*> hidden;
  } cases[] = {
      {"A\\kern1em{\\bf I} x", "\\b I} x", {"em"}},
      {"lo\\kern-.05em{\\sc i}go", "\\scaps i}go", {"em", "05"}},
      {"x\\hskip 1em plus 2pt minus 1pt y", "xy", {"plus", "minus", "pt"}},
      {"x\\hskip 0pt plus 1fill y", "xy", {"plus", "fill"}},
      {"\\penalty-100 word", "word", {"100"}},
      {"\\tolerance 9999\nWord", "Word", {"9999"}},
      {"T\\lower.7ex\\hbox{E}X", "T{E}X", {".7ex"}},
      {"\\raise 2pt\\hbox{up}", "up", {"pt"}},
      {"\\hsize=6.5in Text", "Text", {"6.5in"}},
      {"\\kern\\fboxsep K", "K", {"fboxsep"}},
      {"a\\hspace{2em}b \\hspace*{1cm}c", "a b  c", {"em", "cm"}},
      {"\\vskip 3pt plus 1fill after", "after", {"plus", "fill"}},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertBody(c.body);
    EXPECT_EQ(r.status, 0) << c.body << r.messages;
    // Hidden texts here are as short as em or 100, so the header must be cut off before they are
    // searched for.
    const std::string rtf = AfterHeader(r.rtf);
    EXPECT_TRUE(Has(rtf, c.shown)) << c.body << "\n" << rtf;
    for (const char* text : c.hidden)
      EXPECT_FALSE(Has(rtf, text)) << c.body << ": " << text << "\n" << rtf;
  }
}

}  // namespace
