// Document class, options and packages, the RTF header, the title block and
// the running headers and footers.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "cfg.h"
#include "cfg_fixture.h"
#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "counters.h"
#include "driver.h"
#include "fonts.h"
#include "harness.h"
#include "lengths.h"
#include "paragraphs.h"
#include "preamble.h"
#include "util.h"

namespace {

// Feeds LaTeX fragments to the converter in process and checks the state they leave: lengths,
// flags, messages and the RTF written so far. SetUp gives each test the same start, 10pt type with
// the preamble's commands in force, and Run converts one fragment on top of whatever earlier ones
// left. The plain TESTs further down convert whole documents instead, and FontTable does so with
// its own configuration files.
class Preamble : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // Type sizes are counted in half-points, as in RTF's \fs, so 20 is 10pt and the 12pt option
    // gives 24.
    InitializeDocumentFont(TexFontNumber("Roman"), 20, 13, 1);
    // The running header tests depend on this width: their centre tab is at 6900 / 2 = 3450 and
    // their right tab at 6900.
    setLength("textwidth", 6900);
    PushEnvironment(PREAMBLE);
  }
  void Run(const std::string& latex) { ConvertString(latex); }
};

// The line of the header that holds the page size and margins.
std::string PageLine(const std::string& rtf) {
  // The result runs up to and including the newline, which is why the expected lines end in \n. An
  // RTF without \paperw gives an empty string, so a comparison fails with readable output instead
  // of substr throwing.
  size_t at = rtf.find("\\paperw");
  if (at == std::string::npos) return std::string();
  return rtf.substr(at, rtf.find('\n', at) + 1 - at);
}

// The page follows the type size whatever the order of the options; a size
// with no paper lays out LaTeX's default paper for that size.
TEST_F(Preamble, TypeSizeAndPaperGiveOnePageInEitherOrder) {
  // Lengths are in twentieths of a point: 7800 is 390pt. Each of the first two pairs of rows holds
  // the same options in both orders and must give the same page.
  struct Case {
    const char* options;
    int size, textwidth, oddsidemargin, textheight;
  } cases[] = {
      {"12pt,a4paper", 24, 7800, 620, 11840},  {"a4paper,12pt", 24, 7800, 620, 11840},
      {"a4paper,11pt", 22, 7200, 920, 11920},  {"11pt,a4paper", 22, 7200, 920, 11920},
      {"11pt", 22, 7200, 1080, 10820},         {"11pt,letterpaper", 22, 7200, 1080, 10820},
      {"twoside,12pt", 24, 7800, 780, 10980},  {"a4paper", 20, 6900, 1060, 11960},
  };
  for (const Case& c : cases) {
    // Size and lengths outlive a \documentclass, so each case starts from 10pt again. Without this
    // the last row, which names no size and expects 20, would still see the 24 of the 12pt row
    // before it.
    ActiveConverter().fonts.Renew();
    InitializeDocumentFont(3, 20, 13, 1);
    InitializeLatexLengths();
    Run(std::string("\\documentclass[") + c.options + "]{article}");
    EXPECT_EQ(DefaultFontSize(), c.size) << c.options;
    EXPECT_EQ(getLength("textwidth"), c.textwidth) << c.options;
    EXPECT_EQ(getLength("oddsidemargin"), c.oddsidemargin) << c.options;
    EXPECT_EQ(getLength("textheight"), c.textheight) << c.options;
  }
}

// KOMA-Script's classes: 11pt on A4 unless told, and fontsize= as a size.
TEST_F(Preamble, KomaClassesHaveTheirOwnDefaults) {
  // The first row shows both defaults, 22 for 11pt and 11960 for the width of A4. fontsize= is
  // taken with or without its unit, and a plain 12pt or letterpaper still overrides the default.
  struct Case {
    const char* line;
    int size, textwidth, pagewidth;
  } cases[] = {
      {"\\documentclass{scrartcl}", 22, 7200, 11960},
      {"\\documentclass[fontsize=12pt]{scrreprt}", 24, 7800, 11960},
      {"\\documentclass[fontsize=10]{scrbook}", 20, 6900, 11960},
      {"\\documentclass[12pt,letterpaper]{scrartcl}", 24, 7800, 12280},
  };
  for (const Case& c : cases) {
    ActiveConverter().fonts.Renew();
    InitializeDocumentFont(3, 20, 13, 1);
    InitializeLatexLengths();
    Run(c.line);
    EXPECT_EQ(DefaultFontSize(), c.size) << c.line;
    EXPECT_EQ(getLength("textwidth"), c.textwidth) << c.line;
    EXPECT_EQ(getLength("pagewidth"), c.pagewidth) << c.line;
  }
}

// A package named like a paper option sets the paper, and only then: the
// page a class chose is not laid out again by other packages.
TEST_F(Preamble, PackagesLeaveTheClassPage) {
  Run("\\documentclass[a4paper,12pt]{article}\\usepackage{amsmath}\\usepackage{xspace}");
  EXPECT_EQ(getLength("textwidth"), 7800);
  // The paper is laid out for the type size still in force, here 12pt, hence 9220; at 11pt the
  // same option gives 8860, as in PaperSizes.
  Run("\\usepackage{a4wide}");
  EXPECT_EQ(getLength("textwidth"), 9220);
}

TEST_F(Preamble, PointSizes) {
  // 9pt is not one of the three sizes with values of their own and ends with those of 12pt.
  struct Case {
    const char* option;
    int size, baselineskip, parindent;
  } cases[] = {
      {"10pt", 20, 240, 300}, {"11pt", 22, 280, 340}, {"12pt", 24, 290, 360}, {"9pt", 24, 290, 360}};
  for (const Case& c : cases) {
    // A value other than the expected 0 goes in first, so the check below passes only if
    // setPointSize itself clears \parskip.
    setLength("parskip", 50);
    setPointSize(c.option);
    EXPECT_EQ(DefaultFontSize(), c.size) << c.option;
    EXPECT_EQ(getLength("baselineskip"), c.baselineskip) << c.option;
    EXPECT_EQ(getLength("parindent"), c.parindent) << c.option;
    EXPECT_EQ(getLength("parskip"), 0) << c.option;
  }
}

TEST_F(Preamble, PaperSizes) {
  // The names are not all synonyms: a4 at size 24 gives a text width of 8240, while a4paper with
  // 12pt gives 7800 in the test of option order above.
  struct Case {
    const char* paper;
    int size;
    int pageheight, pagewidth, oddsidemargin, textheight, topmargin, textwidth;
  } cases[] = {
      {"a4paper", 20, 16900, 11960, 1060, 11960, 340, 6900},
      {"a4paper", 22, 16900, 11960, 920, 11920, 340, 7200},
      {"a4", 24, 16900, 11960, 280, 12420, 0, 8240},
      {"a4wide", 22, 16900, 11960, 180, 12740, 0, 8860},
      {"letterpaper", 20, 15900, 12280, 1240, 11000, 360, 6900},
      {"legalpaper", 24, 20240, 12280, 780, 15320, 360, 7800},
      {"a5paper", 24, 11960, 8420, 0, 7000, 360, 5520},
      {"b5paper", 20, 14220, 10020, 0, 9200, 380, 7000},
  };
  for (const Case& c : cases) {
    // The size has to be set before the paper, because the layout is chosen by both: a4paper gives
    // a text width of 6900 at 20 but 7200 at 22.
    InitializeDocumentFont(-1, c.size, -1, -1);
    // Both lengths start at a wrong value, so the 0 and 200 expected below must come from
    // setPaperSize and not from the defaults.
    setLength("hoffset", 9);
    setLength("columnsep", 9);
    setPaperSize(c.paper);
    std::string what = std::string(c.paper) + " at " + std::to_string(c.size);
    EXPECT_EQ(getLength("pageheight"), c.pageheight) << what;
    EXPECT_EQ(getLength("pagewidth"), c.pagewidth) << what;
    EXPECT_EQ(getLength("oddsidemargin"), c.oddsidemargin) << what;
    EXPECT_EQ(getLength("textheight"), c.textheight) << what;
    EXPECT_EQ(getLength("topmargin"), c.topmargin) << what;
    EXPECT_EQ(getLength("textwidth"), c.textwidth) << what;
    EXPECT_EQ(getLength("hoffset"), 0) << what;
    EXPECT_EQ(getLength("headheight"), 240) << what;
    EXPECT_EQ(getLength("footskip"), 600) << what;
    EXPECT_EQ(getLength("headsep"), 500) << what;
    EXPECT_EQ(getLength("columnsep"), 200) << what;
  }
}

TEST_F(Preamble, LandscapeOnlySetsItsFlag) {
  setLength("pagewidth", 12280);
  // Width and height are not swapped. The page line writes \landscape next to the upright \paperw
  // and \paperh, as GeometryFollowsThePaperAndSwitches shows.
  Run("\\documentclass[landscape]{article}");
  EXPECT_EQ(DocumentClassOptions().landscape, 1);
  EXPECT_EQ(getLength("pagewidth"), 12280);
}

TEST_F(Preamble, DocumentClasses) {
  // The type numbers are 1 article, 2 report, 3 book, 4 slides and 5 letter. Spaces inside the
  // braces are dropped, and \documentstyle is read like \documentclass.
  struct Case {
    const char* latex;
    int type;
  } cases[] = {
      {"\\documentclass{book}", 3},     {"\\documentclass{ report }", 2},
      {"\\documentstyle{letter}", 5},   {"\\documentclass{slides}", 4},
      {"\\documentclass{article}", 1},
      // the KOMA-Script and AMS classes of the same kinds
      {"\\documentclass{scrbook}", 3},  {"\\documentclass{amsbook}", 3},
      {"\\documentclass{scrreprt}", 2}, {"\\documentclass{scrartcl}", 1},
      {"\\documentclass{amsart}", 1},   {"\\documentclass{amsproc}", 1},
  };
  for (const Case& c : cases) {
    // No row expects 0, so a class name that sets nothing cannot pass on the type left by the row
    // before it.
    SetDocumentType(0);
    Run(c.latex);
    EXPECT_EQ(DocumentType(), c.type) << c.latex;
  }
  // The report comes first to make the type 2; the 1 found afterwards then proves that an unknown
  // class assigns article rather than keeping the old type.
  Run("\\documentclass{report}\\documentclass{memoir}");
  EXPECT_EQ(DocumentType(), 1);
  EXPECT_NE(Messages().find("Document format <memoir> unknown, using article format"),
            std::string::npos);
}

TEST_F(Preamble, FlagOptionsAndEmptyItems) {
  // The doubled comma makes an empty item and twocolumn has a space before it. Neither may end up
  // as an unknown option, which the last check looks for.
  Run("\\documentclass[a4paper,,twoside, twocolumn,titlepage]{report}");
  EXPECT_EQ(DocumentType(), 2);
  EXPECT_EQ(getLength("pagewidth"), 11960);
  EXPECT_EQ(DocumentClassOptions().twoside, 1);
  EXPECT_EQ(DocumentClassOptions().twocolumn, 1);
  EXPECT_EQ(DocumentClassOptions().titlepage, 1);
  EXPECT_EQ(Messages().find("Unknown style option"), std::string::npos);
}

TEST_F(Preamble, UnknownAndPartialOptionsAreWarned) {
  // An option that neither the converter nor ignore.cfg knows.
  Run("\\documentclass[nosuchoption]{article}\\usepackage{fancyhdr}");
  std::string messages = Messages();
  EXPECT_NE(messages.find("Unknown style option nosuchoption ignored"), std::string::npos);
  EXPECT_NE(messages.find("Only partial support for fancyhdr"), std::string::npos);
}

TEST_F(Preamble, InputEncodings) {
  struct Case {
    const char* latex;
    const char* encoding;
  } cases[] = {
      {"\\usepackage[latin2]{inputenc}", "latin2"},
      {"\\usepackage[ansinew]{inputenc}", "cp1252"},
      {"\\usepackage[cp850]{inputenc}", "cp850"},
      {"\\usepackage{isolatin1}", "latin1"},
      {"\\documentclass[isolatin1]{article}", "latin1"},
      {"\\usepackage[utf8]{inputenc}", "utf8"},
      {"\\usepackage[utf8x]{inputenc}", "utf8"},
  };
  for (const Case& c : cases) {
    // Starting each row from a value that none expects keeps one row's encoding from satisfying
    // the next, as with the two latin1 rows in a row.
    Flags().encoding = "none";
    Run(c.latex);
    EXPECT_EQ(Flags().encoding, c.encoding) << c.latex;
  }
  // An unsupported encoding is reported and leaves the earlier choice in place, so cp437 must
  // survive.
  Flags().encoding = "cp437";
  Run("\\usepackage[koi8-r]{inputenc}");
  EXPECT_EQ(Flags().encoding, "cp437");
  EXPECT_NE(Messages().find("\n Input Encoding <koi8-r> not supported"), std::string::npos);
  // Without options the name is taken as a class option, which changes no
  // encoding (ignore.cfg accepts it silently).
  Run("\\usepackage{inputenc}");
  EXPECT_EQ(Flags().encoding, "cp437");
}

TEST_F(Preamble, LanguagesPushTheirTables) {
  // The counts below are relative to this one and add up, since nothing is popped between the
  // steps: german gives before + 1, french before + 2 and hyperlatex before + 3.
  int before = CurrentEnvironmentCount();
  // Neither a babel list of two languages, even with german in it, nor spanish alone switches a
  // mode or pushes an environment.
  Run("\\usepackage[english,german]{babel}\\usepackage[spanish]{babel}");
  EXPECT_EQ(Flags().german_mode, 0);
  EXPECT_EQ(CurrentEnvironmentCount(), before);

  Run("\\usepackage[german]{babel}");
  EXPECT_EQ(Flags().german_mode, 1);
  EXPECT_EQ(CurrentEnvironmentCount(), before + 1);
  Run("\\usepackage{french}");
  EXPECT_EQ(Flags().french_mode, 1);
  EXPECT_EQ(CurrentEnvironmentCount(), before + 2);
  Run("\\documentclass[hyperlatex]{article}");
  EXPECT_EQ(CurrentEnvironmentCount(), before + 3);
}

TEST_F(Preamble, FontPackagesSetTheDocumentFamily) {
  struct Case {
    const char* package;
    const char* font;
  } cases[] = {
      {"palatino", "Palatino"},      {"times", "Times"},
      {"bookman", "Bookman"},        {"chancery", "Zapf Chancery"},
      {"courier", "Courier"},        {"avant", "Avant Garde"},
      {"newcent", "New Century Schoolbook"}, {"helvet", "Helvetica"},
  };
  for (const Case& c : cases) {
    // 999 stands for no font that a row expects, so a package that leaves the family alone is
    // noticed.
    InitializeDocumentFont(999, -1, -1, -1);
    Run(std::string("\\usepackage{") + c.package + "}");
    // The number is looked up by font name because it depends on the fonts configured;
    // FontPackagesPickTheirFontByName checks fixed numbers against its own fonts.cfg.
    EXPECT_EQ(DefaultFontFamily(), RtfFontNumber(c.font)) << c.package;
  }
  // A list of packages is a list of class options.
  InitializeDocumentFont(999, -1, -1, -1);
  Run("\\usepackage{times,fancyhdr}");
  EXPECT_EQ(DefaultFontFamily(), 999);
  EXPECT_NE(Messages().find("Unknown style option times ignored"), std::string::npos);
}

TEST_F(Preamble, OtherBeginStartsTheBodyThere) {
  Run("\\begin{abstract}Text \\foo");
  EXPECT_NE(Messages().find("\\begin{abstract} found before \\begin{document}"), std::string::npos);
  // the rest of the preamble is not converted as preamble: \foo is not met
  EXPECT_EQ(Messages().find("\\foo"), std::string::npos);
  // Starts at 0 so that the 1 expected below has to be written by TakeEarlyBody through its
  // reference parameter.
  int line = 0;
  // The text from the early \begin onwards is kept back and returned with \begin{document} put in
  // front, so it can be converted as an ordinary body.
  EXPECT_EQ(TakeEarlyBody(line), "\\begin{document}\\begin{abstract}Text \\foo");
  EXPECT_EQ(line, 1);
  // The text is handed over once; a second call gets an empty string, so the same body cannot be
  // converted twice.
  EXPECT_EQ(TakeEarlyBody(line), "");
}

TEST_F(Preamble, BeginDocumentEntersTheBody) {
  int before = CurrentEnvironmentCount();
  Run("\\begin{document}");
  EXPECT_EQ(CurrentEnvironmentCount(), before + 1);
}

TEST_F(Preamble, MakeTitleWritesTheStoredTexts) {
  Run("\\title{The Title}\\author{Me}\\date{}\\hyphenation{ex-am-ple}");
  // \maketitle is called from the middle of a paragraph with left alignment, so the opening \par
  // and the later change to 'j' and vertical mode are all its own doing.
  SetTexMode(MODE_HORIZONTAL);
  PushEnvironment(DOCUMENT);
  SetAlignment('l');
  // Output returns what was written since the last call and starts afresh. Calling it here drops
  // the set-up's output, and the comparison below sees the title block alone.
  Output();
  CmdMakeTitle(0);
  // \s25 is the title style of the stylesheet. At size 20 the title gets 30 and the author and
  // date 24. The empty \date{} still writes its line with an empty group.
  EXPECT_EQ(Output(),
            "\n\\par\\pard\\qc \\s25 {\\fs30 The Title}"
            "\n\\par\\qc {\\fs24 Me}"
            "\n\\par\\qc {\\fs24 }"
            "\n\\par\n\\par\\pard\\qj ");
  EXPECT_EQ(Alignment(), 'j');
  EXPECT_EQ(GetTexMode(), MODE_VERTICAL);  // the text after it starts a paragraph
}

TEST_F(Preamble, MakeTitleSizesFollowTheCurrentSizeAndTitlepageBreaks) {
  Run("\\documentclass[titlepage]{article}\\title{T}");
  SetTexMode(MODE_HORIZONTAL);
  // Writing a size into the RTF is enough to change the size the title is scaled from. 23 is
  // chosen so that both results have a fraction to cut: 34.5 becomes 34 and 27.6 becomes 27.
  fprintRTF("{\\fs23 ");
  Output();
  CmdMakeTitle(0);
  std::string rtf = Output();
  // 30 x 23 / 20 and 24 x 23 / 20, truncated.
  EXPECT_NE(rtf.find("{\\fs34 T}"), std::string::npos) << rtf;
  // No author was given, yet a line with an empty group is written in the scaled size.
  EXPECT_NE(rtf.find("\n\\par\\qc {\\fs27 }"), std::string::npos) << rtf;
  // "\\page " is six characters long, so this checks that the page break is the very last thing
  // written.
  EXPECT_EQ(rtf.substr(rtf.size() - 6), "\\page ");
}

TEST_F(Preamble, HeadersAndFootersSitAtTheirTabStops) {
  SetTexMode(MODE_VERTICAL);
  // The left text comes before the first \tab, the centre text after it and the right text after
  // the second, so a right text alone needs both tabs in front.
  Run("\\rfoot{x}");
  WriteHeadFoot();
  EXPECT_EQ(Output(), "{\\footer\\pard\\plain\\tqc\\tx3450\\tqr\\tx6900 \\tab \\tab x\\par}\n");

  // The stored texts survive being written: the x from the first \rfoot appears again beside the
  // new page number. The footer group comes before the header group whatever the order of the
  // commands.
  Run("\\cfoot{\\thepage}\\lhead{A}\\rhead{B}");
  WriteHeadFoot();
  EXPECT_EQ(Output(),
            "{\\footer\\pard\\plain\\tqc\\tx3450\\tqr\\tx6900 \\tab \\chpgn \\tab x\\par}\n"
            "{\\header\\pard\\plain\\tqc\\tx3450\\tqr\\tx6900 A\\tab \\tab B\\par}\n");
  // The header line is its own paragraph: no paragraph start, and the
  // surrounding text keeps its mode.
  EXPECT_EQ(GetTexMode(), MODE_VERTICAL);
}

TEST_F(Preamble, AnEmptyTextCountsAsSet) {
  // An odd width shows that the centre tab is cut to a whole number: 6901 / 2 gives 3450. The
  // second tab is left out when there is no right text.
  setLength("textwidth", 6901);
  Run("\\chead{}");
  WriteHeadFoot();
  EXPECT_EQ(Output(), "{\\header\\pard\\plain\\tqc\\tx3450\\tqr\\tx6901 \\tab \\par}\n");
}

TEST_F(Preamble, HeadFootInTheBodyWritesTheGroupsThere) {
  Run("\\cfoot{c}");
  EXPECT_EQ(Output(), "");
  // While this flag is set the texts are just stored, as the empty output above shows. Once it is
  // cleared, \lfoot writes the whole footer at once, including the centre text stored earlier.
  Flags().processing_preamble = 0;
  SetTexMode(MODE_HORIZONTAL);
  Output();
  Run("\\lfoot{l}");
  EXPECT_EQ(Output(), "{\\footer\\pard\\plain\\tqc\\tx3450\\tqr\\tx6900 l\\tab c\\par}\n");
  EXPECT_EQ(GetTexMode(), MODE_HORIZONTAL);
}

// \input in the preamble reads the file where it stands: its definitions and
// packages take effect; german.sty selects German mode without a file.
TEST(PreambleInput, FilesAndLanguageStylesTakeEffect) {
  // \Firma is defined before german is loaded in the same file, yet its "u comes out as \'fc: the
  // quote is interpreted where the macro is used, not where it is defined. The missing none.tex
  // gives a message and leaves the status at 0.
  RunResult r = ConvertTex(
      "\\documentclass{article}\n\\input{defs}\n\\include{none}\n\\begin{document}\n"
      "\\Firma{} \"a.\n\\end{document}\n",
      {}, {{"defs.tex", "\\newcommand{\\Firma}{M\"uller}\n\\usepackage{german}\n"}});
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find("M\\'fcller{} \\'e4."), std::string::npos) << r.rtf;
  EXPECT_NE(r.messages.find("Cannot open <none.tex>"), std::string::npos) << r.messages;

  r = ConvertTex("\\documentclass{article}\n\\input{german.sty}\n\\begin{document}\n"
                 "\"o\n\\end{document}\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find("\\'f6"), std::string::npos) << r.rtf;
  EXPECT_EQ(r.messages.find("\\input"), std::string::npos) << r.messages;
}

TEST(PreambleHeader, DefaultPageGeometry) {
  RunResult r = ConvertBody("x");
  ASSERT_EQ(r.status, 0) << r.messages;
  // Left: 1440 for 1in + 1240 = 2680. Right: 12280 - (2680 + 6900) = 2700. Top: 1440 + 360 + 240 +
  // 500 = 2540, from \topmargin, \headheight and \headsep. Bottom: 15900 - (2540 + 11000 + 600) =
  // 1760, from \textheight and \footskip.
  EXPECT_EQ(PageLine(r.rtf),
            "\\paperw12280\\paperh15900\\margl2680\\margr2700\\margt2540\\margb1760"
            "\\pgnstart1\\widowctrl\\qj\\ftnbj\n");
}

TEST(PreambleHeader, GeometryFollowsThePaperAndSwitches) {
  RunResult r = ConvertTex(
      "\\documentclass[twocolumn,landscape,a4paper,twoside]{article}\n"
      "\\setcounter{page}{3}\n\\begin{document}\nx\n\\end{document}\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  // The same sums on A4 give 1440 + 1060 = 2500 on the left and 11960 - (2500 + 6900) = 2560 on
  // the right. \pgnstart takes the page counter set in the preamble.
  EXPECT_EQ(PageLine(r.rtf),
            "\\paperw11960\\paperh16900\\facingp\\landscape\\cols2\\colsx709"
            "\\margl2500\\margr2560\\margt2520\\margb1820\\pgnstart3\\widowctrl\\qj\\ftnbj\n");
}

TEST(PreambleHeader, MarginsAreNeverNegative) {
  // A left margin below zero is raised to 0 before the right one is worked out: -1in is -1445,
  // 1440 - 1445 is -5, and the right margin is then 12280 - (0 + 6900) = 5380. The closing
  // backslash in the expected texts keeps \margr0 from matching a longer number.
  struct Case {
    const char* preamble;
    const char* margins;
  } cases[] = {
      // 8in is 11563 twips: 12280 - (11563 + 2680) would be below zero
      {"\\setlength{\\textwidth}{8in}\n", "\\margl2680\\margr0\\"},
      // 1in + \oddsidemargin at the edge of the paper, and past it
      {"\\setlength{\\oddsidemargin}{-1in}\n", "\\margl0\\margr5380\\"},
      {"\\setlength{\\oddsidemargin}{-2in}\\setlength{\\topmargin}{-3in}\n",
       "\\margl0\\margr5380\\margt0\\"},
      // an ordinary setting is taken as LaTeX takes it: 1in + 0pt
      {"\\setlength{\\oddsidemargin}{0pt}\\setlength{\\textwidth}{400pt}\n",
       "\\margl1440\\margr2840\\"},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertBody("x", c.preamble);
    ASSERT_EQ(r.status, 0) << r.messages;
    EXPECT_NE(PageLine(r.rtf).find(c.margins), std::string::npos) << c.preamble << PageLine(r.rtf);
  }
}

TEST_F(Preamble, ExtremeLengthsDoNotOverflowTheMargins) {
  const int most = std::numeric_limits<int>::max();
  const int least = std::numeric_limits<int>::min();
  setLength("pagewidth", 12280);
  setLength("pageheight", 15900);
  // Two terms of the same sum are at the limit, so adding them as int would overflow, which C++
  // leaves undefined. The left margin has to stop at the largest int, which leaves 0 for the right
  // one.
  setLength("hoffset", most);
  setLength("oddsidemargin", most);
  setLength("textwidth", 0);
  setLength("voffset", least);
  setLength("topmargin", least);
  setLength("textheight", 0);
  setCounter("page", 1);
  Output();
  WritePageSize();
  // too far left or up is held at the paper's edge, and the bottom margin
  // measured from there (15900 less the 600 of \footskip)
  EXPECT_EQ(Output(), "\\paperw12280\\paperh15900\\margl" + std::to_string(most) +
                          "\\margr0\\margt0\\margb15300\\pgnstart1\\widowctrl\\qj\\ftnbj\n");
}

TEST(PreambleHeader, RunningHeadersComeBeforeThePageSize) {
  RunResult r = ConvertBody("x", "\\cfoot{\\thepage}\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  // The leading "}\n" and trailing \paperw pin the footer between the end of the preceding header
  // group and the page line. No header text was set, so no empty header group may appear.
  EXPECT_NE(r.rtf.find("}\n{\\footer\\pard\\plain\\tqc\\tx3450\\tqr\\tx6900 \\tab \\chpgn \\par}\n"
                       "\\paperw"),
            std::string::npos)
      << r.rtf;
  EXPECT_EQ(r.rtf.find("{\\header"), std::string::npos);
}

TEST(PreambleHeader, HeaderTextsLeaveTheFirstParagraphItsStart) {
  RunResult r = ConvertBody("Hello", "\\lhead{Left}\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find("{\\header\\pard\\plain\\tqc\\tx3450\\tqr\\tx6900 Left\\tab \\par}\n"),
            std::string::npos)
      << r.rtf;
  // Converting the header text must not use up the start of the first paragraph: Hello still gets
  // its \fi300, the \parindent that goes with 10pt.
  EXPECT_NE(AfterHeader(r.rtf).find("\\fi300 Hello"), std::string::npos) << r.rtf;
}

TEST(PreambleHeader, PointSizeReachesTheHeader) {
  RunResult r = ConvertTex("\\documentclass[11pt]{article}\n\\begin{document}\nx\n\\end{document}\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  // rfind with position 0 can match at the very start alone, so this is a prefix test. The text
  // stops at \deff because the number after it depends on the fonts configured.
  EXPECT_EQ(r.rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\uc1\\fs22\\deff", 0), 0u);
  EXPECT_NE(r.rtf.find("{\\stylesheet{\\fs22\\lang1024"), std::string::npos);
}

}  // namespace

namespace {

// Each test supplies its own configuration files, and does so before they are read, so the font
// numbers it expects follow from the text it gives.
class FontTable : public CfgDirTest {};

TEST_F(FontTable, WholeHeaderIsByteExact) {
  // Fonts are numbered from 3 in the order of their keys, not of the lines in the file: Roman
  // becomes \f3 and Symbol \f4 although Symbol is listed first.
  UseFiles({{"fonts.cfg", "Symbol,Symbol.\nRoman,Times New Roman.\n"}});
  RunResult r = ConvertBody("x", "\\lfoot{L}\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  // The creation time is part of the comparison, so this relies on the harness running with a
  // fixed clock. Any change to the stylesheet, colours or numbering has to be repeated here.
  const std::string header =
      "{\\rtf1\\ansi\\ansicpg1252\\uc1\\fs20\\deff3\\deflang1024\n"
      "{\\fonttbl\n"
      " {\\f3\\fnil\\fcharset0 Times New Roman;}\n"
      " {\\f4\\fnil\\fcharset2 Symbol;}\n"
      "}\n"
      "{\\colortbl\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red0\\green0\\blue255;}\n"
      "{\\stylesheet{\\fs20\\lang1024\\snext0 Normal;}\n"
      "{\\s1\\outlinelevel0\\b\\f3\\fs40\\lang1024 \\sbasedon0\\snext0 heading 1;}\n"
      "{\\s2\\outlinelevel1\\b\\f3\\fs32\\lang1024 \\sbasedon0\\snext0 heading 2;}\n"
      "{\\s3\\outlinelevel2\\b\\f3\\fs24\\lang1024 \\sbasedon0\\snext0 heading 3;}\n"
      "{\\s4\\outlinelevel3\\b\\f3\\fs24\\lang1024 \\sbasedon0\\snext0 heading 4;}\n"
      "{\\s5\\outlinelevel4\\b\\f3\\fs24\\lang1024 \\sbasedon0\\snext0 heading 5;}\n"
      "{\\s6\\outlinelevel5\\b\\f3\\fs24\\lang1024 \\sbasedon0\\snext0 heading 6;}\n"
      "{\\s20\\fs20\\lang1024 \\sbasedon0\\snext0 caption;}\n"
      "{\\s21\\fs20\\lang1024 \\sbasedon0\\snext0 footnote text;}\n"
      "{\\s22\\fs20\\lang1024 \\sbasedon0\\snext0 quote;}\n"
      "{\\s23\\fs20\\lang1024 \\sbasedon0\\snext0 quotation;}\n"
      "{\\s24\\fs20\\lang1024 \\sbasedon0\\snext0 HTML Preformatted;}\n"
      "{\\s25\\fs20\\lang1024 \\sbasedon0\\snext0 title;}\n"
      "{\\s26\\fs20\\lang1024 \\sbasedon0\\snext0 abstract;}\n"
      "{\\s27\\fs20\\lang1024 \\sbasedon0\\snext0 bibliography;}\n"
      "{\\*\\cs10 \\additive Default Paragraph Font;}\n}\n"
      "{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}\n"
      "{\\*\\pnseclvl2\\pnucltr\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}\n"
      "{\\*\\pnseclvl3\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}\n"
      "{\\*\\pnseclvl4\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}\n"
      "{\\info{\\creatim\\yr2024\\mo3\\dy5\\hr0\\min0}}\n"
      "{\\footer\\pard\\plain\\tqc\\tx3450\\tqr\\tx6900 L\\tab \\par}\n"
      "\\paperw12280\\paperh15900\\margl2680\\margr2700\\margt2540\\margb1760"
      "\\pgnstart1\\widowctrl\\qj\\ftnbj\n";
  EXPECT_EQ(r.rtf.substr(0, header.size()), header);
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
}

TEST_F(FontTable, SymbolFontsGetTheirCharacterSet) {
  // The keys are out of order on purpose: a, b, c and d become 3 to 6. Character set 2 goes to the
  // two fonts with Symbol in their name, whatever their key, while MT Extra keeps 0.
  UseFiles({{"fonts.cfg", "c,MT Extra.\na,Times New Roman.\nb,Symbol.\nd,Symbol MT.\n"}});
  ReadCfg();
  Output();
  WriteFontHeader();
  EXPECT_EQ(Output(),
            "{\\fonttbl\n"
            " {\\f3\\fnil\\fcharset0 Times New Roman;}\n"
            " {\\f4\\fnil\\fcharset2 Symbol;}\n"
            " {\\f5\\fnil\\fcharset0 MT Extra;}\n"
            " {\\f6\\fnil\\fcharset2 Symbol MT;}\n"
            "}\n");
}

TEST_F(FontTable, EmptyConfigurationGivesAnEmptyTable) {
  UseFiles({});
  ReadCfg();
  Output();
  WriteFontHeader();
  EXPECT_EQ(Output(), "{\\fonttbl\n}\n");
}

TEST_F(FontTable, FontPackagesPickTheirFontByName) {
  // In key order Helvetica is 3, Roman 4 and Times 5, which are the numbers checked below.
  UseFiles({{"fonts.cfg", "Roman,Times New Roman.\nTimes,Times.\nHelvetica,Helvetica.\n"}});
  ReadCfg();
  PushEnvironment(PREAMBLE);
  ConvertString("\\usepackage{helvet}");
  EXPECT_EQ(DefaultFontFamily(), 3);
  ConvertString("\\usepackage{times}");
  EXPECT_EQ(DefaultFontFamily(), 5);
  // A font that fonts.cfg lacks gives Roman.
  ConvertString("\\usepackage{palatino}");
  EXPECT_EQ(DefaultFontFamily(), 4);
}

}  // namespace

namespace {

TEST(PreambleWhole, HeaderTextsUseBodyCommands) {
  RunResult r = ConvertTex(
      "\\documentclass{article}\n\\rfoot{\\today}\n\\lhead{\\textbf{Draft}}\n"
      "\\begin{document}\nx\n\\end{document}\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find("{\\footer\\pard\\plain\\tqc\\tx3450\\tqr\\tx6900 \\tab \\tab March 5, 2024\\par}"),
            std::string::npos)
      << r.rtf;
  EXPECT_NE(r.rtf.find("{\\header\\pard\\plain\\tqc\\tx3450\\tqr\\tx6900 {\\b Draft}\\tab \\par}"),
            std::string::npos)
      << r.rtf;
  // \today and \textbf are given in the preamble but belong to the body's commands; an
  // unknown-command message here would mean the texts were converted with the preamble's table.
  EXPECT_EQ(r.messages.find("not found"), std::string::npos) << r.messages;
}

}  // namespace

// Commands the LaTeX team's guide class and KOMA-Script's classes give
// their documents write their text; a document may redefine them, and
// another class knows none of them.
TEST(ClassCommands, GuideAndKomaClassesDefineTheirTextCommands) {
  struct Case {
    const char* cls;
    const char* body;
    const char* expected;  // in the RTF, or null: the command is unknown
  } cases[] = {
      {"ltxguide", "\\LaTeXcomp.", "The {\\plain L"},
      {"ltxguide", "\\NEWfeature{1995/12/01}Text", "New feature 1995/12/01"},
      {"ltxguide", "\\oarg{opt}", "{\\u10216?}{\\scaps0\\i opt}{\\u10217?}"},
      {"scrartcl", "\\KOMAScript.", "KOMA-Script"},
      {"article", "\\KOMAScript.", nullptr},
  };
  for (const Case& c : cases) {
    // Names the class and body in each failure below, since those checks print just the RTF or the
    // messages.
    SCOPED_TRACE(std::string(c.cls) + ": " + c.body);
    RunResult r = ConvertTex(std::string("\\documentclass{") + c.cls +
                             "}\n\\begin{document}\n" + c.body + "\n\\end{document}\n");
    // The status is 0 for the unknown command too: it is reported in the messages and does not
    // fail the run.
    EXPECT_EQ(r.status, 0) << r.messages;
    if (c.expected) {
      EXPECT_NE(r.rtf.find(c.expected), std::string::npos) << r.rtf;
    } else {
      EXPECT_NE(r.messages.find("Command \\KOMAScript not found"), std::string::npos) << r.messages;
    }
  }
  // The class must have defined \KOMAScript by the time the preamble reaches \renewcommand, and
  // the document's own text then has to win in the body.
  RunResult own = ConvertTex(
      "\\documentclass{scrartcl}\n\\renewcommand{\\KOMAScript}{OWN}\n\\begin{document}\n"
      "\\KOMAScript\n\\end{document}\n");
  EXPECT_NE(own.rtf.find("OWN"), std::string::npos);
}
