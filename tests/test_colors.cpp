// Colours: the models of \definecolor, names, tints and mixtures, the
// colour commands, and the header's table of the colours used.
#include <gtest/gtest.h>

#include <string>

#include "colors.h"
#include "harness.h"

namespace {

class Colors : public BodyTest {};

// Checks one colour to within 0.002, about half of an 8-bit step (1/255 is 0.0039). The ASSERT
// keeps an empty optional from being dereferenced; it leaves this helper only, so the caller's
// remaining cases still run.
void ExpectRgb(const std::optional<Rgb>& c, double r, double g, double b, const std::string& what) {
  ASSERT_TRUE(c) << what;
  EXPECT_NEAR(c->r, r, 0.002) << what;
  EXPECT_NEAR(c->g, g, 0.002) << what;
  EXPECT_NEAR(c->b, b, 0.002) << what;
}

TEST(ColorModels, ValuesBecomeRgb) {
  // Some rows fix the arithmetic. HTML digits may be of either case: 1E, 90, ff are 30, 144, 255.
  // Gray runs to 15. In cmyk, black is added to each ink and the sum is capped at 1:
  // 0.91,0,0.88,0.12 gives red 1 - min(1, 1.03) = 0, green 1 - 0.12 = 0.88 and blue 1 - 1 = 0.
  struct Case {
    const char* model;
    const char* values;
    double r, g, b;
  } cases[] = {
      {"rgb", "1,0.5,0", 1, .5, 0},
      {"rgb", " 0.2 , 0.4 , 0.6 ", .2, .4, .6},
      {"RGB", "255,128,0", 1, 128 / 255.0, 0},
      {"HTML", "1E90ff", 30 / 255.0, 144 / 255.0, 1},
      {"gray", "0.25", .25, .25, .25},
      {"Gray", "15", 1, 1, 1},
      {"cmyk", "0,1,1,0", 1, 0, 0},
      {"cmyk", "0.91,0,0.88,0.12", 0, .88, 0},
      {"cmy", "0,1,1", 1, 0, 0},
      {"hsb", "0,1,1", 1, 0, 0},
      {"hsb", "0.5,1,0.5", 0, .5, .5},
      {"rgb/cmyk", "0,0,1/1,1,0,0", 0, 0, 1},
  };
  for (const Case& c : cases)
    ExpectRgb(ColorFromModel(c.model, c.values), c.r, c.g, c.b,
              std::string(c.model) + " " + c.values);
  // Bad input yields no colour instead of a clamped one: a wrong count, a value out of range, text
  // that is no number, a wrong number of hex digits, or an unknown model.
  const char* bad[][2] = {{"rgb", "1,0"},    {"rgb", "2,0,0"},   {"rgb", "a,b,c"},
                          {"HTML", "12345"}, {"HTML", "GG0000"}, {"gray", "-1"},
                          {"wave", "500"},   {"RGB", "256,0,0"}};
  for (auto& b : bad) EXPECT_FALSE(ColorFromModel(b[0], b[1])) << b[0] << " " << b[1];
}

TEST_F(Colors, ExpressionsNameTintAndMix) {
  // Mixing goes from left to right, with white as the partner when none is named. red!50!blue!50
  // is first (0.5, 0, 0.5), then half of that with white: (0.75, 0.5, 0.75). A leading minus takes
  // the complement.
  struct Case {
    const char* expression;
    double r, g, b;
  } cases[] = {
      {"red", 1, 0, 0},
      {"teal", 0, .5, .5},
      {"red!30", 1, .7, .7},
      {"red!30!blue", .3, 0, .7},
      {"red!50!blue!50", .75, .5, .75},
      {"-red", 0, 1, 1},
      {"black!100", 0, 0, 0},
      {" gray ", .5, .5, .5},
  };
  for (const Case& c : cases)
    ExpectRgb(ColorFromExpression(c.expression), c.r, c.g, c.b, c.expression);
  // ForestGreen has to fail here, before the dvipsnames option is given below, so this loop must
  // stay ahead of that call.
  for (const char* bad : {"nosuch", "red!x", "red!150", "red!30!nosuch", "", "ForestGreen"})
    EXPECT_FALSE(ColorFromExpression(bad)) << bad;
  // dvips names come with the package option; user colours with \definecolor.
  UseColorPackageOptions("usenames, dvipsnames");
  ExpectRgb(ColorFromExpression("ForestGreen"), 0, .88, 0, "ForestGreen");
  EXPECT_FALSE(ColorFromExpression("AliceBlue"));
  UseColorPackageOptions("svgnames");
  // Half AliceBlue and half white: a red of about 0.94 becomes (0.94 + 1) / 2 = 0.97.
  ExpectRgb(ColorFromExpression("AliceBlue!50"), .97, .986, 1, "svgnames");
  // mine is blue, so pale is 0.2 blue and 0.8 white, or (0.8, 0.8, 1). The white offered by
  // \providecolor is dropped because mine already exists.
  Run("\\definecolor{mine}{RGB}{0,0,255}\\colorlet{pale}{mine!20}\\providecolor{mine}{rgb}{1,1,1}");
  ExpectRgb(ColorFromExpression("pale"), .8, .8, 1, "colorlet");
  ExpectRgb(ColorFromExpression("mine"), 0, 0, 1, "providecolor keeps the first");
}

TEST_F(Colors, CommandsWriteColourAndShading) {
  // The table starts with the converter's red, green and blue.
  struct Case {
    const char* tex;
    const char* rtf;
  } cases[] = {
      {"\\textcolor{blue}{b \\textbf{c}}", "{\\cf2 b {\\b c}}"},
      {"\\textcolor[rgb]{1,0.5,0}{o}", "{\\cf3 o}"},
      {"{\\color{orange}x}", "{\\cf3 x}"},  // the same colour, the same entry
      {"{\\color[HTML]{00FF00}y}", "{\\cf1 y}"},
      {"\\colorbox{yellow}{z}", "{\\chshdng0\\chcbpat4\\highlight4 z}"},
      {"\\fcolorbox{red}{white}{w}",
       "{\\chbrdr\\brdrs\\brdrw10\\brsp20\\brdrcf0\\chshdng0\\chcbpat5\\highlight5 w}"},
      {"\\textcolor{nosuch}{v}", "{v}"},
  };
  // The rows share one colour table and depend on their order: orange takes entry 3, yellow 4 and
  // white 5, while red, green and blue reuse entries 0, 1 and 2.
  for (const Case& c : cases) EXPECT_EQ(Run(c.tex), c.rtf) << c.tex;
  // An undefined colour leaves the text without a colour command and is reported.
  EXPECT_NE(Messages().find("colour nosuch is not defined"), std::string::npos);
}

TEST(ColorTable, HoldsTheColoursInTheOrderOfTheirFirstUse) {
  RunResult r = ConvertBody(
      "\\textcolor{mine}{a} \\colorbox{yellow}{b} \\textcolor{mine}{c} {\\color{red}d} "
      "\\textcolor{ForestGreen}{e}",
      "\\usepackage{color}\n\\usepackage[dvipsnames]{xcolor}\n\\definecolor{mine}{HTML}{102030}");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(r.messages, "") << "the packages are known";
  // The text runs from the brace before the table to the stylesheet, so an extra or repeated
  // colour would break the match. mine is hex 10, 20, 30, or 16, 32, 48; ForestGreen's green is
  // 0.88 * 255 = 224.4, written as 224.
  const std::string table =
      "}\n{\\colortbl\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red0\\green0\\blue255;"
      "\\red16\\green32\\blue48;\\red255\\green255\\blue0;\\red0\\green224\\blue0;}\n"
      "{\\stylesheet";
  EXPECT_NE(r.rtf.find(table), std::string::npos) << r.rtf.substr(0, 800);
  // Entries count from 0, so the fourth colour in the table is \cf3.
  EXPECT_NE(r.rtf.find("{\\cf3 a}"), std::string::npos);
  EXPECT_NE(r.rtf.find("{\\cf0 d}"), std::string::npos);
  EXPECT_TRUE(BracesBalanced(r.rtf));
}

TEST(ColorTable, IsWrittenWhenAFatalErrorEndsTheRun) {
  // The argument count [a] is not a number, which ends the run with status 1. Text converted
  // before that point must still come out with its colour table.
  RunResult r = ConvertBody("\\textcolor{orange}{kept}\n\\newcommand{\\x}[a]{y}\nlost");
  EXPECT_EQ(r.status, 1);
  // Orange has a green of 0.5, and 0.5 * 255 = 127.5 is rounded up to 128.
  EXPECT_NE(r.rtf.find("\\red0\\green0\\blue255;\\red255\\green128\\blue0;}\n{\\stylesheet"),
            std::string::npos)
      << r.rtf.substr(0, 800);
  EXPECT_NE(r.rtf.find("{\\cf3 kept}"), std::string::npos);
  EXPECT_TRUE(BracesBalanced(r.rtf));
}

}  // namespace
