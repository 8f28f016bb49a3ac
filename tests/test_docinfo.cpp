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

}  // namespace
