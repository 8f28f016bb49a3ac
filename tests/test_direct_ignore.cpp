// Direct translations (direct.cfg) and the ignore list (ignore.cfg).
#include <string>

#include "cfg.h"
#include "cfg_fixture.h"
#include "commands.h"
#include "convert.h"
#include "direct.h"
#include "driver.h"
#include "fonts.h"
#include "ignore.h"
#include "parser.h"
#include "util.h"

namespace {

class DirectIgnoreTest : public CfgDirTest {
 protected:
  void SetUp() override {
    CfgDirTest::SetUp();
    Flags().progname = "lorvane";
    UseFiles({{"fonts.cfg", "Roman,Times New Roman.\nSymbol,Symbol.\n"},
              {"direct.cfg",
               "\\sym,{\\f*Symbol*\\'61}.\n"
               "\\nofont,{\\f*No Such Font*x}.\n"
               "\\stars,a**b**.\n"
               "\\open,x*Symbol.\n"
               "\\longfont,*" + std::string(101, 'F') + "*.\n"
               "\\both,DIRECT.\n"
               "\\ital,\\i x.\n"
               "\\bold,{\\b y}\\scaps0 z.\n"
               "\\symbol,\\u945?{\\'e5}.\n"
               "\\plainsymbol,\\u945?x.\n"
               "\\escape,x\\.\n"},
              {"ignore.cfg",
               "\\inum,NUMBER.\n\\imeas,MEASURE.\n\\iother,OTHER.\n\\icmd,COMMAND.\n"
               "\\isingle,SINGLE.\n\\iparam,PARAMETER.\n\\ienv,ENVIRONMENT.\n"
               "\\ienvcmd,ENVCMD.\n\\ipack,PACKAGE.\n\\ilower,single.\n\\both,SINGLE.\n"}});
    ReadCfg();
  }
};

TEST_F(DirectIgnoreTest, FontEscapesWriteFontNumbers) {
  EXPECT_TRUE(TryDirectConvert("sym"));
  EXPECT_EQ(Output(), "{\\f" + std::to_string(RtfFontNumber("Symbol")) + "\\'61}");
  // a font that fonts.cfg lacks takes the number RtfFontNumber gives it
  EXPECT_TRUE(TryDirectConvert("nofont"));
  EXPECT_EQ(Output(), "{\\f" + std::to_string(RtfFontNumber("No Such Font")) + "x}");
  EXPECT_TRUE(TryDirectConvert("stars"));
  EXPECT_EQ(Output(), "a*b*");
}

// An entry goes out as it stands, whether in one piece or a character at a
// time, and its control words set no font: written a character at a time
// they never did, and the font state must go on as it was.
TEST_F(DirectIgnoreTest, EntriesSetNoFont) {
  InitializeDocumentFont(4, 20, kShapeUpright, kSeriesMedium);
  SetTexMode(MODE_HORIZONTAL);
  fprintRTF("{");
  Output();
  const struct {
    const char* name;
    const char* rtf;
  } cases[] = {
      {"ital", "\\i x"},
      {"bold", "{\\b y}\\scaps0 z"},
      {"symbol", "\\u945?{\\'e5}"},
      {"plainsymbol", "\\u945?x"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(TryDirectConvert(c.name));
    EXPECT_EQ(Output(), c.rtf) << c.name;
    EXPECT_EQ(CurrentFontShape(), kShapeUpright) << c.name;
    EXPECT_EQ(CurrentFontSeries(), kSeriesMedium) << c.name;
  }
  // a backslash at the end escapes what is written next
  const int depth = RtfGroupDepth();
  EXPECT_TRUE(TryDirectConvert("escape"));
  fprintRTF("{");
  EXPECT_EQ(Output(), "x\\{");
  EXPECT_EQ(RtfGroupDepth(), depth);
}

TEST_F(DirectIgnoreTest, BrokenFontEscapeEndsTheRun) {
  for (const char* name : {"open", "longfont"}) {
    EXPECT_TRUE(EndsInFatal([&] { TryDirectConvert(name); })) << name;
    EXPECT_NE(Messages().find("lorvane: ERROR: Invalid fontname in direct command"),
              std::string::npos);
  }
  EXPECT_EQ(Output(), "x");  // what came before the escape stays
}

TEST_F(DirectIgnoreTest, UnknownAndOverlongNames) {
  EXPECT_FALSE(TryDirectConvert("absent"));
  EXPECT_FALSE(TryVariableIgnore("absent"));
  std::string longname(100, 'a');
  EXPECT_FALSE(TryDirectConvert(longname));
  EXPECT_FALSE(TryVariableIgnore(longname));
  EXPECT_EQ(Output(), "");
  std::string log = Messages();
  EXPECT_NE(log.find("Command " + longname + " is too long (failed in TryDirectConvert)"),
            std::string::npos);
  EXPECT_NE(log.find("Command <" + longname + "> is too long"), std::string::npos);
  EXPECT_TRUE(TryDirectConvert("sym"));  // 99 characters and fewer are looked up
}

TEST_F(DirectIgnoreTest, EveryTypeWordDropsWhatItShould) {
  struct Case {
    const char* name;
    const char* input;  // what follows the command
    const char* rest;   // what is left unread
  } cases[] = {
      {"inum", "=100 rest", "rest"},
      {"inum", "-5\nrest", "rest"},
      {"imeas", "3pt rest", "rest"},
      {"iother", "`\\@=11 rest", "rest"},
      {"icmd", "{\\foo}rest", "}rest"},
      {"icmd", "\\bar1", "1"},
      {"isingle", "{x}", "{x}"},
      {"iparam", "[a][b]{arg}rest", "rest"},
      {"iparam", "{arg}{second}", "{second}"},
      {"ipack", " rest", " rest"},
      {"inum", "", ""},  // the end of the input ends a skip
      {"icmd", "no backslash", ""},
  };
  for (const auto& c : cases) {
    PushString(c.input);
    EXPECT_TRUE(TryVariableIgnore(c.name)) << c.name;
    EXPECT_EQ(Rest(), c.rest) << c.name << " on " << c.input;
    PopSource();
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(DirectIgnoreTest, EnvcmdEntersALevelOfTheGeneralTable) {
  int before = CurrentEnvironmentCount();
  PushString("rest");
  EXPECT_TRUE(TryVariableIgnore("ienvcmd"));
  EXPECT_EQ(Rest(), "rest");
  PopSource();
  EXPECT_EQ(CurrentEnvironmentCount(), before + 1);
}

TEST_F(DirectIgnoreTest, TypeWordsAreCaseSensitive) {
  PushString("{x}");
  EXPECT_FALSE(TryVariableIgnore("ilower"));
  EXPECT_EQ(Rest(), "{x}");
  PopSource();
}

TEST_F(DirectIgnoreTest, EnvironmentEntryWritesTheNoticeAndSkipsToItsEnd) {
  PushString("dropped \\end{ien} text\\end{ienv}after");
  EXPECT_TRUE(TryVariableIgnore("ienv"));
  EXPECT_EQ(Rest(), "\\end{ienv}after");
  PopSource();
  std::string rtf = Output();
  std::string notice = "\\qc [Sorry. Ignored {\\plain\\f" + std::to_string(TexFontNumber("Typewriter")) +
                       "\\\\begin\\{ienv\\} ... \\\\end\\{ienv\\}}]";
  EXPECT_NE(rtf.find(notice), std::string::npos) << rtf;
  EXPECT_EQ(rtf.find("dropped"), std::string::npos);
  EXPECT_EQ(GetTexMode(), MODE_VERTICAL);  // the notice is a paragraph of its own
}

TEST_F(DirectIgnoreTest, UnendedEnvironmentDropsTheRest) {
  PushString("all of this is lost");
  Ignore_Environment("never");
  EXPECT_EQ(Rest(), "");
  PopSource();
}

TEST_F(DirectIgnoreTest, DispatchPrefersDirectOverIgnore) {
  PushEnvironment(DOCUMENT);
  SetTexMode(MODE_HORIZONTAL);
  Output();
  PushString("both{x}");
  TranslateCommand();
  EXPECT_EQ(Output(), "DIRECT");
  EXPECT_EQ(Rest(), "{x}");
  PopSource();
}

}  // namespace

namespace {

TEST(IgnoreWhole, OddEnvironmentNameIsNeverRtf) {
  // Whatever stands in the braces is a name, never taken as RTF.
  RunResult r = ConvertBody("\\begin{a\\}b\\x} after");
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
  EXPECT_NE(r.rtf.find("after"), std::string::npos) << r.rtf;
}

TEST(IgnoreWhole, EnvironmentsWithoutTextAreSkippedWithAWarning) {
  // Drawings and comments hold no text: their code is dropped, unread as TeX.
  RunResult r = ConvertBody(
      "a \\begin{tikzpicture}\\draw (0,0) -- (1,1); {\\end{tikzpicture} b "
      "\\begin{pspicture}(0,0)(1,1)\\psline(0,0)(1,1)\\end{pspicture} c\n"
      "\\begin{comment}\nhidden $ text }\n\\end{comment}\nd");
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
  for (const char* gone : {"draw", "psline", "hidden", "Sorry"})
    EXPECT_EQ(r.rtf.find(gone), std::string::npos) << gone << "\n" << r.rtf;
  for (const char* kept : {"a ", "b ", "c", "d"})
    EXPECT_NE(r.rtf.find(kept), std::string::npos) << kept << "\n" << r.rtf;
  for (const char* name : {"tikzpicture", "pspicture", "comment"})
    EXPECT_NE(r.messages.find("Environment <" + std::string(name) + "> holds no text: skipped"),
              std::string::npos)
        << r.messages;
}

TEST(DirectWhole, ASymbolThatBeginsAParagraphStandsInIt) {
  RunResult r = ConvertBody("First.\n\n\\Xy-pic and \\XeLaTeX.");
  ASSERT_EQ(r.status, 0) << r.messages;
  // the paragraph's formatting comes first, then the logo
  EXPECT_TRUE(InOrder(AfterHeader(r.rtf), {"First.", "\\par", "\\fi", "XY-pic and XeLaTeX."}))
      << r.rtf;
}

}  // namespace
