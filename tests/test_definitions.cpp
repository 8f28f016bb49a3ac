// User-defined commands and environments: how they are stored, found and
// expanded, and what happens to the TeX constructs that are dropped.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "definitions.h"
#include "driver.h"
#include "harness.h"
#include "parser.h"
#include "util.h"

namespace {

class Definitions : public BodyTest {
 protected:
};

// A name is looked up by its index, after a filter that rules most names
// out at once, or at the most detailed trace level by a walk of the table:
// both find the same entry for the names defined and for names next to them.
TEST_F(Definitions, TheQuickLookupAgreesWithTheWalk) {
  const std::vector<std::string> defined = {"product", "pair", "a", "ab", "Ab", "x@y", "pairs"};
  for (const std::string& name : defined) newDefinition(name, "text", 0);
  std::vector<std::string> probes = {"", "b", "ba", "prodect", "paar", "pai", "tcudorp"};
  for (const std::string& name : defined) {
    probes.push_back(name);
    probes.push_back(name + "s");
    probes.push_back(name.substr(1));
  }
  const int level = Flags().verbosity_level;
  for (const std::string& name : probes) {
    const int quick = existsDefinition(name);
    Flags().verbosity_level = 6;
    EXPECT_EQ(quick, existsDefinition(name)) << name;
    Flags().verbosity_level = level;
  }
}

TEST_F(Definitions, ExpansionSubstitutesArguments) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\\newcommand{\\hello}[1]{Hello #1}\\hello{World}", "Hello World"},
      {"\\newcommand{\\swap}[2]{#2-#1}\\swap{a}{b}", "b-a"},
      {"\\newcommand\\sw[2]{#2#1}\\sw ab", "ba"},
      // arguments are substituted as written and converted afterwards
      {"\\newcommand{\\q}[1]{<#1>}\\q{a--b}", "<a\\endash b>"},
      {"\\newcommand{\\nine}[9]{#9#8#7#6#5#4#3#2#1}\\nine123456789", "987654321"},
      // a placeholder beyond the count, ##, #0 and a final # insert nothing
      {"\\newcommand{\\two}[2]{#3#1##x#0#2#}\\two{a}{b}", "axb"},
      {"\\newcommand{\\e}[1]{[#1]}\\e{}", "[]"},
      // with no arguments the text is converted as written
      {"\\newcommand{\\zero}{a#1b}\\zero", "a#1b"},
      {"\\def\\pair#1#2{(#1/#2)}\\pair{x}{y}", "(x/y)"},
      {"\\def\\hi{hi}\\hi", "hi"},
      // the digits of the parameter text count, not their values
      {"\\def\\d#3#3{#1+#2}\\d{p}{q}", "p+q"},
      {"\\newcommand{\\cs}[1]{\\csname #1\\endcsname}\\newcommand{\\foo}{FOO}\\cs{foo}", "FOO"},
      // an argument after a command name stays apart from it: \ldots then x
      {"\\newcommand{\\dx}[1]{\\ldots#1}\\dx{x}", "\\'85x"},
      {"\\newcommand{\\nl}[1]{\\\\#1}\\nl{x}", "\\par\n\\qj\\li0 \\fi0 x"},
      // \providecommand defines only a name that has no meaning yet
      {"\\providecommand{\\pc}[1]{<#1>}\\pc{a}", "<a>"},
      {"\\newcommand{\\pc}{A}\\providecommand{\\pc}{B}\\pc", "A"},
      {"\\providecommand{\\ldots}{B}\\ldots", "\\'85"},
  };
  for (const auto& c : cases) {
    ActiveConverter().definitions.Renew();
    EXPECT_EQ(Run(c.in), c.out) << c.in;
  }
}

// [n][default]: the first argument is optional, in brackets, and takes the
// default when it is missing.
TEST_F(Definitions, OptionalFirstArgumentTakesItsDefault) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\\newcommand{\\nrm}[2][2]{|#2|-#1}\\nrm{x} \\nrm[p]{y}", "|x|-2 |y|-p"},
      {"\\newcommand{\\one}[1][d]{<#1>}\\one\\one[e]", "<d><e>"},
      {"\\newcommand{\\x}[1][d]{<#1>}\\renewcommand{\\x}[2]{#1#2}\\x{a}{b}", "ab"},
  };
  for (const auto& c : cases) {
    ActiveConverter().definitions.Renew();
    EXPECT_EQ(Run(c.in), c.out) << c.in;
  }
  Run("\\newenvironment{note}[2][Note]{(#1/#2)}{.}");
  const int index = existsEnvironment("note");
  ASSERT_GE(index, 0);
  PushString("{text}[Hint]{more}");
  expandEnvironment(index, 1);
  expandEnvironment(index, 1);
  EXPECT_EQ(Output(), "(Note/text)(Hint/more)");
  PopSource();
}

TEST_F(Definitions, RedefinitionRules) {
  EXPECT_EQ(Run("\\newcommand{\\x}{one}\\newcommand{\\x}{two}\\x"), "one");
  EXPECT_EQ(Run("\\renewcommand{\\x}[1]{three#1}\\x{!}"), "three! ");
  EXPECT_EQ(Messages().find("No existing definition"), std::string::npos);

  EXPECT_EQ(Run("\\renewcommand{\\fresh}{new}\\fresh"), "new");
  EXPECT_NE(Messages().find("No existing definition for \\fresh"), std::string::npos);
}

TEST_F(Definitions, UserCommandTakesPrecedenceOverBuiltIn) {
  EXPECT_EQ(Run("\\renewcommand{\\label}[1]{L=#1}\\label{x}"), "L=x");
}

TEST_F(Definitions, TableHoldsHundredsOfDefinitions) {
  std::string text;
  for (int i = 0; i < 600; ++i) {
    std::string name;
    for (int n = i; n >= 0; n = n / 26 - 1)
      name.insert(name.begin(), static_cast<char>('a' + n % 26));
    text += "\\newcommand{\\m" + name + "}{" + std::to_string(i) + "}";
  }
  text += "\\mwb\\ma";  // entry 600 - 1 ("wb") and entry 0
  EXPECT_EQ(Run(text), "5990");
  EXPECT_EQ(Messages().find("Too many"), std::string::npos);
}

TEST_F(Definitions, LongExpansionIsNotCut) {
  const std::string body(3000, 'z');
  EXPECT_EQ(Run("\\newcommand{\\long}[1]{#1#1}\\long{" + body + "}"), body + body);
}

TEST_F(Definitions, TablesAreBoundedByMemoryOnly) {
  for (int i = 0; i < 10000; ++i) newDefinition("d" + std::to_string(i), "", 0);
  newDefinition("extra", "x", 0);
  EXPECT_GE(existsDefinition("extra"), 0);

  for (int i = 0; i < 10000; ++i) newEnvironment("e" + std::to_string(i), "", "", 0);
  newEnvironment("extra", "", "", 0);
  EXPECT_GE(existsEnvironment("extra"), 0);
  EXPECT_EQ(Messages().find("Too many"), std::string::npos);
}

TEST_F(Definitions, EnvironmentsStoreAndExpand) {
  Run("\\newenvironment{box}[1]{[#1|}{|#1]}");
  int index = existsEnvironment("box");
  ASSERT_GE(index, 0);
  PushString("{arg}rest");
  expandEnvironment(index, 1);
  EXPECT_EQ(Output(), "[arg|");
  expandEnvironment(index, 2);  // the end text takes no arguments
  EXPECT_EQ(Output(), "|#1]");
  PopSource();

  Run("\\renewenvironment{box}{<}{>}");
  index = existsEnvironment("box");
  expandEnvironment(index, 1);
  expandEnvironment(index, 2);
  EXPECT_EQ(Output(), "<>");
  Run("\\renewenvironment{other}{o}{O}");
  EXPECT_GE(existsEnvironment("other"), 0);
  EXPECT_NE(Messages().find("No existing \\newevironment{other}"), std::string::npos);
}

TEST_F(Definitions, DroppedConstructs) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\\newcount\\mycount{a{b}c}after", "after"},
      {"\\output no braces {dropped}kept", "kept"},
      {"\\let\\a\\b after", "after"},
      {"\\let\\a=\\b after", "after"},
      {"\\let\\a = x after", " after"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.in), c.out) << c.in;
}

TEST_F(Definitions, BadDefinitions) {
  EXPECT_EQ(Run("\\def x{y}"), "{y}");
  EXPECT_NE(Messages().find("Definition does not start with '\\' skipping"), std::string::npos);

  EXPECT_TRUE(EndsInFatal([&] { Run("\\newcommand{\\bad}[x]{y}"); }));
  EXPECT_NE(Messages().find("non-numeric number of parameters in newcommand"), std::string::npos);
}

TEST(DefinitionRun, UserEnvironmentWithArgumentInsideItsGroup) {
  // Text before the environment keeps the paragraph start out of its group.
  RunResult r = ConvertBody("x\\begin{note}{Tip}body\\end{note} after",
                            "\\newenvironment{note}[1]{<#1|}{|end>}\n");
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find("x{<Tip|body|end>}"), std::string::npos) << r.rtf;
  EXPECT_EQ(r.messages.find("note"), std::string::npos) << r.messages;
}

// A command or environment that uses itself must end the run with a fatal
// error and a closed document, quickly.
TEST(DefinitionRunaway, EndsWithFatalErrorAndClosedRtf) {
  const char* bodies[] = {
      "\\def\\a{x\\a}\\a",
      "\\newcommand{\\b}{{\\b}}\\b",
      "\\newenvironment{loop}{\\begin{loop}}{}\\begin{loop}x\\end{loop}",
  };
  for (const char* body : bodies) {
    auto start = std::chrono::steady_clock::now();
    RunResult r = ConvertBody(std::string("Text ") + body);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0) << body;
    EXPECT_EQ(r.status, 1) << body;
    EXPECT_NE(r.messages.find("Error!"), std::string::npos) << body << r.messages;
    EXPECT_TRUE(BracesBalanced(r.rtf)) << body << r.rtf;
  }
}

}  // namespace
