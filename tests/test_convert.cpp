// The character loop: what each character writes in each mode, and how
// groups unwind the Convert calls that handlers start.
#include <gtest/gtest.h>

#include "convert.h"
#include "converter.h"
#include "driver.h"
#include "harness.h"
#include "parser.h"
#include "stack.h"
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

TEST_F(Loop, ClosingBraceUnwindsTheHandlersConvert) {
  // Like a footnote handler: Convert called for the rest of the input
  // returns at the brace that closes the enclosing group.
  SetTexMode(MODE_HORIZONTAL);
  PushString("{inner} rest");
  PushLevels();  // what the dispatching Convert records before the handler
  Output();
  int level = RecursionLevel();
  Convert();
  EXPECT_EQ(RecursionLevel(), level);
  EXPECT_EQ(LevelsToUnwind(), 0);
  EXPECT_EQ(Output(), "{inner}");
  EXPECT_EQ(getTexChar(), ' ');
  PopSource();
}

TEST_F(Loop, LevelStackLimits) {
  std::string deep(200, '{');
  EXPECT_TRUE(EndsInFatal([&] { Run(deep); }));
  // Every brace also opens an RTF group, and the font state's 100 levels may
  // run out before the level stack does; either limit ends the run.
  std::string messages = Messages();
  EXPECT_TRUE(messages.find("Nesting too deep.  lorvane bug, if file TeXs properly") !=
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

TEST(LevelStack, PopBraceFindsTheOwningRecursionLevel) {
  Converter converter;
  ConverterScope scope(converter);
  InitializeStack();
  // Convert at level 2 dispatches a handler at brace level 1, which runs a
  // Convert at level 3 that opens a brace.
  RecursionLevel() = 2;
  PushLevels();
  RecursionLevel() = 3;
  PushLevels();
  PushBrace();
  EXPECT_EQ(BraceLevel(), 2);
  EXPECT_EQ(PopBrace(), 2);
  EXPECT_EQ(BraceLevel(), 1);
}

TEST(LevelStack, CleanStackCollapsesRepeats) {
  Converter converter;
  ConverterScope scope(converter);
  InitializeStack();
  RecursionLevel() = 2;
  for (int i = 0; i < 200; ++i) PushLevels();  // would overflow without cleaning
  PushBrace();
  EXPECT_EQ(PopBrace(), 2);
}

}  // namespace

namespace {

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
