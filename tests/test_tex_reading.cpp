// Input read the way TeX reads it: command names with '@', conditionals,
// the parameters of primitives, the forms of \newcommand and \let, short
// verbatim.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(AtLetter, NamesWithAtAreCommandsAfterMakeatletter) {
  RunResult r = ConvertBody("A\\show{x}B \\makeatletter\\@gobble{lost}\\makeatother C\\@ D",
                            "\\makeatletter\n\\def\\my@cmd#1{[#1]}\n"
                            "\\newcommand{\\show}[1]{\\@bsphack\\my@cmd{#1}\\@esphack}\n"
                            "\\makeatother\n");
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(Has(r.rtf, "A[x]B")) << r.rtf;
  // outside \makeatletter "\@" is a command of its own and the letters are text
  EXPECT_TRUE(Has(r.rtf, "C D")) << r.rtf;
  for (const char* leak : {"bsphack", "esphack", "gobble", "cmd", "lost"})
    EXPECT_FALSE(Has(r.rtf, leak)) << leak << r.rtf;
}

}  // namespace
