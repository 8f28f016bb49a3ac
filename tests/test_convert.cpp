// The character loop: what each character writes in each mode, and how
// the close of a group ends the loops that handlers start.
#include <gtest/gtest.h>

#include "convert.h"
#include "converter.h"
#include "driver.h"
#include "harness.h"
#include "parser.h"
#include "tables.h"
#include "util.h"

namespace {

class Loop : public ModuleTest {
 protected:
  // Converts `text` as a string source in `mode`; the paragraph start that
  // entering horizontal mode writes is dropped.
  std::string Run(const std::string& text, int mode = MODE_HORIZONTAL) {
    SetTexMode(mode);
    Output();
    ConvertString(text);
    return Output();
  }
};

TEST_F(Loop, TextCharacters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a--b", "a\\endash b"},
      {"a---b", "a\\emdash b"},
      {"a-----b", "a-----b"},
      {"a-b", "a-b"},
      {"``word''", "\\ldblquote word\\rdblquote "},
      {"x'''", "x\\rquote \\rquote \\rquote "},
      {"`x", "\\lquote x"},
      {"!`", "\\'a1 "},
      {"?`", "\\'bf "},
      {"Stop!x", "Stop! x"},
      {"Why?x", "Why? x"},
      {"a:b", "a: b"},
      {"end. Next", "end.  Next"},
      {"Dr. Smith", "Dr.  Smith"},
      {"A. Smith", "A. Smith"},
      {"a~b", "a\\~b"},
      {"a&b", "a&b"},
      {"a  b", "a b"},
      {"one\ntwo", "one two"},
      {"{x}", "{x}"},
      {"<>", "<>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.in), c.out) << c.in;
}

TEST_F(Loop, MathCharacters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a--b", "{\\i a}--{\\i b}"},
      {"x'", "{\\i x}'"},
      {"a<b", "{\\i a}<{\\i b}"},
      {"1 + 2", "1+2"},
      {"a\n  b", "{\\i a}{\\i b}"},
      {"!:.", "!:."},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.in, MODE_MATH), c.out) << c.in;
}

TEST_F(Loop, BlanksInVerticalAndRestrictedModes) {
  // Leading blanks in vertical mode are dropped and are not the previous
  // character, so the first word is not preceded by a blank.
  EXPECT_EQ(Run("   ", MODE_VERTICAL), "");
  EXPECT_EQ(Run("a b", MODE_RESTRICTED_HORIZONTAL), "a\\~b");
}

TEST_F(Loop, BlankLineEndsTheParagraphOnce) {
  SetTexMode(MODE_HORIZONTAL);
  Output();
  ConvertString("one\n\n\n  \ntwo");
  std::string out = Output();
  EXPECT_EQ(out.find("one"), 0u) << out;
  EXPECT_EQ(out.find("\\par\n"), out.rfind("\\par\n")) << out;  // exactly once
  EXPECT_NE(out.find("two"), std::string::npos);
  EXPECT_EQ(GetTexMode(), MODE_HORIZONTAL);
}

TEST_F(Loop, FieldSeparatorIsEscapedInsideFields) {
  std::string text = Sep("1$SEP2");
  EXPECT_EQ(Run(text), text);
  Flags().processing_fields = 1;
  EXPECT_EQ(Run(text), Sep("1\\\\$SEP2"));
  Flags().processing_fields = 0;
  // The other character of the two is ordinary text in either build.
  std::string other(1, FieldSep() == ',' ? ';' : ',');
  EXPECT_EQ(Run("a" + other + "b"), "a" + other + "b");
}

TEST_F(Loop, FrenchGuillemets) {
  Flags().french_mode = 1;
  EXPECT_EQ(Run("<<a>> <b>"), "\\'aba\\'bb <b>");
  EXPECT_EQ(Run("a<<b", MODE_MATH), "{\\i a}<<{\\i b}");
}

TEST_F(Loop, StrayControlCharactersWarn) {
  // The character counts as a blank: nothing is written for it.
  EXPECT_EQ(Run("a\tb"), "ab");
  EXPECT_NE(Messages().find("This should not happen, ignoring \\t"), std::string::npos);
  EXPECT_EQ(Run("a\rb"), "ab");
  EXPECT_NE(Messages().find("This should not happen, ignoring \\r"), std::string::npos);
}

TEST_F(Loop, TabularCellSeparator) {
  Flags().processing_tabular = 1;
  SetActiveColumn(1);
  std::string out = Run("a&b");
  EXPECT_EQ(out.find("a \\cell \\pard \\intbl \\q"), 0u) << out;
  EXPECT_EQ(ActiveColumn(), 2);
  Flags().processing_tabular = 0;
}

TEST_F(Loop, ClosingBraceEndsOnlyItsOwnGroup) {
  // A braced group inside the text does not end the Convert that read it.
  EXPECT_EQ(Run("{\\bf x} y"), Run("{\\bf x}") + " y");
}

// The loops that the handlers of the body's commands start.
class HandlerLoops : public BodyTest {};

TEST_F(HandlerLoops, ClosingBraceEndsTheHandlersLoop) {
  // \mbox converts its argument in a loop of its own, in restricted
  // horizontal mode (a blank is a tie): the loop ends at the brace that
  // closes its argument, and the text after it is the outer loop's.
  EXPECT_EQ(Run("\\mbox{a b} c d"), "{a\\~b} c d");
  EXPECT_EQ(Run("\\mbox{x \\mbox{y z} w} v"), "{x\\~{y\\~z}\\~w} v");
  // a group inside the argument ends only itself
  EXPECT_EQ(Run("\\mbox{{a b} c} d"), "{{a\\~b}\\~c} d");
  EXPECT_EQ(LoopDepth(), 0);
  EXPECT_FALSE(LoopEnded());
}

TEST_F(HandlerLoops, TheCloseOfAnEnclosingGroupEndsTheLoopsInside) {
  // An item's text is a loop with no group of its own: the list's \end
  // ends it, and a group closed inside the item does not end the item.
  EXPECT_EQ(VisibleText(Run("\\begin{itemize}\\item {\\bf x} y\\item z\\end{itemize}after")),
            VisibleText(Run("\\begin{itemize}\\item x y\\item z\\end{itemize}after")));
  // the brace that closes the group around the box ends the box's loop too
  EXPECT_EQ(Run("{\\mbox a b} c"), "{a\\~b} c");
  EXPECT_EQ(LoopDepth(), 0);
}

TEST_F(Loop, LevelStackLimits) {
  std::string deep(200, '{');
  EXPECT_TRUE(EndsInFatal([&] { Run(deep); }));
  // Every brace also opens an RTF group, and the font state's 100 levels may
  // run out before the level stack does; either limit ends the run.
  std::string messages = Messages();
  EXPECT_TRUE(messages.find("Nesting too deep") !=
                  std::string::npos ||
              messages.find("FontInfoDepth too large, cannot PushFontSettings()!") !=
                  std::string::npos)
      << messages;
}

TEST_F(Loop, UnclosedGroupEndsWithItsSource) {
  EXPECT_EQ(Run("{a{b"), "{a{b");
}

TEST_F(Loop, AllttTextIsEscapedAndKeepsLines) {
  SetTexMode(MODE_HORIZONTAL);
  Output();
  ConvertAllttString("a\\{b\\}\n%x {y}");
  // \{ is a command; the rest is escaped document text, comments included.
  EXPECT_EQ(Output(), "a\\{b\\}\n\\par %x {y}");
}

}  // namespace

namespace {

// Plain text is converted and read a run of characters at a time, unless
// every character is traced: the two ways must write the same RTF, count
// the same lines and leave the same columns for tabbing.
TEST(PlainRuns, WriteWhatTheLoopWritesOneCharacterAtATime) {
  const std::string long_line(40000, 'w');  // longer than one run
  std::string long_argument = "\\textbf{";  // its line ends pass a progress step
  for (int i = 0; i < 150; ++i) long_argument += "line\n";
  long_argument += "} after.";
  // letters and blanks, which a run may take many at a time, with two
  // blanks and the letters' neighbours in the code (@ [ ` { digits) at each
  // place of a block
  std::string prose;
  for (int at = 0; at < 20; ++at)
    prose += "\\relax " + std::string(static_cast<size_t>(at), 'x') + "  Ab@[`{z09 " +
             std::string(static_cast<size_t>(at), 'Z') + " \\relax  two blanks first\n";
  std::string long_paragraph;  // one run over lines that pass progress steps
  for (int i = 0; i < 150; ++i) long_paragraph += "a line of words, and: marks!\n";
  const std::string bodies[] = {
      "Plain words, with commas; and semicolons (and brackets) [1] and digits 42.\n",
      "Blanks  between   words and a line end\nwithin a paragraph.\n\nA new one.",
      "A line end before blanks\n   and before a comment\n%x\nand before a command\n\\relax.",
      "Dashes - -- --- ---- and -- at the end --",
      "Quotes `a' ``b'' ```c''' and at the end ''",
      "Marks: one!two? three!` four?` five. Six.Seven e. g. A. B.\nend.",
      "Comments in wo%rd\nds and after a dash -%x\n- and a dot .%y\n. and a caret a^^41b.",
      "Escapes in text: a\\%b c\\&d e\\_f and 100\\,\\% and ~ties~ and x{\\bf y}z.",
      "Accents caf\xc3\xa9 na\xc3\xafve \\'el\\`eve and bytes\xe2\x80\x94" "between.",
      "\\mbox{a box with blanks, dashes -- and dots. in it} and after.",
      "\\textbf{an argument %with a comment\nover {nested} lines \\{escaped\\} ^^41 and\n\n"
      "a blank line} and \\emph{short} \\textit{x\\}y}.",
      "\\begin{tabbing}\nfirst column \\= second \\= third\\\\\nx \\> y \\> z\n\\end{tabbing}",
      "\\MakeShortVerb{\\|}Short |verb text| and words |x-y| after.",
      "$x + y$ and text $$a-b$$ after math, \\(c, d\\).",
      long_line + " " + long_line + ".",
      // runs that begin after a command or a group, with a mark or a blank
      "A\\relax. b\\relax: c\\relax! d\\relax? e\\relax-- f\\relax'' g\\relax`` h\\relax!`i.",
      "{a} {b}  {c}\n{d}.{e}:{f} -{g}- \\relax\n\\relax x",
      "{a}\nb\n{c}\n\nd {e}\n f {g}\n%comment\nh {i}\n\\relax{} \\mbox{j\nk {l}\nm}.",
      "Marks at line ends.\nOne!\nTwo?\nThree--\nFour''\nFive``\nSix-\n\nSeven.\n  Eight.\n%x\nNine.",
      "\\mbox{\\relax{} blanks after a group\\relax{}  in a box} and after.",
      // arguments read from the text at once or a character at a time
      "\\textbf{backslashes \\\\} and \\textbf{\\\\\\}} and \\textbf{a\\%b \\\\%c\nd} end.",
      "\\textbf{a\\^^41b ^^41 \\\\^^41} and \\textbf{tab\tand\rcr} and \\textbf\n  {next line}.",
      "\\begin{itemize}\\item[a [b] c] x \\item[{d]}] y \\item[[e]] z\\end{itemize}",
      "\\begin{itemize}\\item x \\item\\relax y \\item\n z \\item{w}\\end{itemize}",
      "$x^2 + y^{3} + z^\\alpha + w^ 2 + v^^41$ after.",
      long_argument,
      long_paragraph,
      prose,
      // verbatim text: the search for its end reads at once or a character
      // at a time
      "\\begin{verbatim}\ncode \\end{verbatimx} {\nlines\nof code\n\\end{verbatim}\nafter.",
      "\\begin{verbatim}\ntab\tand %no comment\n\\end{verbatim}\n\\begin{alltt}\n\\textbf{x}\n\\end{alltt}",
      "\\newcommand{\\code}{\\begin{verbatim}in a\n macro\\end{verbatim}}\\code{} and after.",
  };
  for (const std::string& body : bodies) {
    RunResult fast = ConvertBody(body + "\n\\unknowncommand\n");
    RunResult traced = ConvertBody(body + "\n\\unknowncommand\n", "", {"-d6"});
    ASSERT_EQ(fast.status, 0) << body;
    EXPECT_EQ(fast.rtf, traced.rtf) << body;
    // the warning names the line that the characters read so far end on
    const size_t at = fast.messages.find("line=");
    ASSERT_NE(at, std::string::npos) << fast.messages;
    const std::string line = fast.messages.substr(at, fast.messages.find(' ', at) - at);
    EXPECT_NE(traced.messages.find(line + " Command \\unknowncommand"), std::string::npos)
        << body << " " << line;
  }
}

TEST(LevelStackWhole, ManyArgumentCommandsInOneParagraph) {
  // Each command converts its argument in a Convert of its own; the ended
  // calls must not pile up on the level stack.
  std::string body;
  for (int i = 0; i < 400; ++i) body += "Term \\textbf{a} is \\emph{b}, see \\index{x}. ";
  RunResult r = ConvertBody(body);
  ASSERT_EQ(r.status, 0) << r.messages.substr(0, 300);
  EXPECT_TRUE(BracesBalanced(r.rtf));
}

}  // namespace
