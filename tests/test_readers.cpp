// The argument and token readers.
#include <climits>
#include <string>

#include "cfg_fixture.h"
#include "fonts.h"
#include "lengths.h"
#include "parser.h"
#include "util.h"

namespace {

using ReaderTest = CfgDirTest;

// Results are twips, 20 to the point, with the fraction cut off towards zero: 1mm is 56.9 and
// gives 56, -0.5in is -722.7 and gives -722. A decimal comma, blanks after the sign and capitals
// in the unit are all accepted.
TEST_F(ReaderTest, DimensionsInEveryUnit) {
  setLength("textwidth", 6900);
  const int size = CurrentFontSize();
  struct Case {
    const char* input;
    int twips;
  } cases[] = {
      {"12pt", 240},       {"1in", 1445},        {"2.54cm", 1445},      {"1cm", 569},
      {"1mm", 56},         {"1pc", 240},         {"1bp", 20},           {"1dd", 21},
      {"1cc", 256},        {"65536sp", 20},      {"-1.5pt", -30},       {"1,5pt", 30},
      {"+ 2pt", 40},       {"  3 PT", 60},       {"1Cm", 569},          {"-0.5in", -722},
      {"0.5\\textwidth", 3450}, {"2\\nosuchlength", 0},
      {"2em", 2 * size * 10},   {"3ex", static_cast<int>(size * 10 * 3 * 0.5)},
  };
  for (const auto& c : cases) {
    // The '!' shows where reading stopped: taking too little or too much of the unit would not
    // leave it as the next character.
    PushString(std::string(c.input) + "!");
    EXPECT_EQ(getDimension(), c.twips) << c.input;
    EXPECT_EQ(getTexChar(), '!') << c.input;  // the unit is consumed
    PopSource();
  }
}

// Letters that form no unit leave the number unscaled, so the result is 3 and not 60.
TEST_F(ReaderTest, DimensionWithoutKnownUnitOrNumber) {
  PushString("3 Plus");
  EXPECT_EQ(getDimension(), 3);
  EXPECT_EQ(Rest(), "plus");  // both unit characters back, lower-cased
  PopSource();

  // No digit at all, more digits than the reader takes, and a sign without a digit: each gives 0
  // and exactly one message.
  for (const char* bad : {"\\fill", "12345678901234567890pt", "-pt"}) {
    PushString(bad);
    EXPECT_EQ(getDimension(), 0) << bad;
    PopSource();
  }
  std::string log = Messages();
  size_t at = 0, count = 0;
  while ((at = log.find("Screwy number in TeX dimension", at)) != std::string::npos) ++count, ++at;
  EXPECT_EQ(count, 3u);
}

// The last case shows that the limit does not cut in early: 100000000 * 20 is 2000000000, which
// still fits below INT_MAX.
TEST_F(ReaderTest, HugeDimensionsHoldAtTheLimitOfTheirSign) {
  // Eighteen digits fit the reader but not an int: no wrap to the other sign.
  struct Case {
    const char* input;
    int twips;
  } cases[] = {
      {"999999999999999999pt", INT_MAX},
      {"-99999999999999999in", INT_MIN},
      {"99999999999999999\\textwidth", INT_MAX},
      {"100000000pt", 2000000000},
  };
  for (const auto& c : cases) {
    PushString(c.input);
    EXPECT_EQ(getDimension(), c.twips) << c.input;
    PopSource();
  }
}

// Without a brace the argument is one character or one command name. Inside a group braces nest
// and an escaped brace does not count, but in {a\\}b the two backslashes pair up, so the brace
// after them closes the group.
TEST_F(ReaderTest, BraceParam) {
  struct Case {
    const char* input;
    const char* result;
    const char* rest;
  } cases[] = {
      {"{a{b}c}d", "a{b}c", "d"},
      {" \n {x}y", "x", "y"},
      {"\\alpha b", "\\alpha", "b"},  // blanks after a name go with it
      {"xy", "x", "y"},
      {"", "", ""},
      {"{a\\}b}c", "a\\}b", "c"},
      {"{a\\\\}b", "a\\\\", "b"},
      {"{a\\{b}c", "a\\{b", "c"},
      {"{a%comment}\nb}c", "ab", "c"},  // a comment takes its line end
  };
  for (const auto& c : cases) {
    PushString(c.input);
    EXPECT_EQ(getBraceParam(), c.result) << c.input;
    EXPECT_EQ(Rest(), c.rest) << c.input;
    PopSource();
  }
}

// Inner brackets nest. A missing argument gives nullopt yet still uses up the blanks and line ends
// before it, so a caller that needs the paragraph break has to look for it first.
TEST_F(ReaderTest, BracketParam) {
  PushString(" [a[b]c]{x}");
  EXPECT_EQ(getBracketParam(), std::optional<std::string>("a[b]c"));
  EXPECT_EQ(Rest(), "{x}");
  PopSource();

  PushString(" \n\nText");  // none, and the blank line is gone
  EXPECT_EQ(getBracketParam(), std::nullopt);
  EXPECT_EQ(Rest(), "Text");
  PopSource();
}

// A name is the backslash and the letters after it, so '*' and digits stay unread. The call is no
// harmless probe: on nullopt one character is already gone.
TEST_F(ReaderTest, SimpleCommand) {
  struct Case {
    const char* input;
    std::optional<std::string> result;
    const char* rest;
  } cases[] = {
      {"\\section*{x}", "\\section", "*{x}"},
      {"\\1", "\\", "1"},
      {"x\\foo", std::nullopt, "\\foo"},  // the character is consumed
  };
  for (const auto& c : cases) {
    PushString(c.input);
    EXPECT_EQ(getSimpleCommand(), c.result) << c.input;
    EXPECT_EQ(Rest(), c.rest) << c.input;
    PopSource();
  }
}

TEST_F(ReaderTest, UnclosedGroupIsFatal) {
  PushString("{never closed");
  EXPECT_TRUE(EndsInFatal([&] { getBraceParam(); }));
  EXPECT_NE(Messages().find("Misplaced '}' (Not found within 5000 chars)"), std::string::npos);
}

TEST_F(ReaderTest, OverlongCommandNameIsFatal) {
  PushString("\\" + std::string(130, 'a'));
  EXPECT_TRUE(EndsInFatal([&] { getSimpleCommand(); }));
  std::string log = Messages();
  EXPECT_NE(log.find("Misplaced brace."), std::string::npos);
  EXPECT_NE(log.find("Cannot find close brace in 127 characters"), std::string::npos);
}

// A failed partial match must not swallow a later start: in xaaab the match from the first a fails
// at the third, yet the one from the second a succeeds, which leaves xa as the text. The target
// itself stays unread.
TEST_F(ReaderTest, TexUntilRetriesPartialMatches) {
  struct Case {
    const char* input;
    const char* target;
    const char* result;
    const char* rest;
  } cases[] = {
      {"a\\end{verb b\\end{verbatim}c", "\\end{verbatim}", "a\\end{verb b", "\\end{verbatim}c"},
      {"xaaab", "aab", "xa", "aab"},
      {"abab abc", "abc", "abab ", "abc"},
      {"no target here", "\\end{x}", "no target here", ""},
  };
  for (const auto& c : cases) {
    PushString(c.input);
    EXPECT_EQ(getTexUntil(c.target, false), c.result) << c.input;
    EXPECT_EQ(Rest(), c.rest) << c.input;
    PopSource();
  }
}

// With true, '%' is an ordinary character, so the first \end{x} ends the text although it stands
// behind one.
TEST_F(ReaderTest, TexUntilRawKeepsComments) {
  PushString("a % \\end{x} note\nb\\end{x}");
  EXPECT_EQ(getTexUntil("\\end{x}", true), "a % ");
  PopSource();
  // the text is kept with its comments, but the end is not found in one
  PushString("a % \\end{x} note\nb\\end{x}");
  EXPECT_EQ(getTexUntil("\\end{x}", false), "a % \\end{x} note\nb");
  PopSource();
}

// The tens digit of the code counts optional arguments and the ones digit braced ones: 12 drops
// [x]{a}{b}.
TEST_F(ReaderTest, IgnoreParameter) {
  struct Case {
    int code;
    const char* input;
    const char* rest;
  } cases[] = {
      {12, "[x]{a}{b}rest", "rest"},
      {1, " \n {a}rest", "rest"},
      {2, "{a}\n{b}rest", "rest"},
      {21, "{a}[b]rest", "rest"},   // one trailing optional argument
      {21, "{a}[b][c]", "[c]"},
      {10, " [a]rest", "rest"},
      {10, "rest", "rest"},
      {1, "word", "word"},
  };
  for (const auto& c : cases) {
    PushString(c.input);
    CmdIgnoreParameter(c.code);
    EXPECT_EQ(Rest(), c.rest) << c.code << " on " << c.input;
    PopSource();
  }
  // This comes from the last case, the only one that lacks a braced argument it asks for; the word
  // found there stays unread.
  EXPECT_NE(Messages().find("Ignored command missing {} expected 1 - found 0"), std::string::npos);
}

}  // namespace
