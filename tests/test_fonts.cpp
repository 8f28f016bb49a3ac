// The font state follows the RTF groups as written, and the font commands
// write the RTF that the state then reads back.
#include <gtest/gtest.h>

#include <string>

#include "cfg.h"
#include "cfg_fixture.h"
#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "fonts.h"
#include "harness.h"
#include "util.h"

namespace {

// Feeds RTF to fprintRTF and LaTeX to Run, then checks the font values the converter holds or the
// exact RTF it wrote. Both directions meet in one font state: what a command writes changes the
// current values, and these decide what a later \emph or \textnormal has to write. The state
// belongs to the active converter, so loops whose rows leave groups open renew it and set the
// document font again for each row. Output hands over what was written since it was last called,
// so a bare call to it discards set-up text.
class Fonts : public BodyTest {
 protected:
  // Looks the number up at run time, because a family's number depends on the font table that was
  // read; a literal would tie the expected strings to one configuration.
  static std::string F(const char* key) { return std::to_string(TexFontNumber(key)); }
};

// The rows show the codes in use: shape 13 is upright, 5 italic and 9 small caps, while series 1
// is medium and 5 bold. A control word has to match as a whole, digits included, so \b0 turns bold
// off and \bin is no font word.
TEST_F(Fonts, MonitorReadsControlWords) {
  struct Case {
    const char* rtf;
    // The columns are in a different order from the arguments of InitializeDocumentFont, which
    // takes family, size, shape, series.
    int family, shape, series, size;
  } cases[] = {
      {"\\b ", 4, 13, 5, 20},
      {"\\b\\i x", 4, 5, 5, 20},
      {"\\b \\b0 ", 4, 13, 1, 20},
      {"\\i \\i0 ", 4, 13, 1, 20},
      {"\\scaps ", 4, 9, 1, 20},
      {"\\scaps \\scaps0 ", 4, 13, 1, 20},
      {"\\fs31 ", 4, 13, 1, 31},
      {"\\f7 ", 7, 13, 1, 20},
      {"\\i0\\scaps0\\b0\\f9 ", 9, 13, 1, 20},
      // Neither a size without digits nor a first-line indent is a font.
      {"\\fs \\fi300 \\fnil ", 4, 13, 1, 20},
      // Longer control words that begin like font words change nothing.
      {"\\bin \\ints \\scapsx ", 4, 13, 1, 20},
      {"\\b \\i \\fs40 \\f8 \\plain ", 4, 13, 1, 20},
  };
  for (const Case& c : cases) {
    // No row closes the brace it opens, so without a fresh state the groups would pile up and each
    // row would start from the font of the row before.
    ActiveConverter().fonts.Renew();
    InitializeDocumentFont(4, 20, 13, 1);
    // Inside a group, as all RTF is: level 0 holds the document defaults.
    fprintRTF("{%s", c.rtf);
    EXPECT_EQ(CurrentFontFamily(), c.family) << c.rtf;
    EXPECT_EQ(CurrentFontShape(), c.shape) << c.rtf;
    EXPECT_EQ(CurrentFontSeries(), c.series) << c.rtf;
    EXPECT_EQ(CurrentFontSize(), c.size) << c.rtf;
  }
}

TEST_F(Fonts, CharacterByCharacterRtfOpensGroupsButSetsNoFont) {
  // A brace printed through %c still opens a group, but \b spelled out one character at a time is
  // not put together into a control word, so the series stays 1. The same word in one format
  // string sets it to 5, and the single closing brace brings back the 1 saved at the opening.
  fprintRTF("%c", '{');
  fprintRTF("%c", '\\');
  fprintRTF("%c", 'b');
  fprintRTF("%c", ' ');
  EXPECT_EQ(CurrentFontSeries(), 1);
  fprintRTF("\\b ");
  EXPECT_EQ(CurrentFontSeries(), 5);
  fprintRTF("%c", '}');
  EXPECT_EQ(CurrentFontSeries(), 1);
}

TEST_F(Fonts, GroupsRestoreTheOuterSettings) {
  EXPECT_EQ(Run("a\\textbf{x}b"), "a{\\b x}b");
  EXPECT_EQ(CurrentFontSeries(), 1);
  // One call opens two groups. The inner one inherits italic from the outer and adds bold and size
  // 30, so the first closing brace must undo only the last two: series 1 and size 20 again, with
  // shape still 5.
  fprintRTF("{\\i {\\b\\fs30 ");
  EXPECT_EQ(CurrentFontShape(), 5);
  EXPECT_EQ(CurrentFontSize(), 30);
  fprintRTF("}");
  EXPECT_EQ(CurrentFontSeries(), 1);
  EXPECT_EQ(CurrentFontShape(), 5);
  EXPECT_EQ(CurrentFontSize(), 20);
  fprintRTF("}");
  EXPECT_EQ(CurrentFontShape(), 13);
}

TEST_F(Fonts, DefaultsChangeOnlyWhereGiven) {
  // An argument of -1 leaves that default as it is; the second call below shows the size 24
  // surviving a change of family.
  InitializeDocumentFont(-1, 24, -1, -1);
  EXPECT_EQ(DefaultFontSize(), 24);
  EXPECT_EQ(DefaultFontFamily(), TexFontNumber("Roman"));
  EXPECT_EQ(DefaultFontShape(), 13);
  EXPECT_EQ(DefaultFontSeries(), 1);
  InitializeDocumentFont(11, -1, -1, -1);
  EXPECT_EQ(DefaultFontFamily(), 11);
  EXPECT_EQ(DefaultFontSize(), 24);
}

TEST_F(Fonts, HundredOpenGroupsAreFineTheNextEndsTheRun) {
  // Starts the count at no open group; otherwise groups opened by the fixture would use up part of
  // the hundred.
  ActiveConverter().fonts.Renew();
  for (int i = 0; i < 100; ++i) fprintRTF("{");
  EXPECT_TRUE(EndsInFatal([&] { fprintRTF("{"); }));
  EXPECT_NE(Messages().find("FontInfoDepth too large, cannot PushFontSettings()!"),
            std::string::npos);
}

// A closing brace with no group open would end the document early and
// unbalance the file: it is not written, and the font state is left alone.
TEST_F(Fonts, ClosingBelowTheDocumentLevelIsNotWritten) {
  // After this no group is open, so the brace that follows has nothing to close.
  ActiveConverter().fonts.Renew();
  EXPECT_NO_THROW(fprintRTF("}"));
  EXPECT_EQ(Messages().find("FontInfoDepth = 0"), std::string::npos);
}

TEST_F(Fonts, CommandsWriteTheirRtf) {
  const std::string roman = F("Roman"), sans = F("Sans Serif"), tt = F("Typewriter"),
                    cal = F("Calligraphic");
  // The two-letter switches such as \rm and \tt first turn off italic, small caps and bold,
  // whereas \rmfamily and \sffamily touch the family alone. The forms with an argument put their
  // words inside a group of their own, so nothing has to be turned off afterwards.
  struct Case {
    std::string latex, rtf;
  } cases[] = {
      {"\\rmfamily x", "\\f" + roman + " x"},
      {"\\rm x", "\\i0\\scaps0\\b0\\f" + roman + " x"},
      {"\\textrm{x}", "{\\f" + roman + " x}"},
      {"\\sffamily x", "\\f" + sans + " x"},
      {"\\textsf{x}", "{\\f" + sans + " x}"},
      {"\\tt x", "\\i0\\scaps0\\b0\\f" + tt + " x"},
      {"\\mathtt{x}", "{\\f" + tt + " x}"},
      {"\\cal x", "\\i0\\scaps0\\b0\\f" + cal + " x"},
      {"\\mathcal{x}", "{\\f" + cal + " x}"},
      {"\\slshape x", "\\scaps0\\i x"},
      {"\\sl x", "\\scaps0\\b0\\i x"},
      {"\\textsl{x}", "{\\i x}"},
      {"\\it x", "\\scaps0\\b0\\i x"},
      {"\\textit{x}", "{\\i x}"},
      {"\\scshape x", "\\scaps x"},
      {"\\sc x", "\\i0\\b0\\scaps x"},
      {"\\textsc{x}", "{\\scaps x}"},
      {"\\upshape x", "\\i0\\scaps0 x"},
      {"\\textup{x}", "{\\i0\\b0\\scaps0 x}"},
      {"\\mdseries x", "\\b0 x"},
      {"\\textmd{x}", "{\\b0 x}"},
      {"\\bfseries x", "\\b x"},
      {"\\bf x", "\\i0\\scaps0\\b x"},
      {"\\underline{x}", "{\\ul x}"},
      {"\\textbf{a \\textit{b}}", "{\\b a {\\i b}}"},
  };
  for (const Case& c : cases) {
    ActiveConverter().fonts.Renew();
    InitializeDocumentFont(TexFontNumber("Roman"), 20, 13, 1);
    // The outer braces keep a declaration such as \bf inside its row, and they come back unchanged
    // in the RTF.
    EXPECT_EQ(Run("{" + c.latex + "}"), "{" + c.rtf + "}") << c.latex;
  }
}

TEST_F(Fonts, EnvironmentFormsWriteAtBeginOnly) {
  const std::string sans = F("Sans Serif"), tt = F("Typewriter"), roman = F("Roman");
  struct Case {
    void (*handler)(int);
    int code;
    std::string rtf;
  } cases[] = {
      {CmdFontSeries, 8, "\\b "},
      {CmdFontSeries, 4, "\\b0 "},
      {CmdFontSeries, 9, "\\i0\\scaps0\\b "},
      {CmdFontShape, 8, "\\scaps0\\i "},
      {CmdFontShape, 12, "\\scaps "},
      {CmdFontShape, 18, "\\scaps0\\b0\\i "},
      {CmdFontShape, 19, "\\i0\\b0\\scaps "},
      {CmdFontFamily, 8, "\\f" + sans + " "},
      {CmdFontFamily, 17, "\\i0\\scaps0\\b0\\f" + sans + " "},
      {CmdFontFamily, 18, "\\i0\\scaps0\\b0\\f" + tt + " "},
      {CmdFontFamily, 19, "\\i0\\scaps0\\b0\\f" + roman + " "},
      {CmdEmphasize, 4, "\\i "},
  };
  for (const Case& c : cases) {
    // ON marks the beginning of the environment. The call with the bare code is its end, and it
    // writes no RTF to undo the font.
    c.handler(c.code | ON);
    EXPECT_EQ(Output(), c.rtf) << c.code;
    c.handler(c.code);
    EXPECT_EQ(Output(), "") << c.code;
  }
}

TEST_F(Fonts, UnknownCodesWriteNothing) {
  // None of these codes, given without ON, may write anything, so a single check of the output
  // after the five calls is enough.
  CmdFontFamily(20);
  CmdFontShape(0);
  CmdFontSeries(10);
  CmdEmphasize(1);
  CmdTextNormal(4);
  EXPECT_EQ(Output(), "");
}

TEST_F(Fonts, EmphasisTurnsTheShapeAround) {
  // The result depends on the current shape: upright text turns italic, while text already italic
  // gets the same words that \textup writes. Inside small caps the declaration \em writes \i0
  // alone.
  EXPECT_EQ(Run("\\emph{x}"), "{\\i x}");
  EXPECT_EQ(Run("{\\itshape \\emph{x}}"), "{\\scaps0\\i {\\i0\\b0\\scaps0 x}}");
  EXPECT_EQ(Run("{\\em x}"), "{\\i x}");
  EXPECT_EQ(Run("{\\scshape \\em x}"), "{\\scaps \\i0 x}");
}

// A font command's plain argument is written at once unless the character
// loop traces what it does (-d3 and up): both ways write the same RTF, in
// and out of paragraphs, boxes, tabbing and the table cells.
TEST(FontArguments, WrittenAtOnceAsTheLoopWritesThem) {
  // The bodies gather the arguments where a shortcut could differ from the character loop: empty
  // ones, blanks at either edge, sentence ends and colons, nested braces and commands, a line
  // break or comment inside, and a blank before the brace.
  const char* const bodies[] = {
      "A \\emph{wax} and \\textbf{two words}, \\textit{ lead  and trail }.",
      "A\n\n\\emph{wax} starts a paragraph.\n\n\\textbf{ blank} does too.",
      "A \\emph{} b\n\n\\emph{} c\n\n\\textbf{Warning:} d \\textbf{x:y:}",
      "\\textit{Note.} a \\textbf{end. Next} \\textit{a.b} \\emph{A. b} \\emph{ab.}",
      "\\mbox{\\textbf{a b}} \\mbox{\\textbf{ab:c.}} \\texttt{on} \\textsf{x1} \\underline{u}",
      "\\emph{a\nb} \\emph {c} \\emph{d\\,e} \\textbf{f{g}} \\emph{h%\n}",
      "\\begin{tabbing}a \\emph{bc} \\= d\\\\ \\textbf{e} \\> f\\\\\n\\end{tabbing}",
      "\\begin{tabular}{ll}\\emph{a} & \\textbf{b c}\\\\\n\\end{tabular}",
      "\\begin{itemize}\\item \\emph{first} \\item[\\textbf{x}] y\\end{itemize}",
      "\\section{\\emph{Title} words} \\footnote{\\textbf{in} a note} $x \\mbox{\\emph{y}}$",
      "\\MakeShortVerb{\\|} \\emph{x} |y| \\textbf{z}",
  };
  for (const char* body : bodies) {
    const RunResult quick = ConvertBody(body);
    // The two runs differ only in the -d3 option, so any difference in the RTF comes from the way
    // the argument was written.
    const RunResult traced = ConvertBody(body, "", {"-d3"});
    ASSERT_EQ(quick.status, 0) << body << quick.messages;
    EXPECT_EQ(quick.rtf, traced.rtf) << body;
  }
}

TEST_F(Fonts, SizesScaleFromTheDocumentSizeRoundingHalfUp) {
  // The columns hold sizes in half points for document sizes 20, 22 and 24. Each is the first
  // column times base / 20, rounded: scriptsize at 24 is 14 * 24 / 20 = 16.8, so 17, and large at
  // 22 is 26.4, so 26.
  struct Case {
    const char* command;
    int base20, base22, base24;
  } cases[] = {
      {"tiny", 10, 11, 12},         {"ssmall", 12, 13, 14},     {"scriptsize", 14, 15, 17},
      {"footnotesize", 16, 18, 19}, {"small", 18, 20, 22},      {"normalsize", 20, 22, 24},
      {"large", 24, 26, 29},        {"Large", 28, 31, 34},      {"LARGE", 34, 37, 41},
      {"huge", 40, 44, 48},         {"Huge", 50, 55, 60},       {"HUGE", 60, 66, 72},
  };
  for (const Case& c : cases) {
    for (int base : {20, 22, 24}) {
      InitializeDocumentFont(-1, base, -1, -1);
      int expected = base == 20 ? c.base20 : base == 22 ? c.base22 : c.base24;
      EXPECT_EQ(Run(std::string("\\") + c.command + " "), "\\fs" + std::to_string(expected) + " ")
          << c.command << " at " << base;
    }
  }
}

TEST_F(Fonts, KernelFontSelectionTakesEffectAndPrintsNoArgument) {
  struct Case {
    const char* tex;
    const char* expected;
  };
  // RTF sizes count half points, so 14pt becomes \fs28 and 10.5 becomes \fs21. The second
  // argument, the line spacing, must be consumed without being printed.
  const Case sizes[] = {
      {"\\fontsize{14pt}{16pt}\\selectfont x", "\\fs28 x"},
      {"\\fontsize{10.5}{12}x", "\\fs21 x"},
      {"\\fontsize{\\dimexpr 2pt}{3pt}x", "x"},  // a size we cannot read: nothing
      {"\\fontfamily{unknown}\\fontencoding{T1}x", "x"},
  };
  for (const Case& c : sizes) EXPECT_EQ(Run(c.tex), c.expected) << c.tex;
  // the others write what the switch of the same font writes
  const Case switches[] = {
      {"\\fontseries{bx}\\fontshape{it}x", "\\bfseries\\itshape x"},
      {"\\fontfamily{ppl}\\selectfont x", "\\rmfamily x"},
      {"\\fontfamily{phv}x", "\\sffamily x"},
      {"\\usefont{T1}{cmtt}{m}{sc}x", "\\ttfamily\\mdseries\\scshape x"},
  };
  // The second column is LaTeX as well and is converted too, so this compares the two outputs and
  // no family number has to be spelled out.
  for (const Case& c : switches) EXPECT_EQ(Run(c.tex), Run(c.expected)) << c.tex;
}

TEST_F(Fonts, TextNormalRestoresOnlyWhatDiffers) {
  // A 12pt document.
  InitializeDocumentFont(-1, 24, -1, -1);
  // Changing the defaults does not by itself put the open group in the default font; \plain does,
  // so that the rows below start with nothing to restore.
  fprintRTF("{\\plain ");
  Output();
  // Bold, italic and size 34 all differ from the defaults, so all three are reset, the size to 24.
  // The family was never changed and is not written.
  EXPECT_EQ(Run("{\\bfseries\\itshape\\Large \\textnormal{x}}"),
            "{\\b \\scaps0\\i \\fs34 {\\i0\\scaps0 \\b0 \\fs24 x}}");
  EXPECT_EQ(Run("{\\bfseries \\textnormal{x}}"), "{\\b {\\b0 x}}");
  EXPECT_EQ(Run("\\textnormal{x}"), "{x}");

  // A family other than the document's is reset as well.
  fprintRTF("{\\f99 ");
  Output();
  EXPECT_EQ(Run("\\normalfont{x}"), "{\\f" + F("Roman") + " x}");
}

// Without a braced argument \normalfont is the declaration it is in LaTeX:
// the rest of its group, not only the next letter, is in the default font.
TEST_F(Fonts, NormalFontWithoutBracesIsADeclaration) {
  // Only the inner group loses its bold; the last B is bold again because the RTF group has
  // closed. The next two rows show that a line break after the command name counts as a blank, and
  // that a braced argument on the next line is still found.
  EXPECT_EQ(Run("{\\bfseries B {\\normalfont normal} B}"), "{\\b B {\\b0 normal} B}");
  EXPECT_EQ(Run("\\textit{a \\normalfont\nb}"), "{\\i a \\i0\\scaps0 b}");
  EXPECT_EQ(Run("{\\itshape \\textnormal\n{x}y}"), "{\\scaps0\\i {\\i0\\scaps0 x}y}");
  EXPECT_EQ(Run("\\normalfont"), "");  // at the end of the text, and nothing to restore
}

TEST_F(Fonts, DefaultShapesAndSeriesAreRestoredByTheirOwnForms) {
  // With an italic, bold document font, going back to normal means turning italic and bold on: the
  // reset writes the words for the default values, not a fixed set of "off" words.
  InitializeDocumentFont(-1, -1, 5, 5);
  EXPECT_EQ(Run("{\\upshape\\mdseries \\textnormal{x}}"),
            "{\\i0\\scaps0 \\b0 {\\scaps0\\i \\b x}}");
}

}  // namespace

namespace {

class FontNumbers : public CfgDirTest {
 protected:
  // The order matters: the configuration must be read before TexFontNumber is asked for the
  // family, or the document font would be numbered by another table. The environment and mode put
  // the converter in running text, and the last call drops what the set-up wrote.
  void Use(const std::string& fonts) {
    UseFiles({{"fonts.cfg", fonts}});
    ReadCfg();
    InitializeDocumentFont(TexFontNumber("Roman"), 20, 13, 1);
    PushEnvironment(DOCUMENT);
    SetTexMode(MODE_HORIZONTAL);
    Output();
  }
};

TEST_F(FontNumbers, NumbersFollowTheSortedKeys) {
  // The file lists the keys out of order on purpose. Sorted, they are Calligraphic, Roman, Sans
  // Serif, Typewriter, and the first gets number 3.
  Use("Typewriter,Courier New.\nRoman,Times New Roman.\nSans Serif,Arial.\n"
      "Calligraphic,Zapf Chancery.\n");
  EXPECT_EQ(TexFontNumber("Calligraphic"), 3);
  EXPECT_EQ(TexFontNumber("Roman"), 4);
  EXPECT_EQ(TexFontNumber("Sans Serif"), 5);
  EXPECT_EQ(TexFontNumber("Typewriter"), 6);
  EXPECT_EQ(RtfFontNumber("Courier New"), 6);
  EXPECT_EQ(RtfFontNumber("Zapf Chancery"), 3);
  // Unknown names fall back to the first entry and to Roman.
  EXPECT_EQ(TexFontNumber("Fraktur"), 3);
  EXPECT_EQ(RtfFontNumber("Arial Black"), 4);
  EXPECT_EQ(RtfFontNumber("arial"), 4);

  ConvertString("\\textrm{x}\\cal y");
  EXPECT_EQ(Output(), "{\\f4 x}\\i0\\scaps0\\b0\\f3 y");
  EXPECT_EQ(DefaultFontFamily(), 4);
}

TEST_F(FontNumbers, FirstEntryWithTheNameWins) {
  // Capitals sort before small letters, so the order is Roman 3, a 4, b 5. Both a and b name
  // Times, and the answer is a's 4 although b stands first in the file.
  Use("b,Times.\na,Times.\nRoman,Arial.\n");
  EXPECT_EQ(RtfFontNumber("Times"), 4);
}

}  // namespace
