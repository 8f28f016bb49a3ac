// The document properties: title and author as plain text in \info.
#include <gtest/gtest.h>

#include <string>

#include "docinfo.h"
#include "harness.h"

namespace {

TEST(DocumentInfo, PropertyTextIsPlain) {
  struct Case {
    const char* latex;
    const char* text;
  } cases[] = {
      {"A. Smith\\thanks{Funded by {the} fund.} \\and B. Jones", "A. Smith, B. Jones"},
      {"Bees\\\\ and {\\em honey}~today", "Bees and honey today"},
      {"Profit \\& loss, 50\\%", "Profit & loss, 50%"},
      {"\\textbf{}", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PropertyText(c.latex), c.text) << c.latex;
}

// The marks that tie an author to an affiliation or a note are not the
// author's name; a title keeps its superscripts.
TEST(DocumentInfo, AuthorTextLeavesOutMarks) {
  struct Case {
    const char* latex;
    const char* text;
  } cases[] = {
      {"Ann Lee\\inst{1} \\and Bob Roe\\inst{2,3}", "Ann Lee, Bob Roe"},
      {"Ann$^{1}$, Bob$^\\dagger$ and Cy$^2$", "Ann, Bob and Cy"},
      {"Ann\\textsuperscript{a}\\footnotemark[1] \\And Bob\\footnote{Retired.}", "Ann, Bob"},
      {"\\IEEEauthorblockN{Ann Lee}\\IEEEauthorblockA{Dept. of Bees\\\\ Oak U.}", "Ann Lee"},
      {"Ann\\thanks{Funded.}\\\\ \\email{ann@example.org} \\AND Bob", "Ann, Bob"},
  };
  for (const Case& c : cases) EXPECT_EQ(AuthorPropertyText(c.latex), c.text) << c.latex;
  EXPECT_EQ(PropertyText("E = mc$^2$ and 1\\textsuperscript{st} steps"),
            "E = mc$^2$ and 1st steps");
}

TEST(DocumentInfo, DateFromText) {
  struct Case {
    const char* latex;
    int year, month, day;  // 0: no date
  } cases[] = {
      {"2024-03-01", 2024, 3, 1},
      {"2024-11", 2024, 11, 1},
      {"17.05.2022", 2022, 5, 17},
      {"1. 3. 2024", 2024, 3, 1},
      {"05.2022", 0, 0, 0},
      {"1.3.24", 0, 0, 0},
      {"March 1, 2024", 2024, 3, 1},
      {"Mar.~1st, 2024", 2024, 3, 1},
      {"1 March 2024", 2024, 3, 1},
      {"1. M\\\"arz 2024", 2024, 3, 1},
      {"12. M\xc3\xa4rz 2024", 2024, 3, 12},
      {"1\\textsuperscript{er} mars 2024", 2024, 3, 1},
      {"1er f\xc3\xa9vrier 2023", 2023, 2, 1},
      {"le 14 juillet 1789", 1789, 7, 14},
      {"May 2024", 2024, 5, 1},
      {"29 February 2024", 2024, 2, 29},
      {"29 February 2023", 0, 0, 0},
      {"2024-13-01", 0, 0, 0},
      {"Spring 2024", 0, 0, 0},
      {"March 2024 and April 2024", 0, 0, 0},
      {"2024", 0, 0, 0},
      {"3/1/2024", 0, 0, 0},
      {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto date = DateFromText(c.latex);
    if (c.year == 0) {
      EXPECT_FALSE(date) << c.latex;
      continue;
    }
    ASSERT_TRUE(date) << c.latex;
    EXPECT_EQ(date->tm_year + 1900, c.year) << c.latex;
    EXPECT_EQ(date->tm_mon + 1, c.month) << c.latex;
    EXPECT_EQ(date->tm_mday, c.day) << c.latex;
  }
}

TEST(DocumentInfo, HeaderCarriesTitleAuthorAndDate) {
  RunResult r = ConvertBody("x", "\\title{On {B}ees}\\author{Ann\\thanks{n} \\and Bob}\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find("{\\info{\\title On Bees}{\\author Ann, Bob}"
                       "{\\creatim\\yr2024\\mo3\\dy5\\hr0\\min0}}"),
            std::string::npos)
      << r.rtf;
}

TEST(DocumentInfo, HyperrefPropertiesWin) {
  RunResult r = ConvertBody(
      "x", "\\title{T}\\author{A}\\usepackage{hyperref}\n"
           "\\hypersetup{colorlinks, pdftitle={Bees, Wasps}, pdfauthor = Ann Lee,\n"
           "  pdfsubject={Insects}, pdfkeywords={hive, honey}}\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find("{\\info{\\title Bees, Wasps}{\\subject Insects}{\\author Ann Lee}"
                       "{\\keywords hive, honey}{\\creatim"),
            std::string::npos)
      << r.rtf;
  EXPECT_EQ(r.messages.find("hypersetup"), std::string::npos) << r.messages;
}

// The \info group the preamble makes, as the word processor reads it.
TEST(DocumentInfo, InfoGroupFromThePreamble) {
  struct Case {
    const char* preamble;
    const char* info;  // a fragment of the header
  } cases[] = {
      // \date's date is the creation time; \today, a text that is no date
      // and no \date at all give the day of the conversion (2024-03-05 here)
      {"\\date{1 March 2023}", "{\\creatim\\yr2023\\mo3\\dy1\\hr0\\min0}"},
      {"\\date{\\today}", "{\\creatim\\yr2024\\mo3\\dy5\\hr0\\min0}"},
      {"\\date{Draft}", "{\\creatim\\yr2024\\mo3\\dy5\\hr0\\min0}"},
      {"\\date{}", "{\\creatim\\yr2024\\mo3\\dy5\\hr0\\min0}"},
      {"", "{\\creatim\\yr2024\\mo3\\dy5\\hr0\\min0}"},
      // accented letters, logos, dashes and quotes are their characters in
      // a UTF-8 document; one read in a code page keeps its own bytes and
      // shows an accent's letter alone
      {"\\title{Caf\\'e, \\TeX{} and ``quotes''---done}\n"
       "\\author{S\\o ren M\\\"{u}ller \\and Jos\\'{e} \\and \\v{S}koda}\n",
       "{\\title Caf\\'E9, TeX and \\'93quotes\\'94\\'97done}"
       "{\\author S\\'F8ren M\\'FCller, Jos\\'E9, \\'8Akoda}"},
      {"\\usepackage[latin1]{inputenc}\\title{Caf\\'e \xe9t\xe9}\n", "{\\title Cafe \\'E9t\\'E9}"},
      // hyperref expands its values: a user's command without arguments is
      // its text, there and in \title; one with arguments is not expanded,
      // one that never ends stops; an empty pdftitle leaves it to \title
      {"\\newcommand{\\name}{Ann~Lee}\\newcommand{\\doc}{Notes of \\name}\n"
       "\\newcommand{\\loop}{\\loop x}\\newcommand{\\one}[1]{#1}\n"
       "\\usepackage[pdfauthor=\\name, pdftitle={}, pdfsubject=\\one{y},\n"
       "  pdfkeywords=\\loop]{hyperref}\n\\title{\\doc}\n",
       "{\\info{\\title Notes of Ann Lee}{\\subject y}{\\author Ann Lee}{\\keywords xx"},
      // hyperref's package options carry the properties, blanks kept; the
      // other packages in the list, and other packages, do not take them
      {"\\author{A}\\usepackage[colorlinks, pdftitle={Bees, Wasps and Ants},\n"
       "  pdfauthor=Ann Lee, pdfkeywords={hive, honey}]{url,hyperref}\n",
       "{\\info{\\title Bees, Wasps and Ants}{\\author Ann Lee}{\\keywords hive, honey}{\\creatim"},
      {"\\title{T}\\usepackage[pdftitle=X]{geometry}\n", "{\\info{\\title T}"},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertBody("x", c.preamble);
    ASSERT_EQ(r.status, 0) << r.messages;
    EXPECT_NE(r.rtf.find(c.info), std::string::npos) << c.preamble << "\n" << r.rtf;
  }
}

}  // namespace
