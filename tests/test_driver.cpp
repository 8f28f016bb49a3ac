// The command line, file names, exit statuses and the frame of the output.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

TEST(Driver, ConvertsNamedFileWithoutExtension) {
  TempDir dir;
  dir.Write("doc.tex", "\\documentclass{article}\n\\begin{document}\nHi\n\\end{document}\n");
  RunResult r = RunIn(dir, {"doc"});
  EXPECT_EQ(r.status, 0) << r.messages;
  ASSERT_TRUE(dir.Exists("doc.rtf"));
  std::string rtf = dir.Read("doc.rtf");
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  EXPECT_TRUE(BracesBalanced(rtf)) << rtf;
}

}  // namespace
