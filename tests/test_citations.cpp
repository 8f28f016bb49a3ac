// natbib's and biblatex's citations and bibliographies, run end to end on
// small .aux and .bbl files in the forms bibtex and biber write.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

// The visible body of `body` converted with the given preamble and files.
std::string Body(const std::string& preamble, const std::string& body,
                 const std::map<std::string, std::string>& files) {
  // The files are named after the document, doc, which is how the conversion finds its .aux and
  // .bbl. The empty braces before them mean no command-line options.
  RunResult result = ConvertTex(
      "\\documentclass{article}\n" + preamble + "\\begin{document}\n" + body + "\n\\end{document}\n",
      {}, files);
  // A non-fatal check is needed here, because the ASSERT macros return without a value and cannot
  // be used in a function that returns a string.
  EXPECT_EQ(result.status, 0) << result.messages;
  EXPECT_TRUE(BracesBalanced(result.rtf));
  return VisibleBody(result.rtf);
}

// natbib's \bibcite lines for three works.
const char kNatAux[] =
    "\\relax\n"
    "\\bibcite{knuth84}{{1}{1984}{{Knuth}}{{}}}\n"
    "\\bibcite{knuth86}{{2}{1986}{{Knuth}}{{}}}\n"
    "\\bibcite{lamport94}{{3}{1994}{{Lamport}}{{}}}\n"
    "\\bibcite{smith99a}{{4}{1999{a}}{{Smith and Jones}}{{}}}\n"
    "\\bibcite{smith99b}{{5}{1999{b}}{{Smith and Jones}}{{}}}\n"
    "\\bibcite{vonb}{{6}{2001}{{von Bar et~al.}}{{von Bar, Baz, and Qux}}}\n";

struct CiteCase {
  const char* preamble;
  const char* cite;
  const char* shown;
};

TEST(Natbib, CitationTextsFollowTheStyle) {
  // The rows draw on the four groups of each \bibcite: number, year, short and long author list.
  // Equal authors in a row are named once, so 1999{a} and 1999{b} become "1999a,b". With
  // sort&compress the numbers 3, 1, 2, 5 are put in order and a run of three is joined, giving
  // "1--3, 5". The starred \citet* takes the long list of vonb.
  const CiteCase cases[] = {
      // natbib's defaults: round parentheses, semicolons
      {"\\usepackage{natbib}", "\\citep{knuth84,lamport94}", "(Knuth, 1984; Lamport, 1994)"},
      {"\\usepackage{natbib}", "\\citet[p.~3]{knuth84}", "Knuth (1984, p. 3)"},
      {"\\usepackage{natbib}", "\\cite{knuth84}", "Knuth (1984)"},
      {"\\usepackage{natbib}", "\\citep{knuth84,knuth86,smith99a,smith99b}",
       "(Knuth, 1984, 1986; Smith and Jones, 1999a,b)"},
      {"\\usepackage{natbib}", "\\Citet{vonb}", "Von Bar et al. (2001)"},
      {"\\usepackage{natbib}", "\\citet*{vonb}", "von Bar, Baz, and Qux (2001)"},
      {"\\usepackage{natbib}", "\\citeauthor{knuth84,lamport94}", "Knuth; Lamport"},
      {"\\usepackage{natbib}", "\\citep{knuth84,nokey}", "(Knuth, 1984; ?)"},
      {"\\usepackage{natbib}", "\\citetext{see \\citealp{knuth84}}", "(see Knuth, 1984)"},
      {"\\usepackage[square,comma]{natbib}", "\\citep{knuth84,lamport94}",
       "[Knuth, 1984, Lamport, 1994]"},
      {"\\usepackage{natbib}\\setcitestyle{square,aysep={},notesep={; }}",
       "\\citep[7]{knuth84}", "[Knuth 1984; 7]"},
      {"\\usepackage{natbib}\\bibpunct{<}{>}{/}{a}{}{,}", "\\citep{knuth84,lamport94}",
       "<Knuth 1984/ Lamport 1994>"},
      // numbers
      {"\\usepackage[numbers]{natbib}", "\\citep{lamport94,knuth84}", "[3, 1]"},
      {"\\usepackage[numbers]{natbib}", "\\cite[see][ch.~2]{knuth84}", "[see 1, ch. 2]"},
      {"\\usepackage[numbers,sort&compress]{natbib}",
       "\\citep{lamport94,knuth84,knuth86,smith99b}", "[1--3, 5]"},
      {"\\usepackage[numbers,sort]{natbib}", "\\citep{lamport94,knuth84}", "[1, 3]"},
      {"\\usepackage[numbers]{natbib}", "\\citet{knuth84,lamport94}", "Knuth [1], Lamport [3]"},
      {"\\usepackage[super]{natbib}", "\\citep{knuth84,lamport94}", "1;3"},
      {"\\usepackage[numbers]{natbib}", "\\citeyearpar{smith99b}", "[1999b]"},
  };
  for (const CiteCase& c : cases) {
    SCOPED_TRACE(std::string(c.preamble) + " " + c.cite);
    // The angle brackets mark where the citation begins and ends, so that other visible text of
    // the body does not enter the comparison.
    std::string shown = Body(std::string(c.preamble) + "\n", std::string("<") + c.cite + ">",
                             {{"doc.aux", kNatAux}});
    size_t from = shown.find('<');
    // The last '>' is taken, not the first, so that for the \bibpunct row "<<Knuth 1984/ Lamport
    // 1994>>" only the outer pair is removed.
    size_t to = shown.rfind('>');
    ASSERT_NE(to, std::string::npos) << shown;
    // the \citetext and \bibpunct cases hold angle brackets of their own
    EXPECT_EQ(shown.substr(from + 1, to - from - 1), c.shown);
  }
}

TEST(Natbib, EachCitationIsAFieldToItsEntry) {
  RunResult result = ConvertBody("\\citep{knuth84,knuth86}", "\\usepackage{natbib}\n");
  (void)result;  // no .aux: the missing entries still point at their bookmarks
  // Each key has a field of its own, with its bookmark's name in the instruction and the shown
  // text in the result. The raw RTF is searched because the visible text would hold only the
  // question marks.
  EXPECT_NE(result.rtf.find("{\\field{\\*\\fldinst{\\lang1024 REF BIB_knuth84}}{\\fldrslt{?}}}"),
            std::string::npos)
      << result.rtf;
  EXPECT_NE(result.rtf.find("REF BIB_knuth86"), std::string::npos);
}

TEST(Natbib, BibliographyStyleSetsThePunctuationUnlessTheDocumentChose) {
  // The \bibstyle line in the .aux carries the style's name into the conversion. plainnat turns
  // the round parentheses and semicolon of the defaults into square brackets and a comma; in the
  // next check the package option [round] takes precedence over it.
  const std::string aux = std::string(kNatAux) + "\\bibstyle{plainnat}\n";
  EXPECT_EQ(Body("\\usepackage{natbib}\n", "\\citep{knuth84,lamport94}", {{"doc.aux", aux}}),
            "[Knuth, 1984, Lamport, 1994]");
  EXPECT_EQ(Body("\\usepackage[round]{natbib}\n", "\\citep{knuth84}", {{"doc.aux", aux}}),
            "(Knuth, 1984)");
  // a style natbib does not know leaves the defaults
  EXPECT_EQ(Body("\\usepackage{natbib}\n", "\\citep{knuth84}",
                 {{"doc.aux", std::string(kNatAux) + "\\bibstyle{econ}\n"}}),
            "(Knuth, 1984)");
}

// The head of natbib's .bbl: definitions that must run and never print.
const char kNatBbl[] =
    "\\begin{thebibliography}{2}\n"
    "\\providecommand{\\natexlab}[1]{#1}\n"
    "\\providecommand{\\url}[1]{\\texttt{#1}}\n"
    "\\expandafter\\ifx\\csname urlstyle\\endcsname\\relax\n"
    "  \\providecommand{\\doi}[1]{doi: #1}\\else\n"
    "  \\providecommand{\\doi}{doi: \\begingroup \\urlstyle{rm}\\Url}\\fi\n"
    "\n"
    "\\bibitem[Smith and Jones(1999{\\natexlab{a}})]{smith99a}\n"
    "John Smith and Mary Jones.\n"
    "\\newblock Fast, 1999{\\natexlab{a}}.\n"
    "\\newblock \\doi{10.1/xy}. \\url{https://a.org/%7e_1}\n"
    "\n"
    "\\end{thebibliography}\n";

TEST(Natbib, BblHeadRunsItsDefinitionsAndPrintsNothing) {
  // The two files work together: the .bbl gives the entries and their text, and the .aux gives the
  // number and year for each key.
  std::string shown = Body("\\usepackage{natbib}\n", "\\bibliography{refs}",
                           {{"doc.aux", kNatAux}, {"doc.bbl", kNatBbl}});
  EXPECT_EQ(shown.find("providecommand"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("urlstyle"), std::string::npos) << shown;
  // This is the start of the optional argument of \bibitem, which holds the author-year label and
  // must not reach the text.
  EXPECT_EQ(shown.find("Smith and Jones("), std::string::npos) << shown;
  // author-year entries show no label; \url keeps its own writer
  EXPECT_NE(shown.find("References\nJohn Smith and Mary Jones. Fast, 1999a. doi: 10.1/xy. "
                       "https://a.org/%7e_1"),
            std::string::npos)
      << shown;

  shown = Body("\\usepackage[numbers]{natbib}\n", "\\bibliography{refs}",
               {{"doc.aux", kNatAux}, {"doc.bbl", kNatBbl}});
  // the number as label; \natexlab shows nothing in numeric mode
  EXPECT_NE(shown.find("[4]\tJohn Smith and Mary Jones. Fast, 1999."), std::string::npos) << shown;
}

TEST(Natbib, HarvarditemIsAnEntry) {
  const char bbl[] =
      "\\begin{thebibliography}{xxx}\n"
      "\\harvarditem[Knuth]{Knuth}{1984}{knuth84}\nKnuth, Donald (1984) The book.\n"
      "\\end{thebibliography}\n";
  std::string shown = Body("\\usepackage{natbib}\n", "\\bibliography{refs}",
                           {{"doc.aux", kNatAux}, {"doc.bbl", bbl}});
  // The entry's text follows the heading directly, which shows that none of the four arguments of
  // \harvarditem is printed.
  EXPECT_NE(shown.find("References\nKnuth, Donald (1984) The book."), std::string::npos) << shown;
}

TEST(ProvideCommand, DefinesOnlyWhatDoesNotExist) {
  // \x is already defined and stays "one", \y is new and becomes "three", and the built-in \textbf
  // keeps its meaning, so its argument appears instead of "no".
  EXPECT_EQ(Body("\\newcommand{\\x}{one}\n\\providecommand{\\x}{two}\\providecommand{\\y}{three}\n",
                 "\\x\\y\\providecommand{\\textbf}[1]{no}\\textbf{bold}", {}),
            "onethreebold");
}

// biber's records for the same kinds of entry.
const char kBiberBbl[] =
    "\\refsection{0}\n"
    "  \\datalist[entry]{nty/global//global/global}\n"
    "    \\entry{knuth84}{book}{}\n"
    "      \\name{author}{1}{}{%\n"
    "        {{hash=1}{%\n"
    "           family={Knuth},\n"
    "           familyi={K\\bibinitperiod},\n"
    "           given={Donald\\bibnamedelima E.},\n"
    "           giveni={D\\bibinitperiod},\n"
    "           givenun=0}}%\n"
    "      }\n"
    "      \\list{location}{1}{%\n        {Reading, MA}%\n      }\n"
    "      \\list{publisher}{1}{%\n        {Addison-Wesley}%\n      }\n"
    "      \\strng{namehash}{1}\n"
    "      \\field{labelalpha}{Knu84}\n"
    "      \\field{title}{The {\\TeX}book}\n"
    "      \\field{year}{1984}\n"
    "    \\endentry\n"
    "    \\entry{bar01}{article}{}\n"
    "      \\name{author}{2}{}{%\n"
    "        {{hash=2}{%\n"
    "           family={Bar},\n"
    "           given={Anna},\n"
    "           prefix={van},\n"
    "           prefixi={v\\bibinitperiod}}}%\n"
    "        {{hash=3}{%\n"
    "           family={Baz},\n"
    "           given={Bo}}}%\n"
    "      }\n"
    "      \\field{extradate}{1}\n"
    "      \\field{labelalpha}{vBB01}\n"
    "      \\field{journaltitle}{Journal}\n"
    "      \\field{title}{On Things}\n"
    "      \\field{volume}{3}\n"
    "      \\field{year}{2001}\n"
    "      \\field{pages}{1\\bibrangedash 9}\n"
    "      \\range{pages}{9}\n"
    "      \\verb{doi}\n      \\verb 10.1/a_b%c\n      \\endverb\n"
    "    \\endentry\n"
    "    \\entry{proc}{proceedings}{}\n"
    "      \\name{editor}{1}{}{%\n"
    "        {{hash=4}{family={Ed}, given={Eve}}}%\n"
    "      }\n"
    "      \\field{title}{Proceedings}\n"
    "      \\field{year}{2005}\n"
    "    \\endentry\n"
    "    \\entry{talk}{inproceedings}{}\n"
    "      \\field{title}{A Talk}\n"
    "      \\field{month}{05}\n"
    "      \\field{year}{2017}\n"
    "    \\endentry\n"
    "  \\enddatalist\n"
    "\\endrefsection\n";

TEST(Biblatex, CitationTextsFollowTheStyle) {
  // Numbers follow the order of the entries in the .bbl, knuth84 1 and bar01 2, and the citation
  // keeps the order of its keys, hence "[2, 1]". An extradate of 1 puts the letter a after the
  // year. The entry proc has no author, so its editor is named, and an unknown key is shown as it
  // stands where natbib gives a question mark. Without a style option the citations are numeric.
  const CiteCase cases[] = {
      {"style=numeric", "\\cite{bar01,knuth84}", "[2, 1]"},
      {"", "\\cite[see][3]{knuth84}", "[see 1, 3]"},
      {"style=numeric-comp", "\\textcite{bar01}", "van Bar and Baz [2]"},
      {"style=numeric", "\\supercite{knuth84}", "1"},
      {"style=alphabetic", "\\parencite{knuth84,bar01}", "[Knu84; vBB01]"},
      {"style=authoryear", "\\cite{knuth84}", "Knuth 1984"},
      {"style=authoryear-icomp", "\\parencite[9]{bar01}", "(van Bar and Baz 2001a, 9)"},
      {"style=authortitle", "\\Textcite{bar01}", "Van Bar and Baz (2001a)"},
      {"style=authoryear", "\\autocite{proc}", "(Ed 2005)"},
      {"style=authoryear", "\\citeauthor{knuth84} \\citeyear{bar01}", "Knuth 2001a"},
      {"style=authoryear", "\\citet{knuth84}", "Knuth (1984)"},
      {"style=authoryear", "\\cite{nokey}", "nokey"},
  };
  for (const CiteCase& c : cases) {
    SCOPED_TRACE(std::string(c.preamble) + " " + c.cite);
    // No marks are needed around the citation here: it is the whole body, so the visible text is
    // compared as it is.
    EXPECT_EQ(Body("\\usepackage[" + std::string(c.preamble) + "]{biblatex}\n" +
                       "\\addbibresource{refs.bib}\n",
                   c.cite, {{"doc.bbl", kBiberBbl}}),
              c.shown);
  }
}

TEST(Biblatex, PrintBibliographyWritesEveryEntry) {
  // The title option replaces the heading "References". In the numeric style each name is written
  // with the given name first, and \bibnamedelima becomes the blank in "Donald E.".
  std::string shown = Body("\\usepackage[style=numeric]{biblatex}\n\\addbibresource{refs.bib}\n",
                           "\\printbibliography[title={Works}]", {{"doc.bbl", kBiberBbl}});
  EXPECT_NE(shown.find("Works\n[1]\tDonald E. Knuth. The TEXbook. Reading, MA: Addison-Wesley, 1984."),
            std::string::npos)
      << shown;
  // biber's markup is resolved; the DOI is written as it stands
  EXPECT_NE(shown.find("[2]\tAnna van Bar and Bo Baz. ``On Things''. In: Journal 3 (2001), pp. "
                       "1--9. doi: 10.1/a_b%c."),
            std::string::npos)
      << shown;
  // An editor who stands in the author's place is marked with "ed." after the name.
  EXPECT_NE(shown.find("[3]\tEve Ed, ed. Proceedings. 2005."), std::string::npos) << shown;
  // a part of a book without the book's title; the month stands with the year
  EXPECT_NE(shown.find("[4]\t``A Talk''. In: May 2017."), std::string::npos) << shown;

  // In the author-year style the first name of an entry is turned round, family name first, and
  // the later ones are not: "van Bar, Anna and Bo Baz". The year moves up behind the names, and
  // entries have no number.
  shown = Body("\\usepackage[style=authoryear]{biblatex}\n", "\\printbibliography",
               {{"doc.bbl", kBiberBbl}});
  EXPECT_NE(shown.find("References\nKnuth, Donald E. (1984). The TEXbook. Reading, MA: "
                       "Addison-Wesley."),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("van Bar, Anna and Bo Baz (2001a)."), std::string::npos) << shown;
}

TEST(Biblatex, DoiAndUrlAreLinks) {
  // The link is checked in the raw RTF, since the target is in the field instruction and only the
  // bare DOI is in the result. The '%' and '_' from biber's \verb record must pass into both
  // unchanged.
  RunResult result = ConvertTex(
      "\\documentclass{article}\\usepackage{biblatex}\\begin{document}\\printbibliography\n"
      "\\end{document}\n",
      {}, {{"doc.bbl", kBiberBbl}});
  EXPECT_NE(result.rtf.find("{\\field{\\*\\fldinst{HYPERLINK \"https://doi.org/10.1/a_b%c\"}}"
                            "{\\fldrslt{10.1/a_b%c}}}"),
            std::string::npos)
      << result.rtf;
}

TEST(Biblatex, DatabaseNamesAndTheBblAreNotText) {
  // \bibliography under biblatex names a database; the .bbl is not LaTeX
  std::string shown = Body("\\usepackage{biblatex}\n\\bibliography{refs}\n",
                           "A\\bibliography{refs}B", {{"doc.bbl", kBiberBbl}});
  // Between A and B nothing may appear, neither the name "refs" nor the records of the .bbl. Under
  // natbib the same command prints the list of entries.
  EXPECT_EQ(shown, "AB");
}

TEST(Biblatex, FootciteIsAFootnote) {
  // No .bbl is given, so the key is unknown; the footnote group must be written all the same. Only
  // its presence is checked, not its text.
  RunResult result = ConvertBody("See\\footcite[4]{knuth84}", "\\usepackage[style=authoryear]{biblatex}\n");
  EXPECT_NE(result.rtf.find("{\\*\\footnote"), std::string::npos);
}

}  // namespace
