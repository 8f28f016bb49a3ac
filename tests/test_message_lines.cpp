// The line of a message is the line of the file the text comes from.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

TEST(MessageLines, CountCommentsIncludedFilesAndReadAhead) {
  const std::string doc =
      "\\documentclass{article}\n"       // 1
      "% a comment line\n"               // 2
      "%\n"                              // 3
      "\\newcommand{\\x}{y} % trailing\n"  // 4
      "\\preamblefoo\n"                  // 5
      "\\begin{document}\n"              // 6
      "% comment\n"                      // 7
      "\\bodyfoo\n"                      // 8
      "\\begin{figure}\n"                // 9
      "% in a float\n"                   // 10
      "\\figurefoo\n"                    // 11
      "\\end{figure}\n"                  // 12
      "\\section{S}\n"                   // 13
      "\\input{part}\n"                  // 14
      "\\afterfoo text\n"                // 15
      "\\end{document}\n";
  RunResult r = ConvertTex(doc, {}, {{"part.tex", "one\n\n% two\n\\partfoo\n"}});
  ASSERT_EQ(r.status, 0) << r.messages;
  // A line of another file than the document's own is named with its file.
  struct Case {
    const char* command;
    const char* place;
  } cases[] = {
      {"preamblefoo", "line=5"},        {"bodyfoo", "line=8"},    {"figurefoo", "line=11"},
      {"partfoo", "part.tex line=4"}, {"afterfoo", "line=15"},
  };
  for (const Case& c : cases) {
    std::string expected = std::string("Warning ") + c.place + " Command \\" + c.command +
                           " not found - ignored";
    EXPECT_NE(r.messages.find(expected), std::string::npos) << expected << "\n" << r.messages;
  }
}

TEST(MessageLines, CommandAtALineEndIsOnThatLine) {
  RunResult r = ConvertBody("word \\foo\nnext \\qux   \n\n\\baz");
  for (const char* expected : {"Warning line=3 Command \\foo", "Warning line=4 Command \\qux",
                               "Warning line=6 Command \\baz"})
    EXPECT_NE(r.messages.find(expected), std::string::npos) << expected << "\n" << r.messages;
}

TEST(MessageLines, EarlyBodyAndFileWithoutClass) {
  RunResult r = ConvertTex("\\documentclass{article}\n%\n\\begin{center}\n\\foo\n\\end{center}\n"
                           "\\begin{document}\n\\qux\n\\end{document}\n");
  EXPECT_NE(r.messages.find("Warning line=4 Command \\foo"), std::string::npos) << r.messages;
  EXPECT_NE(r.messages.find("Warning line=7 Command \\qux"), std::string::npos) << r.messages;
  r = ConvertTex("%\n\n\\foo\n");
  EXPECT_NE(r.messages.find("Warning line=3 Command \\foo"), std::string::npos) << r.messages;
}

}  // namespace
