// Page styles: what each one puts in the RTF header's header and footer
// groups, and a word processor's pages showing them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

// Checks converted documents in two ways: by RTF fragments that must or must not occur, and by the
// text of the pages LibreOffice lays out. The fragment tests keep their documents as rows of two
// tables. Each row is converted by ExpectFragments, which cuts the RTF at the first \paperw and
// searches one side of it: running heads before it for kCases, body sections after it for
// kSectionCases. The reader tests go through ReaderPages, which turns a document into RTF, then
// PDF, then one string per page, and are skipped where the tools for that are missing.
struct PageStyleCase {
  // Becomes the last part of the test's name, so it must be unique within its table and made of
  // letters, digits and underscores, as googletest demands.
  const char* name;
  // A whole document from \documentclass to \end{document}, since the row goes to ConvertTex and
  // not to ConvertBody, which takes body and preamble apart.
  const char* tex;
  // May be empty: such a row then tests nothing but absences, as EmptyHasNoHeadNorFoot does.
  std::vector<std::string> present;
  // Also looked for in the converter's messages, so a row can demand that a warning such as "No
  // existing definition" is not given.
  std::vector<std::string> absent;
};

// The RTF header: the running heads stand before the page size.
std::string HeaderPart(const std::string& rtf) { return rtf.substr(0, rtf.find("\\paperw")); }
// Without a \paperw the body is empty, so the present fragments fail instead of matching in the
// header. HeaderPart goes the other way: substr up to npos keeps the whole text.
std::string BodyPart(const std::string& rtf) {
  size_t at = rtf.find("\\paperw");
  return at == std::string::npos ? "" : rtf.substr(at);
}

// A head is one paragraph of three fields, left, centre and right, parted by \tab. The centre stop
// at 3450 twips is half of the right one at 6900. Text before the first \tab stands left; "\\tab
// Mine" is centred because the left field is empty. Documents with another text width get other
// stops, so their rows must leave this string out.
const char* const kTabs = "\\pard\\plain\\tqc\\tx3450\\tqr\\tx6900 ";
// The plain foot: an empty left field, then the page number at the centre stop. It has to be
// defined above the tables, because objects of one source file are initialized in the order of
// their definitions and the rows copy its value.
const std::string kPageFooter = std::string("{\\footer") + kTabs + "\\tab \\chpgn \\par}";

// Rows are matched in the RTF header without regard to order; where order matters, as in \titlepg
// followed by the first page's groups, one long fragment holds the whole sequence. "{\\header" is
// also the start of \headerl, \headerr and \headerf, so an absent "{\\header" rules out all four
// groups, while "{\\header\\" rules out just the one for both parities. Rule widths are in twips,
// 20 to the point: \headrulewidth of 1pt gives \brdrw20, and fancyhdr's default of 0.4pt gives
// \brdrw8.
const PageStyleCase kCases[] = {
    {"PlainIsTheDefault",
     "\\documentclass{article}\\begin{document}x\\end{document}",
     {kPageFooter},
     {"{\\header", "\\titlepg"}},
    {"EmptyHasNoHeadNorFoot",
     "\\documentclass{article}\\pagestyle{empty}\\begin{document}x\\end{document}",
     {},
     {"{\\footer", "{\\header", "\\chpgn"}},
    {"EmptyGivenAtTheBodysStart",
     "\\documentclass{report}\\begin{document}\\pagestyle{empty}x\\end{document}",
     {},
     {"{\\footer", "{\\header"}},
    {"AnUnknownStyleShowsTheFieldsSet",
     "\\documentclass{article}\\pagestyle{scrheadings}\\cfoot{Mine}\\begin{document}x"
     "\\end{document}",
     {std::string("{\\footer") + kTabs + "\\tab Mine\\par}"},
     {}},
    {"AnUnknownStyleWithoutFieldsShowsThePage",
     "\\documentclass{article}\\pagestyle{ruled}\\begin{document}x\\end{document}",
     {kPageFooter},
     {}},
    {"HeadingsShowTheSectionAndThePageNumber",
     "\\documentclass{article}\\pagestyle{headings}\\begin{document}"
     "\\section[Short]{Long Title}x\\section{Next}y\\end{document}",
     {std::string("{\\header") + kTabs +
      "{\\i\\caps{\\field{\\*\\fldinst STYLEREF \"heading 2\"}{\\fldrslt Short}}}"
      "\\tab \\tab \\chpgn \\par}"},
     {"{\\footer"}},
    {"HeadingsOfABookNameTheChapter",
     "\\documentclass{book}\\pagestyle{headings}\\begin{document}"
     "\\chapter*{Preface}x\\end{document}",
     {"STYLEREF \"heading 1\"}{\\fldrslt Preface}"},
     {}},
    {"TwoSidedHeadingsPutThePageAtTheOuterEdge",
     "\\documentclass[twoside]{report}\\pagestyle{headings}\\begin{document}"
     "\\chapter{Alpha}\\section{Beta}x\\end{document}",
     {std::string("{\\headerl") + kTabs +
          "\\chpgn \\tab \\tab {\\i\\caps{\\field{\\*\\fldinst "
          "STYLEREF \"heading 1\"}{\\fldrslt Alpha}}}\\par}",
      std::string("{\\headerr") + kTabs +
          "{\\i\\caps{\\field{\\*\\fldinst STYLEREF "
          "\"heading 2\"}{\\fldrslt Beta}}}\\tab \\tab \\chpgn "
          "\\par}"},
     {"{\\header\\"}},
    {"MyheadingsShowTheMarks",
     "\\documentclass{article}\\pagestyle{myheadings}\\markright{\\textbf{Mine}}"
     "\\begin{document}x\\end{document}",
     {std::string("{\\header") + kTabs + "{\\b Mine}\\tab \\tab \\chpgn \\par}"},
     {"STYLEREF"}},
    {"HeadingsShowMarksGivenAtTheBodysStart",
     "\\documentclass{article}\\pagestyle{headings}\\begin{document}\\maketitle"
     "\\markboth{Left}\n{Right \\textit{Head}}\\section{S}x\\markright{Later}\\end{document}",
     {std::string("{\\header") + kTabs + "Right {\\i Head}\\tab \\tab \\chpgn \\par}"},
     {"STYLEREF", "Later"}},
    {"TheTitlePageIsPlainUnderHeadings",
     "\\documentclass{article}\\pagestyle{headings}\\title{T}\\begin{document}\\maketitle"
     "\\section{S}x\\end{document}",
     {"\\titlepg\n{\\footerf" + std::string(kTabs) +
      "\\tab \\chpgn \\par}\n"
      "{\\headerf\\pard\\plain\\par}\n{\\header"},
     {}},
    {"TheTitlePageOfAReportIsEmpty",
     "\\documentclass{report}\\title{T}\\begin{document}\\maketitle x\\end{document}",
     {"\\titlepg\n{\\footerf\\pard\\plain\\par}\n{\\headerf\\pard\\plain\\par}\n" + kPageFooter},
     {}},
    {"TheTitlePageEnvironmentIsEmpty",
     "\\documentclass{article}\\begin{document}\\begin{titlepage}T\\end{titlepage}x"
     "\\end{document}",
     {"\\titlepg\n{\\footerf\\pard\\plain\\par}\n{\\headerf\\pard\\plain\\par}\n" + kPageFooter},
     {}},
    {"ThispagestyleEmptyBlanksTheFirstPage",
     "\\documentclass{article}\\begin{document}\\thispagestyle{empty}x\\end{document}",
     {"\\titlepg\n{\\footerf\\pard\\plain\\par}\n{\\headerf\\pard\\plain\\par}\n" + kPageFooter},
     {}},
    {"AmsHeadsAreTheShortTitleAndTheAuthors",
     "\\documentclass[twoside]{amsart}\\title[Short \\emph{T}]{Long\\\\Title\\thanks{Grant.}}"
     "\\author{Ann Bee}\\begin{document}\\maketitle x\\end{document}",
     {std::string("{\\headerr") + kTabs + "{\\caps \\tab Short {\\i T}\\tab \\chpgn }\\par}",
      std::string("{\\headerl") + kTabs + "{\\caps \\chpgn \\tab Ann Bee}\\par}",
      "{\\headerf\\pard\\plain\\par}"},
     {"Grant"}},
    {"AmsHeadsFallBackOnTheTitleOnOneLine",
     "\\documentclass{amsart}\\title{Long\\\\Title}\\begin{document}x\\end{document}",
     {"{\\caps \\tab Long Title\\tab \\chpgn }"},
     {"\\line"}},
    {"FancyhdrFieldsByPlaceAndParity",
     "\\documentclass[twoside]{article}\\usepackage{fancyhdr}\\pagestyle{fancy}\\fancyhf{}"
     "\\fancyhead[LE,RO]{\\thepage}\\fancyhead[RE,LO]{Book}\\fancyfoot[C]{Draft}"
     "\\renewcommand{\\headrulewidth}{0pt}\\begin{document}x\\end{document}",
     {std::string("{\\footerl") + kTabs + "\\tab Draft\\tab \\par}",
      std::string("{\\footerr") + kTabs + "\\tab Draft\\tab \\par}",
      std::string("{\\headerl") + kTabs + "\\chpgn \\tab \\tab Book\\par}",
      std::string("{\\headerr") + kTabs + "Book\\tab \\tab \\chpgn \\par}"},
     {"\\brdrb"}},
    {"FancyhdrDefaultsAndItsHeadRule",
     "\\documentclass{book}\\usepackage{fancyhdr}\\pagestyle{fancy}\\begin{document}"
     "\\chapter{One}\\section{Two}x\\end{document}",
     {"{\\header\\pard\\plain\\brdrb\\brdrs\\brdrw8\\brsp20\\tqc",
      "STYLEREF \"heading 2\"}{\\fldrslt Two}", kPageFooter},
     {"\\headerl"}},
    {"FancyhdrHeadRuleWidthInPoints",
     "\\documentclass{article}\\usepackage{fancyhdr}\\pagestyle{fancy}"
     "\\renewcommand{\\headrulewidth}{1pt}\\lhead{L}\\begin{document}x\\end{document}",
     {"\\brdrb\\brdrs\\brdrw20\\brsp20"},
     {"No existing definition"}},
    {"FancyhdrLeftmarkIsTheMarkbothText",
     "\\documentclass{article}\\usepackage{fancyhdr}\\pagestyle{fancy}\\fancyhf{}"
     "\\chead{\\leftmark}\\markboth{Left}{Right}\\begin{document}x\\end{document}",
     {"\\tab Left\\tab \\par}"},
     {"STYLEREF"}},
    // KOMA-Script's inner and outer fields: left and right on one-sided
    // pages, mirrored on the even pages of two-sided ones
    {"ScrlayerFieldsOneSided",
     "\\documentclass{scrartcl}\\usepackage{scrlayer-scrpage}\\clearpairofpagestyles"
     "\\ihead{Title}\\chead{}\\ohead[\\pagemark]{Page \\pagemark}"
     "\\ifoot{(c) Me}\\automark[section]{section}\\setheadsepline{0.5pt}"
     "\\pagestyle{scrheadings}\\begin{document}x\\end{document}",
     // (A4 paper, KOMA-Script's own: the tab stops are its text width's)
     {"{\\header", "Title\\tab \\tab Page \\chpgn \\par}", "{\\footer",
      "(c) Me\\tab \\tab \\par}"},
     {"section", "0.5pt", "Command"}},
    {"ScrlayerFieldsTwoSidedAndDefaults",
     "\\documentclass[twoside]{scrbook}\\usepackage{scrlayer-scrpage}\\ifoot{In}"
     "\\begin{document}\\chapter{One}x\\end{document}",
     {"{\\footerl", "\\chpgn \\tab \\tab In\\par}", "{\\footerr",
      "In\\tab \\tab \\chpgn \\par}"},
     {}},
    {"MarksNamingThemselvesStop",
     "\\documentclass{article}\\pagestyle{myheadings}\\markboth{\\rightmark}{a\\rightmark}"
     "\\begin{document}x\\end{document}",
     {std::string("{\\header") + kTabs + "a\\tab \\tab \\chpgn \\par}"},
     {}},
};

// Converts the case's document and finds its present fragments in the part
// of the RTF `part` takes (in their order where `in_order`), and none of its
// absent ones there or in the messages.
void ExpectFragments(const PageStyleCase& c, std::string (*part)(const std::string&),
                     bool in_order) {
  RunResult r = ConvertTex(c.tex);
  // Ends the row here on a failed conversion, as fragments of its output would say nothing. The
  // ASSERT macros return without a value, which is why the function is void.
  ASSERT_EQ(r.status, 0) << r.messages;
  // Looks at the whole RTF and not at the part, since a cut at \paperw can leave groups open.
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
  const std::string text = part(r.rtf);
  size_t at = 0;
  for (const std::string& fragment : c.present) {
    // In order, the search resumes at the start of the last match and not behind it. Neighbouring
    // fragments may therefore overlap, and the same fragment listed twice is satisfied by one
    // occurrence; to demand two, the fragments need differing text around them.
    const size_t found = text.find(fragment, in_order ? at : 0);
    EXPECT_NE(found, std::string::npos) << fragment << "\n" << text;
    // Without the break, npos would become the next starting point and each later fragment of an
    // ordered row would be reported missing too. The absent fragments are still checked after it.
    if (found == std::string::npos) break;
    at = found;
  }
  // An unwanted fragment on the other side of \paperw goes unnoticed here: a \titlepg in the body
  // does not fail a row of kCases.
  for (const std::string& fragment : c.absent)
    EXPECT_EQ((text + r.messages).find(fragment), std::string::npos) << fragment << "\n"
                                                                     << text << r.messages;
}

// Carries nothing but the row. The fixture's name ties the test to its table, as an instantiation
// runs its rows through each TEST_P of that fixture.
class PageStyles : public testing::TestWithParam<PageStyleCase> {};

TEST_P(PageStyles, HeaderGroups) { ExpectFragments(GetParam(), HeaderPart, false); }

// The first argument is a prefix: the first row runs as
// Styles/PageStyles.HeaderGroups/PlainIsTheDefault, which is what a --gtest_filter has to match.
INSTANTIATE_TEST_SUITE_P(Styles, PageStyles, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PageStyleCase>& info) {
                           return std::string(info.param.name);
                         });

// The preamble's empty style keeps the RTF header free of heads, so the group found afterwards can
// come from nothing but the \fancyhead between a and b.
TEST(PageStyleBody, FieldsSetInTheBodyAreWrittenThere) {
  RunResult r = ConvertBody("a\\fancyhead[C]{Later}b", "\\pagestyle{empty}");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(HeaderPart(r.rtf).find("{\\header"), std::string::npos);
  // The field given is C, so one \tab precedes the text; the left field before it is empty.
  EXPECT_NE(BodyPart(r.rtf).find(std::string("{\\header") + kTabs + "\\tab Later\\par}"),
            std::string::npos)
      << r.rtf;
}

// Chapters, page breaks and \pagestyle in the body: each new RTF section
// carries its own heads, numbering and first page. The fragments stand in
// the body in their order.
const PageStyleCase kSectionCases[] = {
    {"EachChapterHeadsItsPagesWithItsOwnTitle",
     "\\documentclass{report}\\pagestyle{headings}\\begin{document}"
     "\\chapter[One]{First}\\section{A}x\\chapter{Second}\\section{B}y\\end{document}",
     {"\\sect\\sectd\\sbkpage\\titlepg\\pgndec\n{\\footerf", "STYLEREF \"heading 1\"}{\\fldrslt Second}",
      "Second\\par", "}\\sectd\\titlepg\\pgndec}"},
     {"\\page"}},
    {"AChapterOpeningTheBodyBreaksNothing",
     "\\documentclass{book}\\begin{document}\\chapter{First}x\\end{document}",
     {"First\\par"},
     {"\\sect\\sectd", "\\page"}},
    {"AChapterAfterTheTitlePageBreaksOnce",
     "\\documentclass[titlepage]{report}\\title{T}\\begin{document}\\maketitle\n\n\\chapter{A}x"
     "\\end{document}",
     {"\\sect\\sectd\\sbkpage", "A\\par"},
     {"\\page"}},
    {"ThispagestyleAfterTheChapterIsItsFirstPages",
     "\\documentclass{report}\\begin{document}x\\chapter{A}\\label{a}\\thispagestyle{empty}y"
     "\\end{document}",
     {"\\titlepg\\pgndec\n{\\footerf\\pard\\plain\\par}\n{\\headerf\\pard\\plain\\par}\n{\\footer"},
     {}},
    {"PagestyleInTheBodyHoldsFromTheNextBreak",
     "\\documentclass{article}\\begin{document}\\pagestyle{empty}a\\clearpage"
     "\\pagestyle{myheadings}\\markright{M}b\\newpage c\\end{document}",
     {"a", "\\sect\\sectd\\sbkpage\\pgndec\n{\\footer\\pard\\plain\\par}\n{\\header", "M\\tab",
      "b", "\\page", "c"},
     {}},
    {"FrontMatterIsNumberedInRomanAndTheMainMatterFromOne",
     "\\documentclass{book}\\begin{document}\\frontmatter\\chapter{Preface}p\\mainmatter"
     "\\chapter{One}x\\end{document}",
     {"\\pgnlcrm", "Preface\\par", "\\sect\\sectd\\sbkpage\\titlepg\\pgnrestart\\pgnstarts1\\pgndec",
      "One\\par"},
     {"\\page"}},
    {"PagenumberingRestartsAtTheNextBreak",
     "\\documentclass{article}\\begin{document}a\\pagenumbering{Roman}b\\clearpage c"
     "\\clearpage d\\end{document}",
     {"ab", "\\sect\\sectd\\sbkpage\\pgnrestart\\pgnstarts1\\pgnucrm", "c", "\\page", "d",
      "}\\sectd\\pgnrestart\\pgnstarts1\\pgnucrm}"},
     {}},
    {"TheTitleHasAPageOfItsOwnAndTheContentsArePageOne",
     "\\documentclass{report}\\title{T}\\begin{document}\\maketitle\\tableofcontents"
     "\\chapter{A}x\\end{document}",
     {"\\sect\\sectd\\sbkpage\\pgnrestart\\pgnstarts1\\pgndec", "TOC",
      "\\sect\\sectd\\sbkpage\\pgndec", "A\\par"},
     {"\\page"}},
    {"AChapterInTheSectionATitlePageBeganBreaksNoMore",
     "\\documentclass{report}\\begin{document}\\begin{titlepage}T\\end{titlepage}\\relax"
     "\\chapter{A}x\\end{document}",
     {"{{\\qj\\li0 \\fi300 T\\par\n\\sect\\sectd\\sbkpage\\pgnrestart\\pgnstarts1\\pgndec",
      "}\\sectd\\sbkpage\\pgnrestart\\pgnstarts1\\pgndec\n\\qj", "A\\par"},
     {"\\page", "\\titlepg"}},
    {"TheAbstractAfterTheTitlePageBreaksNoMore",
     "\\documentclass{report}\\title{T}\\begin{document}\\maketitle\\begin{abstract}A"
     "\\end{abstract}x\\end{document}",
     {"\\sect\\sectd\\sbkpage\\pgnrestart\\pgnstarts1\\pgndec", "A\\par"},
     {"\\page"}},
    {"TwoSidedSectionsWriteEveryGroup",
     "\\documentclass[twoside]{book}\\begin{document}x\\chapter{A}y\\end{document}",
     {"{\\footerf", "{\\headerf", "{\\footerl", "{\\footerr", "{\\headerl", "{\\headerr"},
     {"{\\header\\", "{\\footer\\"}},
};

// Kept apart from PageStyles although both are empty: with one shared fixture, rows meant for the
// body would also be searched in the header, and the reverse.
class PageSections : public testing::TestWithParam<PageStyleCase> {};

// Order counts here, because the fragments tell which text falls before and after a break:
// "Preface\\par", then the \sect that restarts numbering at 1, then "One\\par".
TEST_P(PageSections, BodySections) { ExpectFragments(GetParam(), BodyPart, true); }

INSTANTIATE_TEST_SUITE_P(Sections, PageSections, testing::ValuesIn(kSectionCases),
                         [](const testing::TestParamInfo<PageStyleCase>& info) {
                           return std::string(info.param.name);
                         });

// What a reader sees: LibreOffice lays the pages out with their heads. The
// text of each page of `tex` in LibreOffice's PDF; none when LibreOffice or
// pdftotext is missing.
std::optional<std::vector<std::string>> ReaderPages(const std::string& tex) {
  // The environment variable SOFFICE names the program where it is not found as soffice on the
  // path.
  const char* soffice = std::getenv("SOFFICE");
  std::string office = soffice ? soffice : "soffice";
  // The shell's command -v exits with 0 when it finds a program. Returning nullopt, unlike an
  // empty list, lets callers tell missing tools, a skip, from a conversion that gave no pages, a
  // failure.
  if (std::system(("command -v " + office + " >/dev/null 2>&1").c_str()) != 0 ||
      std::system("command -v pdftotext >/dev/null 2>&1") != 0)
    return std::nullopt;
  TempDir dir;
  dir.Write("doc.tex", tex);
  RunResult r = RunIn(dir, {"-o", "doc.rtf", "doc.tex"});
  // EXPECT and not ASSERT, because the function returns a value. After a failure the steps below
  // still run, and the page count asserted by the callers stops the test.
  EXPECT_EQ(r.status, 0) << r.messages;
  // Each std::system call starts a shell of its own, so the directory change has to be part of
  // every command that needs it.
  const std::string cd = "cd '" + dir.path() + "' && ";
  // A profile inside the temporary directory keeps the run apart from the user's settings and from
  // a LibreOffice already open, which could otherwise take over the request.
  EXPECT_EQ(std::system((cd + office + " --headless --norestore -env:UserInstallation=file://" +
                         dir.path() + "/profile --convert-to pdf doc.rtf >/dev/null 2>&1")
                            .c_str()),
            0);
  EXPECT_EQ(std::system((cd + "pdftotext doc.pdf doc.txt").c_str()), 0);
  // If pdftotext wrote nothing, the stream fails to open, the text stays empty and no page is
  // returned.
  std::ifstream in(dir.File("doc.txt"));
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> pages;
  std::string page;
  for (char ch : text.str()) {
    // pdftotext ends each page with a form feed, so "One\fTwo\f" gives two pages. A blank page
    // still adds an empty string, which is how an unwanted one shows in the count; text after the
    // last feed is dropped.
    if (ch == '\f') {
      pages.push_back(page);
      page.clear();
    } else {
      page += ch;
    }
  }
  return pages;
}

// Two \newpage commands make three pages. The digit looked for occurs neither in the mark nor in
// the words One, Two and Three, so it must come from the page number in the head.
TEST(PageStyleReader, EveryPageShowsItsHeadAndNumber) {
  std::optional<std::vector<std::string>> pages = ReaderPages(
      "\\documentclass{article}\\pagestyle{myheadings}\\markright{Running Head}"
      "\\begin{document}One\\newpage Two\\newpage Three\\end{document}\n");
  if (!pages) GTEST_SKIP() << "LibreOffice or pdftotext missing";
  // Must stop the test on a wrong count, since an unwanted or lost page would shift the numbers
  // compared below.
  ASSERT_EQ(pages->size(), 3u);
  for (size_t n = 0; n < pages->size(); ++n) {
    EXPECT_NE((*pages)[n].find("Running Head"), std::string::npos) << (*pages)[n];
    EXPECT_NE((*pages)[n].find(std::to_string(n + 1)), std::string::npos) << (*pages)[n];
  }
}

// Each chapter's pages are headed with its own title; its first page is
// plain, and a chapter opening the body leaves no blank page before it.
TEST(PageStyleReader, ChapterPagesShowTheirOwnChaptersTitle) {
  std::optional<std::vector<std::string>> pages = ReaderPages(
      "\\documentclass{report}\\pagestyle{headings}\\begin{document}"
      "\\chapter{Alpha}Ant\\newpage Bee\\chapter[Beta]{Beta Long}Cat\\newpage Dog"
      "\\end{document}\n");
  if (!pages) GTEST_SKIP() << "LibreOffice or pdftotext missing";
  // Also guards the lookups below: kPages has four rows, and the last check reads page index 3
  // directly.
  ASSERT_EQ(pages->size(), 4u);
  // Heads are expected in capitals because the headings style sets them with \caps. That also
  // tells them from the chapter headings in the text, which keep their case: the first page shows
  // "Alpha" but must not show "ALPHA". BETA comes from the optional short title, not from "Beta
  // Long".
  const struct {
    const char* text;
    const char* head;  // "" on a chapter's first page
  } kPages[] = {{"Ant", ""}, {"Bee", "ALPHA"}, {"Cat", ""}, {"Dog", "BETA"}};
  for (size_t n = 0; n < pages->size(); ++n) {
    const std::string& page = (*pages)[n];
    EXPECT_NE(page.find(kPages[n].text), std::string::npos) << page;
    // Numbers run on across chapters: Cat opens the second chapter on page 3, not on a new page 1.
    EXPECT_NE(page.find(std::to_string(n + 1)), std::string::npos) << page;
    // An empty head makes the first character '\0', which selects the other branch. There the
    // third page matters most: the first chapter's title must not run on into the opening page of
    // the second.
    if (*kPages[n].head)
      EXPECT_NE(page.find(kPages[n].head), std::string::npos) << page;
    else
      EXPECT_EQ(page.find("ALPHA"), std::string::npos) << page;
  }
  // The loop has only shown that the last page contains BETA; a head still naming the first
  // chapter beside it would pass there.
  EXPECT_EQ((*pages)[3].find("ALPHA"), std::string::npos) << (*pages)[3];
}

}  // namespace
