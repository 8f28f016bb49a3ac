// The index's stored result: makeindex's .ind file read, or the document's
// \index entries sorted as makeindex sorts them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "indexing.h"

namespace {

std::string Lines(const std::vector<IndexLine>& lines) {
  std::string out;
  for (const IndexLine& line : lines)
    out += line.level < 0 ? std::string("|\n") : std::string(line.level * 2, ' ') + line.text + "\n";
  return out;
}

TEST(IndexBuild, SortsAndNestsAsMakeindex) {
  struct Case {
    std::vector<std::string> entries;
    const char* index;
  } cases[] = {
      // levels, a sort key, case only breaking ties (capitals first), repeats merged
      {{"hive!top-bar", "Bees", "hive!Langstroth", "bees", "alpha@$\\alpha$", "hive"},
       "$\\alpha$\n|\nBees\nbees\n|\nhive\n  Langstroth\n  top-bar\n"},
      // symbols, numbers, then letters; page formats dropped, see kept
      {{"zebra|textbf", "42", "*star", "wax|see{honey}", "wax|seealso{comb}"},
       "*star\n|\n42\n|\nwax, \\emph{see} honey, \\emph{see also} comb\n|\nzebra\n"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(BuildIndex(c.entries)), c.index);
}

TEST(IndexInd, ReadsMakeindexOutput) {
  const char* ind =
      "\\begin{theindex}\n\n"
      "  \\item bees, \\hyperpage{1}, \\textbf{\\hyperpage{3}}\n"
      "    \\subitem swarming, 2\n"
      "      \\subsubitem in May, 2\n\n"
      "  \\indexspace\n\n"
      "  \\item honey, \\see{wax}{4}\n"
      "  \\item a long entry that makeindex\n"
      "                broke, 5\n\n"
      "\\end{theindex}\n";
  EXPECT_EQ(Lines(ParseIndFile(ind)),
            "bees, 1, \\textbf{3}\n  swarming, 2\n    in May, 2\n|\n"
            "honey, \\emph{see} wax\na long entry that makeindex broke, 5\n");
}

const char* const kDocument =
    "\\documentclass{article}\n\\begin{document}\nWax\\index{wax} and bees\\index{bees}.\n"
    "\\printindex\n\\end{document}\n";

TEST(PrintIndex, ResultFromTheIndFileElseFromTheEntries) {
  RunResult own = ConvertTex(kDocument);
  ASSERT_EQ(own.status, 0) << own.messages;
  EXPECT_NE(own.rtf.find("{\\field{\\*\\fldinst{INDEX \\\\c 2}}{\\fldrslt{"), std::string::npos);
  std::string text = VisibleBody(own.rtf);
  EXPECT_NE(text.find("bees\nwax"), std::string::npos) << text;

  RunResult ind = ConvertTex(kDocument, {},
                             {{"doc.aux", "\\relax\n"},
                              {"doc.ind", "\\begin{theindex}\n\\item bees, 1\n\\end{theindex}\n"}});
  ASSERT_EQ(ind.status, 0) << ind.messages;
  text = VisibleBody(ind.rtf);
  EXPECT_NE(text.find("bees, 1"), std::string::npos) << text;
  EXPECT_EQ(text.find("wax\n"), std::string::npos) << text;
  EXPECT_TRUE(BracesBalanced(ind.rtf));

  // without an .ind file, the .idx file LaTeX wrote gives the pages
  RunResult idx = ConvertTex(kDocument, {},
                             {{"doc.aux", "\\relax\n"},
                              {"doc.idx", "\\indexentry{wax}{2}\n\\indexentry{bees}{3}\n"}});
  ASSERT_EQ(idx.status, 0) << idx.messages;
  text = VisibleBody(idx.rtf);
  EXPECT_NE(text.find("bees, 3\nwax, 2"), std::string::npos) << text;
}

TEST(IndexIdx, ReadsLatexsEntriesWithTheirPages) {
  const char* idx =
      "\\indexentry{rope!fibres}{7}\n"
      "\\indexentry{rope}{7}\n"
      "\\indexentry{hemp|textbf}{7}\n"
      "\\indexentry{rope}{7}\n"
      "\\indexentry{knots|(}{9}\n"
      "\\indexentry{rope}{9}\n"
      "\\indexentry{manila|see{hemp}}{9}\n"
      "\\indexentry{manila|see{hemp}}{11}\n"
      "\\indexentry{knots|)}{12}\n"
      "\\indexentry{hemp}{12}\n"
      "\\indexentry{reef@\\textit{reef} {knot}}{12}\n"
      "\\indexentry{cut short}{1";
  const std::vector<IndexedPage> entries = ParseIdxFile(idx);
  ASSERT_EQ(entries.size(), 11u);
  EXPECT_EQ(entries[10].entry, "reef@\\textit{reef} {knot}");
  EXPECT_EQ(entries[10].page, "12");
  // pages once each and in order, a format around its page, a range, a
  // reference in place of pages
  EXPECT_EQ(Lines(BuildIndex(entries)),
            "hemp, \\textbf{7}, 12\n|\nknots, 9--12\n|\nmanila, \\emph{see} hemp\n|\n"
            "\\textit{reef} {knot}, 12\nrope, 7, 9\n  fibres, 7\n");
  // entries of one key, whatever their formats, give their pages in the
  // order met; case alone sorts one apart
  EXPECT_EQ(Lines(BuildIndex(std::vector<IndexedPage>{
                {"wax", "5"}, {"Wax", "4"}, {"wax|textbf", "2"}, {"wax", "1"}, {"Wax", "3"}})),
            "Wax, 4, 3\nwax, 5, \\textbf{2}, 1\n");
}

}  // namespace
