// Accent commands, \char, the TeX logos and the French ordinals.
#include <string>
#include <vector>

#include "chars.h"
#include "commands.h"
#include "convert.h"
#include "fonts.h"
#include "harness.h"

namespace {

// "$M" and "$Y" stand for the font numbers of MT Extra and Symbol, "$SEP"
// for the build's field separator.
std::string Expand(const std::string& pattern) { return ExpandFonts(pattern); }

// The overstrike field around `inner` with `closing` after the separator.
std::string Field(const std::string& inner, const std::string& closing) {
  // `closing` has to end in ")}": the parenthesis closes the \O( argument and the brace closes the
  // \fldinst group. Field("x", "_)}") with a comma as separator gives {\field{\*\fldinst  EQ
  // \\O(x,_)}{\fldrslt }}.
  return Expand("{\\field{\\*\\fldinst  EQ \\\\O(" + inner + "$SEP" + closing + "{\\fldrslt }}");
}

// Works on the bare command functions: only the DOCUMENT commands are pushed, without a preamble,
// and tests that need more push it themselves. Each Run() returns the RTF of its own input alone.
class AccentTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    PushEnvironment(DOCUMENT);
    SetTexMode(MODE_HORIZONTAL);
    Output();
  }
  std::string Run(const std::string& tex) {
    ConvertString(tex);
    return Output();
  }
  // False when the font state cannot be put at `size` half-points.
  bool AtSize(int size) {
    // Offsets and sizes in the expected RTF depend on the font size, so tests that compare them
    // assert this first instead of relying on the size from SetUp.
    StartAtFontSize(size);
    return CurrentFontSize() == size;
  }
};

// `rtf` is a std::string because many expectations come from Field() or Expand(), which ask for
// the font numbers at run time. The lists are therefore built inside the test bodies, after SetUp.
struct Case {
  const char* tex;
  std::string rtf;
};

TEST_F(AccentTest, LettersOfTheAnsiCodePageAreOneEscape) {
  // In \'{ex} only the first letter is used, and the x disappears. An accent over \i gives the
  // same letter as one over a plain i.
  const std::vector<Case> cases = {
      {"\\'e", "\\'e9"},     {"\\'{e}", "\\'e9"},   {"\\'{ex}", "\\'e9"},   {"\\'Y", "\\'dd"},
      {"\\\"u", "\\'fc"},    {"\\\"y", "\\'ff"},    {"\\ddot{O}", "\\'d6"}, {"\\`A", "\\'c0"},
      {"\\grave u", "\\'f9"}, {"\\^o", "\\'f4"},    {"\\^{\\i}", "\\'ee"},  {"\\hat I", "\\'ce"},
      {"\\r{a}", "\\'e5"},   {"\\r A", "\\'c5"},    {"\\r{\\i}", "\\'ee"},  {"\\~n", "\\'f1"},
      {"\\tilde O", "\\'d5"}, {"\\c{C}", "\\'c7"},  {"\\c c", "\\'e7"},     {"\\acute{y}", "\\'fd"},
      {"\\i", "i"},          {"\\j", "j"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.tex), c.rtf) << c.tex;
}

// Readers show these as one letter; an overstrike field they show as the
// bare base letter.
TEST_F(AccentTest, LettersUnicodeHasAreOneCharacter) {
  // The comparison is exact, down to the case of the hex digits: \'EF and \'9A are upper case
  // here, while the letters of the test above have lower case. Letters without an accented form of
  // their own, such as q with \k, come out as the base letter followed by a combining character:
  // 808 is U+0328 and 779 is U+030B.
  const std::vector<Case> cases = {
      {"\\'{w}", "\\u7811?"},  {"\\'c", "\\u263?"},    {"\\\"{w}", "\\u7813?"},
      {"\\ddot{\\i}", "\\'EF"}, {"\\`{n}", "\\u505?"},  {"\\={o}", "\\u333?"},
      {"\\bar{a}", "\\u257?"},  {"\\^{w}", "\\u373?"},   {"\\r{u}", "\\u367?"},
      {"\\~{e}", "\\u7869?"},   {"\\c{s}", "\\u351?"},   {"\\u{a}", "\\u259?"},
      {"\\d{s}", "\\u7779?"},   {"\\v{s}", "\\'9A"},     {"\\v c", "\\u269?"},
      {"\\check{c}", "\\u269?"}, {"\\.{z}", "\\u380?"},  {"\\.I", "\\u304?"},
      {"\\H{o}", "\\u337?"},   {"\\H U", "\\u368?"},     {"\\k{a}", "\\u261?"},
      {"\\k{E}", "\\u280?"},   {"\\k{q}", "q\\u808?"},   {"\\H{x}", "x\\u779?"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.tex), c.rtf) << c.tex;
}

TEST_F(AccentTest, OtherLettersGetAnOverstrikeField) {
  ASSERT_TRUE(AtSize(20));
  // q serves as the base because Unicode has no single character for it with these accents. The
  // last entries cover the argument's edges: an empty one still gets a field from \' but nothing
  // from \b; \'{ab} gives á alone, since that letter exists; and \'{wa} keeps both letters in the
  // field, although \'{w} alone is one character.
  const std::vector<Case> cases = {
      {"\\'{q}", Field("q", "\\\\S(\\'b4))}")},
      {"\\'{}", Field("", "\\\\S(\\'b4))}")},
      {"\\\"{q}", Field("q", "\\\\S(\\f$M\\'26\\'26))}")},
      {"\\`{q}", Field("q", "\\\\S(\\f$M\\'23))}")},
      {"\\={q}", Field("q", "\\\\S(\\'af))}")},
      {"\\bar{q}", Field("q", "\\\\S(\\'af))}")},
      {"\\^{q}", Field("q", "\\\\S(\\f$M\\'24))}")},
      {"\\r{q}", Field("q", "\\\\S(\\'b0))}")},
      {"\\~{q}", Field("q", "\\\\S(\\f$M\\'25))}")},
      {"\\c{q}", Field("q", "\\dn5\\'b8)}")},
      {"\\u{q}", Field("q", "\\\\S(\\up10\\f$M \\\\())}")},
      {"\\d{q}", Field("q", "\\\\S(\\dn8\\'2e))}")},
      {"\\v{q}", Field("q", "\\\\S(\\up8\\f$Y\\'da))}")},
      {"\\check{q}", Field("q", "\\\\S(\\up8\\f$Y\\'da))}")},
      {"\\.{q}", Field("q", "\\\\S(\\f$M\\'26))}")},
      {"\\b{x}", Field("x", "_)}")},
      {"\\b{}", ""},
      {"\\'{ab}", "\\'e1"},
      {"\\'{wa}", Field("wa", "\\\\S(\\'b4))}")},
  };
  for (const auto& c : cases) {
    std::string rtf = Run(c.tex);
    EXPECT_EQ(rtf, c.rtf) << c.tex;
    // The expected strings are pieced together by hand, so this also catches a brace missing from
    // both sides of the comparison.
    EXPECT_TRUE(BracesBalanced(rtf)) << c.tex;
  }
}

TEST_F(AccentTest, VectorArrowSitsLowerOverShortLetters) {
  ASSERT_TRUE(AtSize(20));
  const std::vector<Case> cases = {
      {"\\vec{x}", Field("x", "\\\\S(\\up7\\f$M\\'72))}")},
      {"\\vec{b}", Field("b", "\\\\S(\\up15\\f$M\\'72))}")},
      {"\\vec{t}", Field("t", "\\\\S(\\up15\\f$M\\'72))}")},
      {"\\vec{X}", Field("X", "\\\\S(\\up15\\f$M\\'72))}")},
      {"\\vec{1}", Field("1", "\\\\S(\\up15\\f$M\\'72))}")},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.tex), c.rtf) << c.tex;
}

TEST_F(AccentTest, OffsetsFollowTheFontSizeAt12pt) {
  ASSERT_TRUE(AtSize(24));
  EXPECT_EQ(Run("\\c{q}"), Field("q", "\\dn6\\'b8)}"));
  EXPECT_EQ(Run("\\u{q}"), Field("q", "\\\\S(\\up12\\f$M \\\\())}"));
  EXPECT_EQ(Run("\\d{q}"), Field("q", "\\\\S(\\dn10\\'2e))}"));
  EXPECT_EQ(Run("\\v{q}"), Field("q", "\\\\S(\\up10\\f$Y\\'da))}"));
  EXPECT_EQ(Run("\\vec{x}"), Field("x", "\\\\S(\\up9\\f$M\\'72))}"));
}

TEST_F(AccentTest, RingOverACommandIsRefused) {
  // Nothing at all is written, not even the base letter, and the message is the only trace. \r{\i}
  // is accepted, so not every command is refused.
  EXPECT_EQ(Run("\\r{\\o}"), "");
  EXPECT_NE(Messages().find("Cannot put \\r on '\\o'"), std::string::npos);
}

TEST_F(AccentTest, CharReadsOctalHexAndDecimal) {
  // A leading ' means octal and " means hexadecimal, so '101, "41 and 65 are all "A". Characters
  // special to RTF come out escaped, such as \{ for '173. A code above FFFF needs two escapes:
  // 1D11E splits into the surrogates D834 and DD1E, which as signed 16-bit numbers are -10188 and
  // -8930.
  const std::vector<Case> cases = {
      {"\\char'101", "A"},
      {"\\char '141", "a"},
      {"\\char'033", "\\'9c"},
      {"\\char'000", "\\u915?"},  // the Greek capitals
      {"\\char'012", "\\u937?"},
      {"\\char'014", "fi"},
      {"\\char'027", "\\u730?"},  // the ring accent
      {"\\char'031", "\\'df"},
      {"\\char'036", "\\'8c"},
      {"\\char'074", "<"},
      {"\\char'134", "\\\\"},
      {"\\char'173", "\\{"},
      {"\\char'174", "\\\\"},
      {"\\char'175", "\\}"},
      {"\\char'177", "\\'a8"},
      {"\\char65", "A"},
      {"\\char\"41", "A"},
      {"\\char\"3B1", "\\u945?"},  // above 255: the Unicode character
      {"\\char\"20ac", "\\'80"},
      {"\\char\"1D11E", "\\u-10188?\\u-8930?"},
      {"\\char'1000", "\\u512?"},
      {"\\char\"41x", "Ax"},  // the number ends at the first other character
      {"\\char x", "x"},       // no number: nothing
      {"\\symbol{\"3B1}", "\\u945?"},
      {"\\symbol{65}", "A"},
      {"\\symbol{'101}", "A"},
      {"\\symbol{}", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.tex), c.rtf) << c.tex;
}

TEST_F(AccentTest, LogosAreBuiltFromRaisedAndLoweredLetters) {
  ASSERT_TRUE(AtSize(20));
  // Each logo is one group that starts with \plain, so its raised, lowered and resized letters
  // leave the text after it unchanged. At size 20 the A is 0.8 × 20 = 16.
  const std::vector<Case> cases = {
      {"\\TeX", "{\\plain T{\\dn6 E}X}"},
      {"\\LaTeX", "{\\plain L{\\up5\\fs16 A}T{\\dn6 E}X}"},
      {"\\SLiTeX", "{\\plain {\\scaps Sli}T{\\dn6 E}X}"},
      {"\\BibTeX", "{\\plain {\\scaps Bib}T{\\dn6 E}X}"},
      {"\\LaTeXe", Expand("{\\plain L{\\up5\\fs16 A}T{\\dn6 E}X\\u8201?2{\\dn6 \\u949?}}")},
      {"\\AmSTeX", "{\\plain {\\i AmS}-T{\\dn6 E}X}"},
      {"\\AmSLaTeX", "{\\plain {\\i AmS}-L{\\up5\\fs16 A}T{\\dn6 E}X}"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.tex), c.rtf) << c.tex;
}

TEST_F(AccentTest, LogoSizesAtOtherFontSizes) {
  ASSERT_TRUE(AtSize(24));
  // The A is 0.8 × 24 = 19.2, rounded to 19.
  EXPECT_EQ(Run("\\LaTeX"), "{\\plain L{\\up6\\fs19 A}T{\\dn7 E}X}");
  ASSERT_TRUE(AtSize(12));  // a small size scales the A by 0.9
  // 0.9 × 12 = 10.8 gives 11, so the size is rounded to the nearest number, not cut off.
  EXPECT_EQ(Run("\\LaTeX"), "{\\plain L{\\up3\\fs11 A}T{\\dn4 E}X}");
}

TEST_F(AccentTest, LogoLeavesMathModeAlone) {
  SetTexMode(MODE_MATH);
  // The output is ignored here; only the mode after the logo counts.
  Run("\\TeX");
  EXPECT_EQ(GetTexMode(), MODE_MATH);
}

TEST_F(AccentTest, FrenchOrdinalsRaiseASmallSuffix) {
  ASSERT_TRUE(AtSize(20));
  // \ier and the other ordinals are looked up with the French commands pushed on top of the
  // DOCUMENT ones.
  PushEnvironment(FRENCH_MODE);
  const std::vector<Case> cases = {
      {"1\\ier", "1{\\fs15\\up4 er}"}, {"\\iere", "{\\fs15\\up4 re}"},
      {"\\iers", "{\\fs15\\up4 ers}"}, {"\\ieres", "{\\fs15\\up4 res}"},
      {"\\ieme", "{\\fs15\\up4 e}"},   {"\\iemes", "{\\fs15\\up4 es}"},
      {"\\numero", "n{\\fs15\\up4 o}"}, {"\\numeros", "n{\\fs15\\up4 os}"},
      {"\\Numero", "N{\\fs15\\up4 o}"}, {"\\Numeros", "N{\\fs15\\up4 os}"},
      {"\\primo", "1{\\fs15\\up4 o}"}, {"\\quarto", "4{\\fs15\\up4 o}"},
      {"\\fup{e}", "{\\fs15\\up4 e}"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.tex), c.rtf) << c.tex;
}

// Needs a whole conversion, since the paragraph start and its indent come from the surrounding
// document. Both ordinals begin with a plain character, "1" or "N", which must not be written
// before the paragraph's own settings. The first paragraph after the heading has \fi0, the next
// one \fi300.
TEST(FrenchOrdinalRun, OrdinalOpeningAParagraphStartsItFirst) {
  RunResult r = ConvertBody("\\section{S}\n\\primo, un ; \\secundo, deux.\n\n\\Numero~5",
                            "\\usepackage[french]{babel}");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find("\\sa0\\qj\\li0 \\fi0 1{"), std::string::npos) << r.rtf;
  EXPECT_NE(r.rtf.find("\\qj\\li0 \\fi300 N{"), std::string::npos) << r.rtf;
}

TEST_F(AccentTest, FrenchOrdinalsAtOtherSizes) {
  ASSERT_TRUE(AtSize(22));
  PushEnvironment(FRENCH_MODE);
  EXPECT_EQ(Run("\\ier"), "{\\fs16\\up5 er}");
  // Restarts only the font settings, so the French commands pushed above are still in force.
  ASSERT_TRUE(AtSize(14));  // small sizes are not scaled down
  EXPECT_EQ(Run("\\ier"), "{\\fs14\\up4 er}");
}

}  // namespace
