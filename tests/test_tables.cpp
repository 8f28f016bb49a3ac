// Tabular rows and cells, \multicolumn, \S, and tabbing with \kill.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

#include "commands.h"
#include "convert.h"
#include "driver.h"
#include "harness.h"
#include "parser.h"
#include "runreport.h"
#include "tables.h"
#include "util.h"

namespace {

class Tables : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    PushEnvironment(DOCUMENT);
  }
  std::string Run(const std::string& text, int mode = MODE_HORIZONTAL) {
    SetTexMode(mode);
    Output();
    ConvertString(text);
    return Output();
  }
  // Opens a tabular directly (no dispatch group) with `format`, inside a
  // paragraph.
  std::string Open(const std::string& format) {
    SetTexMode(MODE_HORIZONTAL);
    Output();
    PushString(format);
    CmdTabular(1 | ON);
    PopSource();
    return Output();
  }
};

constexpr const char* kThreeColumns =
    "\\par\\trowd\\trqc\\trrh0\\cellx2412 \\cellx4824 \\cellx7236 \n\\pard\\intbl\\ql ";

TEST_F(Tables, RowDefinitionAndCells) {
  EXPECT_EQ(Open("{lcr}"), kThreeColumns);
  EXPECT_EQ(ColumnCount(), 3);
  EXPECT_EQ(Flags().processing_tabular, 1);
  EXPECT_EQ(Run("a & b & c"), "a  \\cell \\pard \\intbl \\qc  b  \\cell \\pard \\intbl \\qr  c");
  TabularRowEnd();  // the line break
  EXPECT_EQ(Output(), "\\cell\\pard\\intbl\\row\n\\pard\\intbl\\ql ");
  EXPECT_EQ(ActiveColumn(), 1);
  // A short row is padded with empty cells.
  Run("a & b");
  TabularRowEnd();
  EXPECT_EQ(Output(), "\\cell\\pard\\intbl\\cell\\pard\\intbl\\row\n\\pard\\intbl\\ql ");
  // The row the last line break opened got nothing: the end does not close
  // it into an empty row.
  CmdTabular(1);
  EXPECT_EQ(Output(), "\n\\pard\\par\\pard\\qj\n");
  EXPECT_EQ(Flags().processing_tabular, 0);
  EXPECT_EQ(ColumnCount(), 0);
}

TEST_F(Tables, ColumnFormatScan) {
  struct Case {
    const char* format;
    const char* letters;
    const char* warning;
  } cases[] = {
      {"{|l|c|r|}", "lcr", nullptr},
      // Letters inside a width or an inserted text are no columns.
      // Each kind is warned once; the summary at the end counts the rest.
      {"{p{3cm}}", "l", "'p{width}' not fully supported"},
      {"{|p{3cm}|r|r|}", "lrr", nullptr},
      {"{m{1cm}b{2cm}c}", "llc", nullptr},
      {"{*{3}{lc}r}", "lclclcr", nullptr},
      {"{*{2}{c*{2}{r}}}", "crrcrr", nullptr},
      {"{l@{ : }r}", "lr", "'@{text}' not supported."},
      {"{@{\\extracolsep{\\fill}}l>{\\centering}c<{\\relax}!{\\vline}r}", "lcr", nullptr},
      {"[t]{rl}", "rl", nullptr},
      // siunitx's number columns, with their options
      {"{lS[table-format=2.1]s}", "lcl", nullptr},
  };
  for (const Case& c : cases) {
    const size_t before = Messages().size();
    Open(c.format);
    std::string letters;
    for (int k = 1; k <= ColumnCount(); ++k) letters += ColumnAlignment(k);
    EXPECT_EQ(letters, c.letters) << c.format;
    std::string messages = Messages().substr(before);
    if (c.warning)
      EXPECT_NE(messages.find(c.warning), std::string::npos) << c.format << messages;
    else
      EXPECT_EQ(messages.find("Warning"), std::string::npos) << c.format << messages;
    CmdTabular(1);
  }
  EXPECT_NE(SkippedSummary().find("2 column formats not kept (@{text} \u00d72, p{width} \u00d72)"),
            std::string::npos)
      << SkippedSummary();
}

TEST_F(Tables, WidthFirstTablesTakeItAsTheWidth) {
  struct Case {
    int code;
    const char* arguments;
    const char* row;  // the cell borders the table gets
    const char* letters;
  } cases[] = {
      // tabular*{width}[position]{columns}: the width's letters are no columns
      {2, "{0.5\\textwidth}{@{\\extracolsep{\\fill}}lr}", "\\cellx1725 \\cellx3450 ", "lr"},
      {2, "{12cm}[t]{cr}", "\\cellx3401 \\cellx6802 ", "cr"},
      // tabularx{width}{columns} with its X columns
      // (an l column beside them takes about its natural width)
      {3, "{\\linewidth}{lXX}", "\\cellx1440 \\cellx4170 \\cellx6900 ", "lll"},
      // a width that cannot be read leaves the usual one
      {3, "{\\zzunknown}{rc}", "\\cellx3618 \\cellx7236 ", "rc"},
  };
  for (const Case& c : cases) {
    SetTexMode(MODE_HORIZONTAL);
    Output();
    PushString(c.arguments);
    CmdTabular(c.code | ON);
    PopSource();
    std::string letters;
    for (int k = 1; k <= ColumnCount(); ++k) letters += ColumnAlignment(k);
    EXPECT_EQ(letters, c.letters) << c.arguments;
    CmdTabular(c.code);
    // the definition is at the table's start, or at its row's end
    EXPECT_NE(Output().find(std::string("\\trrh0") + c.row), std::string::npos) << c.arguments;
  }
}

TEST_F(Tables, FormatWithoutColumnsGivesOneColumn) {
  // the bars stand left of the one column: its row carries its own definition
  EXPECT_EQ(Open("{||}"), "\\par\n\\pard\\intbl\\ql ");
  EXPECT_EQ(ColumnCount(), 1);
  CmdTabular(2);
  EXPECT_NE(Output().find("\\clbrdrl\\brdrs\\brdrw8\\cellx7236 \\row"),
            std::string::npos);
}

TEST_F(Tables, WideFormatsKeepEveryColumn) {
  std::string format(25, 'c');
  format[24] = 'r';
  std::string out = Open("{" + format + "}");
  EXPECT_EQ(ColumnCount(), 25);
  EXPECT_NE(out.find("\\cellx289 \\cellx578 "), std::string::npos) << out;
  EXPECT_NE(out.find("\\cellx7225 \n"), std::string::npos) << out;  // 25 * (7236 / 25)
  EXPECT_EQ(ColumnAlignment(24), 'c');
  EXPECT_EQ(ColumnAlignment(25), 'r');
  EXPECT_EQ(ColumnAlignment(26), 'l');  // a cell beyond the format
  CmdTabular(1);
}

TEST_F(Tables, NestedTabularIsTextOfItsCell) {
  RunResult r = ConvertBody(
      "\\begin{tabular}{ll}a & \\begin{tabular}[t]{@{}l@{}}x\\\\y \\& z\\end{tabular}\\\\\n"
      "c & d\\end{tabular} after");
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find("x y & z"), std::string::npos) << r.rtf;
  EXPECT_NE(r.rtf.find("after"), std::string::npos) << r.rtf;
  // the outer table keeps its two rows
  size_t rows = 0;
  for (size_t at = r.rtf.find("\\row"); at != std::string::npos; at = r.rtf.find("\\row", at + 1))
    if (r.rtf.compare(at, 5, "\\rowd") != 0) ++rows;
  EXPECT_EQ(rows, 2u) << r.rtf;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
}

TEST_F(Tables, EndWithoutBeginWritesNothing) {
  CmdTabular(1);
  EXPECT_EQ(Output(), "");
  EXPECT_NE(Messages().find("Warning"), std::string::npos);
}

TEST_F(Tables, Multicolumn) {
  struct Case {
    const char* in;
    const char* out;
    int col;
  } cases[] = {
      {"\\multicolumn{3}{c}{Title}",
       " \\cell \\pard \\intbl \\qc {Title} \\cell \\pard \\intbl ", 3},
      {"\\multicolumn{2}{r}{x}", " \\cell \\pard \\intbl \\qr {x}", 2},
      {"\\multicolumn{2}{|l|}{x}", "\\ql {x} \\cell \\pard \\intbl ", 2},
      // A paragraph column is left-aligned; the letters of its width do not count.
      {"\\multicolumn{2}{|p{2cm}|}{x}", "\\ql {x} \\cell \\pard \\intbl ", 2},
      // The span stops at the last column.
      {"\\multicolumn{5}{l}{x}", "\\ql {x} \\cell \\pard \\intbl  \\cell \\pard \\intbl ", 3},
  };
  for (const Case& c : cases) {
    Open("{lll}");
    EXPECT_EQ(Run(c.in), c.out) << c.in;
    EXPECT_EQ(ActiveColumn(), c.col) << c.in;
    CmdTabular(1);
  }
  // One warning for the whole run.
  std::string messages = Messages();
  size_t first = messages.find("Multicolumn: Cells must be merged by hand!");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(messages.find("Multicolumn", first + 1), std::string::npos) << messages;
}

TEST_F(Tables, MulticolumnWithoutNumberSpansOneColumn) {
  Open("{ll}");
  PushString("{x}{c}{y}");
  CmdMultiCol(0);
  PopSource();
  EXPECT_NE(Messages().find("multicolumn: argument num invalid"), std::string::npos);
}

TEST_F(Tables, SectionSignAndColumnSeparator) {
  CmdColsep(0);
  EXPECT_EQ(Output(), "{\\'a7}");
  Open("{lr}");
  CmdColsep(0);
  EXPECT_EQ(Output(), " \\cell \\pard \\intbl \\qr ");
  EXPECT_EQ(ActiveColumn(), 2);
  CmdTabular(1);
  // Inside an eqnarray (a tabular without a format) in displaymath: a tab.
  Flags().processing_tabular = 1;
  SetTexMode(MODE_DISPLAYMATH);
  Output();
  CmdColsep(0);
  EXPECT_EQ(Output(), "\\tab ");
  SetTexMode(MODE_HORIZONTAL);
  Output();
  CmdColsep(0);
  EXPECT_EQ(Output(), " \\cell \\pard \\intbl ");
  EXPECT_NE(Messages().find("Fatal, Fatal! CmdColsep called whith colFmt == NULL."),
            std::string::npos);
}

TEST_F(Tables, TabStopsFromTheSourceColumn) {
  struct Case {
    int counter;
    const char* out;
  } cases[] = {{5, "\\tx0 "}, {6, "\\tx567 "}, {13, "\\tx1134 "}};
  for (const Case& c : cases) {
    SetTabCounter(c.counter);
    CmdTabset();
    EXPECT_EQ(Output(), c.out) << c.counter;
  }
  CmdTabjump();
  EXPECT_EQ(Output(), "\\tab ");
}

TEST_F(Tables, TabbingFrame) {
  std::string out = Run("\\begin{tabbing}a\\>b\\end{tabbing}", MODE_VERTICAL);
  EXPECT_EQ(out.find("{\\par\\line "), 0u) << out;
  EXPECT_NE(out.find("a\\tab b"), std::string::npos) << out;
  const std::string end = "\\par\\pard\\line\\qj }";
  EXPECT_EQ(out.compare(out.size() - end.size(), end.size(), end), 0) << out;
  EXPECT_FALSE(TabbingOn());
  EXPECT_EQ(CurrentEnvironmentCount(), 1);  // the tabbing table is gone again
}

TEST_F(Tables, KillRemovesTheLineAndKeepsItsStops) {
  SetTexMode(MODE_VERTICAL);
  Output();
  ConvertString("\\begin{tabbing}\n");
  ConvertString("first\\\\");
  TabbingNewLine();  // what the line break does after ending the paragraph
  SetTabCounter(0);
  ConvertString("Name  \\= Value \\kill\n");
  ConvertString("x \\> y");
  ConvertString("\\end{tabbing}");
  std::string out = Output();
  EXPECT_EQ(out.find("Name"), std::string::npos) << out;
  EXPECT_EQ(out.find("Value"), std::string::npos) << out;
  EXPECT_NE(out.find("first"), std::string::npos) << out;
  // One stop written by \= went with the line; it is written again.
  size_t stop = out.find("\\tx567 ");
  ASSERT_NE(stop, std::string::npos) << out;
  EXPECT_EQ(out.find("\\tx567 ", stop + 1), std::string::npos) << out;
  EXPECT_LT(stop, out.find("x \\tab"));
  EXPECT_EQ(Messages().find("kill not found"), std::string::npos) << Messages();
}

TEST_F(Tables, KilledLineLeavesNoTrace) {
  // The second \kill takes the first one's rewritten stops with it, and
  // the next line still starts its paragraph.
  std::string out =
      Run("\\begin{tabbing}\nab \\= c \\kill\nabcdefghijkl \\= c \\kill\nx\\end{tabbing}",
          MODE_VERTICAL);
  EXPECT_EQ(out.find("\\tx0 "), std::string::npos) << out;
  size_t stop = out.find("\\tx1134 ");
  ASSERT_NE(stop, std::string::npos) << out;
  EXPECT_EQ(out.find("c"), std::string::npos) << out;
  size_t text = out.find("x\\par");
  ASSERT_NE(text, std::string::npos) << out;
  EXPECT_GT(text, stop + 8) << "paragraph start expected before the text: " << out;
}

// The killed line's text goes, but a group it opened or closed stays paired.
TEST_F(Tables, KillKeepsTheGroupsOfTheLineBalanced) {
  const char* texts[] = {
      "\\begin{tabbing}{a \\= b \\kill} c\\end{tabbing}",
      "\\begin{tabbing}a \\= {\\bf b \\kill c} d\\\\ e\\end{tabbing}",
      "\\begin{tabbing}{x\\\\ a} \\= b \\kill c\\end{tabbing}",
  };
  for (const char* tex : texts) {
    std::string out = Run(tex, MODE_VERTICAL);
    EXPECT_TRUE(BracesBalanced(out)) << tex << "\n" << out;
    EXPECT_EQ(out.find("a \\tx"), std::string::npos) << out;
    EXPECT_NE(out.find("\\tx"), std::string::npos) << out;
  }
}

// A tabbing inside a tabbing: the inner end leaves the command tables as
// they were before the outer one.
TEST_F(Tables, NestedTabbingLeavesTheTablesBalanced) {
  Run("\\begin{tabbing}\\begin{tabbing}x\\end{tabbing}y\\end{tabbing}", MODE_VERTICAL);
  EXPECT_EQ(CurrentEnvironmentCount(), 1);
  EXPECT_FALSE(TabbingOn());
}

// Whole documents: the line break ends rows and tabbing lines.
TEST(TablesDocument, RowsEndAtLineBreaks) {
  RunResult r = ConvertBody("\\begin{tabular}{lcr}\na & b & c \\\\\nd & e \\\\\n\\end{tabular}");
  ASSERT_EQ(r.status, 0) << r.messages;
  const std::string& body = r.rtf;
  // The first cell keeps its column's alignment: no paragraph start in it.
  EXPECT_NE(body.find("\\cellx7236 \n\\pard\\intbl\\ql  a"), std::string::npos) << body;
  EXPECT_NE(body.find(" \\cell \\pard \\intbl \\qr  c \\cell\\pard\\intbl\\row\n\\pard\\intbl\\ql d"),
            std::string::npos)
      << body;
  // A short row is padded; the row that the last line break opened stays
  // empty and is not closed into a table row.
  EXPECT_NE(body.find("e \\cell\\pard\\intbl\\cell\\pard\\intbl\\row\n"), std::string::npos) << body;
  EXPECT_EQ(body.find("\\pard\\intbl\\ql \\cell\\pard\\intbl \\cell\\pard\\intbl \\cell\\pard\\intbl\\row\n"),
            std::string::npos)
      << body;
  size_t rows = 0;
  for (size_t at = body.find("\\row\n"); at != std::string::npos; at = body.find("\\row\n", at + 1))
    ++rows;
  EXPECT_EQ(rows, 2u) << body;
  // A last line without the line break is closed as before.
  r = ConvertBody("\\begin{tabular}{ll}\na & b \\\\\nc & d\n\\end{tabular}");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find("d \\cell\\pard\\intbl\\row\n"), std::string::npos) << r.rtf;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
}

TEST(TablesDocument, TabbingLinesAndKill) {
  RunResult r = ConvertBody(
      "\\begin{tabbing}\nName \\= Value \\kill\na \\> b \\\\\nc \\> d\n\\end{tabbing}\nAfter.");
  ASSERT_EQ(r.status, 0) << r.messages;
  const std::string& body = r.rtf;
  EXPECT_EQ(body.find("Name"), std::string::npos) << body;
  EXPECT_EQ(r.messages.find("kill"), std::string::npos) << r.messages;
  size_t stop = body.find("\\tx567 ");
  ASSERT_NE(stop, std::string::npos) << body;
  EXPECT_LT(stop, body.find("a \\tab  b"));
  EXPECT_LT(body.find("b \\par"), body.find("c \\tab  d"));
  EXPECT_NE(body.find("After."), std::string::npos) << body;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
}

TEST(TablesDocument, FatalErrorInsideTabbingKeepsTheHeldLine) {
  RunResult r = ConvertBody(
      "\\begin{tabbing}\nkept line \\\\\nheld \\> line \\newcommand{\\q}[z]{}\n\\end{tabbing}");
  EXPECT_EQ(r.status, 1);
  ASSERT_TRUE(r.rtf_exists);
  EXPECT_NE(r.rtf.find("held \\tab  line"), std::string::npos) << r.rtf;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
}

int RunToStandardOutput(const TempDir& dir) {
  std::string command =
      "cd '" + dir.path() + "' && '" LORVANE_EXE_COMMA "' -o '' doc.tex >out.txt 2>err.txt";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TablesProgram, KillWorksOnStandardOutput) {
  TempDir dir;
  dir.Write("doc.tex",
            "\\documentclass{article}\n\\begin{document}\n\\begin{tabbing}\n"
            "Killed line \\= here \\kill\nkept \\> text\n\\end{tabbing}\n\\end{document}\n");
  ASSERT_EQ(RunToStandardOutput(dir), 0) << dir.Read("err.txt");
  std::string out = dir.Read("out.txt");
  EXPECT_EQ(out.find("Killed"), std::string::npos) << out;
  // The paragraph start may stand between the tab stop and the text.
  EXPECT_NE(out.find("\\tx1134 "), std::string::npos) << out;
  EXPECT_NE(out.find("kept \\tab  text"), std::string::npos) << out;
  EXPECT_TRUE(BracesBalanced(out)) << out;
}

}  // namespace

namespace {

// The row definitions of a whole table, in order.
std::vector<std::string> RowDefinitions(const std::string& table, const std::string& preamble = "") {
  RunResult r = ConvertBody(table, preamble);
  EXPECT_EQ(r.status, 0) << r.messages;
  std::vector<std::string> rows;
  for (size_t at = r.rtf.find("\\trowd"); at != std::string::npos; at = r.rtf.find("\\trowd", at + 1))
    rows.push_back(r.rtf.substr(at, r.rtf.find_first_of("\n", at) - at));
  return rows;
}

TEST(TableLayout, RulesAndMergesReachTheirRows) {
  struct Case {
    const char* table;
    std::vector<std::string> rows;
  } cases[] = {
      // no rules: one definition at the start, as always
      {"\\begin{tabular}{ll}a&b\\\\c&d\\end{tabular}", {"\\trowd\\trqc\\trrh0\\cellx3618 \\cellx7236 "}},
      // a rule at the start and one after the last line break
      {"\\begin{tabular}{ll}\\hline a&b\\\\ c&d\\\\ \\hline\\end{tabular}",
       {"\\trowd\\trqc\\trrh0\\clbrdrt\\brdrs\\brdrw8\\cellx3618 \\clbrdrt\\brdrs\\brdrw8\\cellx7236 \\row",
        "\\trowd\\trqc\\trrh0\\clbrdrb\\brdrs\\brdrw8\\cellx3618 \\clbrdrb\\brdrs\\brdrw8\\cellx7236 \\row"}},
      // a plain table that meets a rule later: the first row keeps its start
      // definition, the rule shows on top of the next row
      {"\\begin{tabular}{ll}a&b\\\\ \\cline{2-2} c&d\\end{tabular}",
       {"\\trowd\\trqc\\trrh0\\cellx3618 \\cellx7236 ",
        "\\trowd\\trqc\\trrh0\\cellx3618 \\clbrdrt\\brdrs\\brdrw8\\cellx7236 \\row"}},
      // \multirow merges its cell with the ones below
      {"\\begin{tabular}{|l|l|}\\multirow{3}{*}{m}&a\\\\&b\\\\&c\\\\d&e\\end{tabular}",
       {"\\trowd\\trqc\\trrh0\\clvmgf\\clbrdrl\\brdrs\\brdrw8\\clbrdrr\\brdrs\\brdrw8\\cellx3618 "
        "\\clbrdrl\\brdrs\\brdrw8\\clbrdrr\\brdrs\\brdrw8\\cellx7236 \\row",
        "\\trowd\\trqc\\trrh0\\clvmrg\\clbrdrl\\brdrs\\brdrw8\\clbrdrr\\brdrs\\brdrw8\\cellx3618 "
        "\\clbrdrl\\brdrs\\brdrw8\\clbrdrr\\brdrs\\brdrw8\\cellx7236 \\row",
        "\\trowd\\trqc\\trrh0\\clvmrg\\clbrdrl\\brdrs\\brdrw8\\clbrdrr\\brdrs\\brdrw8\\cellx3618 "
        "\\clbrdrl\\brdrs\\brdrw8\\clbrdrr\\brdrs\\brdrw8\\cellx7236 \\row",
        "\\trowd\\trqc\\trrh0\\clbrdrl\\brdrs\\brdrw8\\clbrdrr\\brdrs\\brdrw8\\cellx3618 "
        "\\clbrdrl\\brdrs\\brdrw8\\clbrdrr\\brdrs\\brdrw8\\cellx7236 \\row"}},
  };
  for (const Case& c : cases) EXPECT_EQ(RowDefinitions(c.table), c.rows) << c.table;
}

// A row's end is written in one piece, and traced (-d6) in the pieces each
// trace quotes: the RTF is the same either way.
TEST(TableLayout, TracedRowEndsWriteTheSameRtf) {
  const std::string body =
      "\\begin{tabular}{|l|c|}\\hline\\multirow{2}{*}{m}&a\\\\ \\cline{2-2}&b\\\\ \\toprule c&d\\\\"
      "\\end{tabular}\n\\begin{tabular}{lr}a&b\\\\ c\\\\ \\hline\\end{tabular}\n"
      "\\begin{longtable}{|l|}h\\\\ \\endhead x\\\\ \\end{longtable}\n"
      // what the look-ahead passes over or leaves: comments, tabs, blank
      // lines, a rule's name before a comment, a command that is no rule
      "\\begin{tabular}{ll}a&b\\\\ % a note\n\\hline\tc&d\\\\\n\n\\hline%\n\\hline\n"
      "e&f\\\\\t\\cline{1-1}\\emph{g}&h\\\\ \\hline^^41&i\\\\\n\\end{tabular}";
  const RunResult plain = ConvertBody(body, "\\usepackage{longtable}");
  const RunResult traced = ConvertBody(body, "\\usepackage{longtable}", {"-d6"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_NE(plain.rtf.find("\\trhdr"), std::string::npos);
  EXPECT_EQ(AfterHeader(traced.rtf), AfterHeader(plain.rtf));
}

// A rule read ahead whose argument the text leaves open is a fatal error:
// the row's last cell is closed before it, as the text up to there was read.
TEST(TableLayout, FatalRuleAheadComesAfterTheCellsEnd) {
  RunResult r = ConvertTex(
      "\\documentclass{article}\n\\begin{document}\n\\begin{tabular}{ll}a&b\\\\ \\cline{1-");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.rtf.find("\\ql b\\cell\\pard\\intbl\\par"), std::string::npos) << r.rtf;
  EXPECT_TRUE(BracesBalanced(r.rtf));
}

TEST(TableLayout, MoreColumnsThanTheLayoutKeepsConvert) {
  RunResult r = ConvertBody("\\begin{tabular}{|*{20}{*{60}{c|}}}\\hline a&b\\\\ \\hline"
                            "\\multirow{3}{*}{x}\\\\\\end{tabular}");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(BracesBalanced(r.rtf));
  EXPECT_NE(r.rtf.find("\\clvmgf"), std::string::npos);
}

TEST(TableLayout, RulesOutsideTablesAndTextAfterRulesAreKept) {
  RunResult r = ConvertBody("x\\hline\\cline{1-2} y\\begin{tabular}{l}\\toprule a\\\\ \\midrule b\\end{tabular}");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.rtf.find("x y"), std::string::npos) << r.rtf;
  // the text after a rule read ahead is the next row's
  EXPECT_NE(r.rtf.find("\\row\n\\pard\\intbl\\ql b"), std::string::npos) << r.rtf;
  EXPECT_TRUE(BracesBalanced(r.rtf));
}

}  // namespace
