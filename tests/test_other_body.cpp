// German-mode shortcuts, \link, PICT pictures, \verbositylevel and the
// environments whose contents are dropped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "body.h"
#include "commands.h"
#include "convert.h"
#include "driver.h"
#include "harness.h"
#include "parser.h"
#include "util.h"

namespace {

class OtherBody : public ModuleTest {
 protected:
  // The base class has to set up the converter before an environment can be pushed on it. Output()
  // hands over what was written since its last call, so the call at the end throws the paragraph
  // start away.
  void SetUp() override {
    ModuleTest::SetUp();
    PushEnvironment(DOCUMENT);
    // Start the paragraph now, so the output holds only the command's text.
    SetTexMode(MODE_HORIZONTAL);
    Output();
  }
};

// A character with no shortcut loses only its quote, so "x gives x. The shortcuts for hyphenation
// and ligatures, such as "- and "|, write nothing.
TEST_F(OtherBody, GermanShortcutsWriteTheirCharacters) {
  struct Case {
    const char* after_quote;
    const char* rtf;
  } cases[] = {
      {"a", "\\'e4"}, {"o", "\\'f6"}, {"u", "\\'fc"},         {"s", "\\'df"},
      {"A", "\\'c4"}, {"O", "\\'d6"}, {"U", "\\'dc"},         {"`", "{\\'84}"},
      {"'", "\\ldblquote "},          {"x", "x"},             {"\"", ""},
      {"-", ""},      {"<", "\\'ab"}, {">", "\\'bb"},         {"|", ""},
      {"~", "\\_"},  {"=", "-"},
  };
  Flags().german_mode = 1;
  for (const Case& c : cases) {
    ConvertString(std::string("\"") + c.after_quote);
    EXPECT_EQ(Output(), c.rtf) << "after the quote: " << c.after_quote;
  }
}

// Only the quote is dropped here. The backslash or brace after it must stay unread, so that \%
// still becomes a percent sign and {y} still opens and closes a group.
TEST_F(OtherBody, GermanShortcutLeavesACommandOrGroupToTheLoop) {
  Flags().german_mode = 1;
  ConvertString("\"\\%x\"{y}");
  EXPECT_EQ(Output(), "%x{y}");
  // A quote at the very end of the text writes nothing at all.
  ConvertString("z\"");
  EXPECT_EQ(Output(), "z");
  // The loop's other special characters keep their meaning after the quote:
  // the line end is the blank between words, $ a formula.
  ConvertString("a\"\nb\"$x$");
  EXPECT_EQ(Output(), "a b{{\\i x}}");
}

TEST_F(OtherBody, QuoteIsPlainOutsideGermanMode) {
  ConvertString("\"a");
  EXPECT_EQ(Output(), "\"a");
}

TEST_F(OtherBody, GermanCommandsWriteQuotationMarks) {
  // The environment makes the command names known. The quote shortcuts hang on the german_mode
  // flag instead, which this test leaves alone.
  PushEnvironment(GERMAN_MODE);
  struct Case {
    const char* tex;
    const char* rtf;
  } cases[] = {
      {"\\ck", "ck"},
      {"\\glqq Wort", "{\\'84}Wort"},
      {"\\glq", ","},
      {"\\grq", "\\lquote "},
      {"\\grqq{}", "\\ldblquote {}"},
  };
  for (const Case& c : cases) {
    ConvertString(c.tex);
    EXPECT_EQ(Output(), c.rtf) << c.tex;
  }
  // Called directly with a code that none of the commands above is shown to need, the function
  // must write nothing.
  GermanPrint(9);
  EXPECT_EQ(Output(), "");
}

// Like any named command, the quotation commands leave the mode alone: the
// paragraph starts at the text that follows.
TEST_F(OtherBody, GermanCommandLeavesTheModeAlone) {
  // This undoes the horizontal mode of SetUp, so a paragraph start is still due. It has to appear
  // between the quotation mark and Wort, not before the mark.
  SetTexMode(MODE_VERTICAL);
  PushEnvironment(GERMAN_MODE);
  ConvertString("\\glqq Wort");
  EXPECT_EQ(Output(), "{\\'84}\\qj\\li0 \\fi300 Wort");
}

// The target and the optional argument must be read and dropped, or man.html and opt would turn up
// as text. The first argument keeps its braces as an RTF group.
TEST_F(OtherBody, LinkWritesOnlyItsText) {
  PushEnvironment(HYPERLATEX);
  ConvertString("\\link{the manual}{man.html} and \\xlink{more}[opt]{x.html}.");
  EXPECT_EQ(Output(), "{the manual} and {more}.");
}

TEST_F(OtherBody, VerbosityLevelTakesTheLeadingNumber) {
  // Digits are read up to the first other character, so 12pt gives 12, and text without a number
  // gives 0. A number too large for an int stops at INT32_MAX instead of wrapping round.
  struct Case {
    const char* arg;
    int level;
  } cases[] = {{"{3}", 3}, {"{12pt}", 12}, {"{none}", 0}, {"{-1}", -1}, {"{99999999999}", INT32_MAX}};
  for (const Case& c : cases) {
    // The command reads its argument from the current source, so the string is pushed for it and
    // popped again before the next case.
    PushString(c.arg);
    CmdVerbosityLevel(0);
    PopSource();
    EXPECT_EQ(Flags().verbosity_level, c.level) << c.arg;
  }
}

TEST_F(OtherBody, VerbosityLevelShowsDeeperTraces) {
  PushEnvironment(PREAMBLE);
  diagnostics(3, "hidden trace");
  ConvertString("\\verbositylevel{3}");
  diagnostics(3, "shown trace");
  std::string messages = Messages();
  EXPECT_EQ(messages.find("hidden trace"), std::string::npos);
  EXPECT_NE(messages.find("shown trace"), std::string::npos);
}

// The environment's own braces are still written, hence the empty group. In the second case the %
// must not start a comment, or the rest of the line with \end{rawhtml} would be lost. The index
// differs from the others: its text is kept.
TEST_F(OtherBody, DroppedEnvironmentsWriteOnlyTheirGroup) {
  struct Case {
    const char* tex;
    const char* rtf;
  } cases[] = {
      {"\\begin{rawhtml}<b>x</b>\\end{rawhtml}after", "{}after"},
      {"\\begin{rawhtml}<td width=50%>x</td>\\end{rawhtml}after", "{}after"},
      {"\\begin{htmlonly}\\section{x}\\end{htmlonly}after", "{}after"},
      {"\\begin{picture}(10,10)\\put(0,0){x}\\end{picture}after", "{}after"},
      {"\\begin{theindex}abc\\end{theindex}", "{abc}"},
  };
  for (const Case& c : cases) {
    ConvertString(c.tex);
    EXPECT_EQ(Output(), c.rtf) << c.tex;
  }
}

TEST_F(OtherBody, IgnoreEnvironThreeDropsUpToTheMinipageEnd) {
  PushString("a\\par b\\end{minipage}rest");
  CmdIgnoreEnviron(3 | ON);
  // The end command is still in the source after the call, so the code that handles \end can close
  // the minipage. Only the text before it has been dropped.
  EXPECT_EQ(getTexUntil("rest", true), "\\end{minipage}");
  PopSource();
}

// A PICT file: 512 bytes of header, the picture size, the frame, then data.
std::string PictFile(int top, int left, int bottom, int right, size_t data_bytes) {
  // The frame follows the two size bytes as four 16-bit numbers, high byte first. A left edge of
  // -50 is 0xffce and is written as ff ce. Without data the file is 512 + 2 + 8 = 522 bytes long.
  std::string file(512, 'H');
  file += "\x01\x02";
  for (int v : {top, left, bottom, right}) {
    file += static_cast<char>((v >> 8) & 0xff);
    file += static_cast<char>(v & 0xff);
  }
  // The bytes run 5, 42, 79 and so on, so a lost or swapped byte changes the expected hex text.
  for (size_t i = 0; i < data_bytes; ++i) file += static_cast<char>((i * 37 + 5) & 0xff);
  return file;
}

// The expected embedding of `file`: every byte from 512 on, 127 to a line.
std::string Embedded(const std::string& file, int width, int height) {
  std::string rtf = "\n{\\pict\\macpict\\picw" + std::to_string(width) + "\\pich" +
                    std::to_string(height) + "\n";
  char hex[3];
  for (size_t i = 512; i < file.size(); ++i) {
    // The cast keeps bytes from 0x80 up positive. Where char is signed, 0xce would otherwise print
    // as ffffffce and be cut to ff by the three-byte buffer.
    snprintf(hex, sizeof hex, "%.2x", static_cast<unsigned char>(file[i]));
    rtf += hex;
    // The break comes after each full line. In the case with 244 data bytes, 2 + 8 + 244 = 254
    // bytes make two full lines, and a line end stands right before the closing brace.
    if ((i - 512 + 1) % 127 == 0) rtf += '\n';
  }
  return rtf + "}\n";
}

TEST_F(OtherBody, PictPictureIsEmbeddedAsHex) {
  struct Case {
    // The size is right minus left and bottom minus top: 150 - (-50) = 200 wide and 110 - 10 = 100
    // high. The width option of the command does not change it.
    int top, left, bottom, right;
    size_t data_bytes;
    int width, height;
  } cases[] = {
      {0, 0, 100, 200, 300, 200, 100},
      {10, -50, 110, 150, 0, 200, 100},    // signed frame
      {0, 0, 0x7fff, 1, 244, 1, 0x7fff},   // the data fills exactly two lines
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::string file = PictFile(c.top, c.left, c.bottom, c.right, c.data_bytes);
    dir.Write("fig.pict", file);
    ConvertString("\\includegraphics[width=5cm]{" + dir.File("fig.pict") + "}");
    EXPECT_EQ(Output(), Embedded(file, c.width, c.height)) << c.top << " " << c.left;
  }
  EXPECT_NE(Messages().find("processing picture " + dir.File("fig.pict") + "\n"),
            std::string::npos);
}

TEST_F(OtherBody, UnreadablePictureWritesOnlyTheMessage) {
  TempDir dir;
  // Cut at 520 bytes, the file lacks the last number of its frame, so no width can be had. The
  // capital extension must still be taken for a PICT file, as the message shows.
  dir.Write("short.PICT", PictFile(0, 0, 100, 200, 0).substr(0, 520));
  const std::string names[] = {dir.File("short.PICT"), dir.File("missing.pict")};
  for (const std::string& name : names) {
    ConvertString("\\includegraphics*[a][b]{" + name + "}");
    EXPECT_EQ(Output(), "") << name;
    EXPECT_NE(Messages().find("processing picture " + name), std::string::npos);
  }
}

// A file of no picture format the converter knows is named in a placeholder
// and a warning rather than dropped.
TEST_F(OtherBody, OtherPictureFormatsGiveAPlaceholder) {
  TempDir dir;
  // The content would pass as a PICT file, so the choice must rest on the extension. The
  // placeholder's group closes before x, which keeps the border off the text that follows.
  dir.Write("fig.eps", PictFile(0, 0, 100, 200, 10));
  ConvertString("\\includegraphics{" + dir.File("fig.eps") + "}x");
  EXPECT_EQ(Output(), "{\\chbrdr\\brdrs\\brdrw10\\brsp20 [figure: " + dir.File("fig.eps") + "]}x");
  EXPECT_NE(Messages().find("picture " + dir.File("fig.eps") + " not shown"), std::string::npos);
}

// Babel, the class option and german.sty each turn German mode on.
TEST(GermanDocument, EveryWayOfSelectingGermanTurnsOnTheShortcuts) {
  // The text mixes quote shortcuts with named commands, so both must be switched on. In Gr"u"se
  // the second quote belongs to the s, giving \'fc and then \'df.
  const std::string text = "Gr\"u\"se, \"`Stra\"se\"' \\glqq x\\grqq{} \\glq y\\grq.";
  const std::string documents[] = {
      "\\documentclass{article}\n\\usepackage[german]{babel}\n\\begin{document}\n" + text +
          "\n\\end{document}\n",
      "\\documentclass[german]{article}\n\\begin{document}\n" + text + "\n\\end{document}\n",
      "\\documentclass{article}\n\\begin{document}\n\\input{german.sty}\n" + text +
          "\n\\end{document}\n",
  };
  for (const std::string& tex : documents) {
    RunResult r = ConvertTex(tex);
    ASSERT_EQ(r.status, 0) << r.messages;
    // Of the two blanks after \ldblquote the first ends the control word and the second is the
    // blank between the words.
    EXPECT_NE(
        r.rtf.find("Gr\\'fc\\'dfe, {\\'84}Stra\\'dfe\\ldblquote  {\\'84}x\\ldblquote {} ,y\\lquote ."),
        std::string::npos)
        << tex << "\n" << r.rtf;
  }
}

// The expected dates hold only because the tests run with a fixed SOURCE_DATE_EPOCH in place of
// the clock.
TEST(Today, WritesTheDateInTheDocumentsLanguage) {
  struct Case {
    const char* preamble;
    const char* date;
  } cases[] = {
      {"", "March 5, 2024"},
      {"\\usepackage[german]{babel}\n", "5.\\~M\\'e4rz 2024"},
      {"\\usepackage[french]{babel}\n", "5 mars 2024"},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertBody("Today is \\today.", c.preamble);
    ASSERT_EQ(r.status, 0) << r.messages;
    EXPECT_NE(r.rtf.find(std::string("Today is ") + c.date + "."), std::string::npos)
        << c.preamble << "\n" << AfterHeader(r.rtf);
  }
  // the first of the month has its own French form
  setenv("SOURCE_DATE_EPOCH", "1709251200", 1);  // 2024-03-01
  RunResult r = ConvertBody("\\today", "\\usepackage[french]{babel}\n");
  // The environment is shared by the whole process, so the usual day is put back once the
  // conversion is done. Later tests look for it.
  setenv("SOURCE_DATE_EPOCH", "1709596800", 1);
  EXPECT_NE(r.rtf.find("1{\\up"), std::string::npos) << AfterHeader(r.rtf);
  EXPECT_NE(r.rtf.find("er} mars 2024"), std::string::npos) << AfterHeader(r.rtf);
}

// A missing \date and an empty one differ: the first gives today's date, the second none at all.
// Titles and letters follow the same rule.
TEST(Today, IsTheDateOfTitlesAndLettersWithoutDate) {
  struct Case {
    const char* tex;
    bool dated;
  } cases[] = {
      {"\\documentclass{article}\\title{T}\\begin{document}\\maketitle\\end{document}", true},
      {"\\documentclass{article}\\title{T}\\date{}\\begin{document}\\maketitle\\end{document}",
       false},
      {"\\documentclass{letter}\\begin{document}\\begin{letter}{Jane}\\opening{Hi}\\end{letter}"
       "\\end{document}",
       true},
      {"\\documentclass{letter}\\date{}\\begin{document}\\begin{letter}{Jane}\\opening{Hi}"
       "\\end{letter}\\end{document}",
       false},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertTex(c.tex);
    ASSERT_EQ(r.status, 0) << r.messages;
    // One comparison serves both kinds of case: the date must be found where dated is true and be
    // absent where it is false.
    EXPECT_EQ(r.rtf.find("March 5, 2024") != std::string::npos, c.dated) << c.tex;
  }
  RunResult r = ConvertTex(
      "\\documentclass{letter}\\date{1 May}\\begin{document}\\begin{letter}{Jane}\\opening{Hi}"
      "\\end{letter}\\end{document}");
  // A date that is given replaces today's and stands in a paragraph of its own before the
  // addressee.
  EXPECT_NE(r.rtf.find("1 May\n\\par\\pard\\ql Jane"), std::string::npos) << AfterHeader(r.rtf);
}

}  // namespace
