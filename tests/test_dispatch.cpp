// Command dispatch: one-character commands, reading a command name, the
// order of lookups, and the messages for unknown and ignored commands.
#include <sstream>
#include <string>
#include <vector>

#include "body.h"
#include "cfg.h"
#include "cfg_fixture.h"
#include "commands.h"
#include "convert.h"
#include "definitions.h"
#include "paragraphs.h"
#include "parser.h"
#include "util.h"

namespace {

class DispatchTest : public CfgDirTest {
 protected:
  void SetUp() override {
    CfgDirTest::SetUp();
    UseFiles({{"fonts.cfg", "Roman,Times New Roman.\nTypewriter,Courier New.\n"},
              {"direct.cfg", "\\zzfoo,FOO.\n\\zzfoo*,FOOSTAR.\n\\ldots,DIRECT.\n"}});
    ReadCfg();
    PushEnvironment(PREAMBLE);
    PushEnvironment(DOCUMENT);
    SetTexMode(MODE_HORIZONTAL);
    Output();
  }
  // Dispatches the command whose backslash has just been read.
  std::string Translate(const std::string& after_backslash, std::string* rest = nullptr) {
    PushString("\\" + after_backslash);
    getTexChar();  // the backslash, read as the conversion loop reads it
    TranslateCommand();
    std::string left = Rest();
    PopSource();
    if (rest) *rest = left;
    return Output();
  }
};

// Every name of the body's, the preamble's and the environments' tables is
// found, and a name one letter longer or shorter only when a table has that
// name too: the index of all the tables answers as a walk of each would.
TEST_F(DispatchTest, TheIndexFindsExactlyTheNamesOfTheTables) {
  auto in = [](const CommandArray* table, const std::string& name) {
    for (const CommandArray* entry = table; entry->cpCommand[0]; ++entry)
      if (name == entry->cpCommand) return true;
    return false;
  };
  auto names_near = [](const CommandArray* table) {
    std::vector<std::string> names;
    for (const CommandArray* entry = table; entry->cpCommand[0]; ++entry) {
      const std::string name = entry->cpCommand;
      names.push_back(name);
      names.push_back(name + "q");
      names.push_back(name.substr(0, name.size() - 1));
    }
    return names;
  };
  for (const CommandArray* table : {commands, PreambleCommands}) {
    for (const std::string& name : names_near(table)) {
      if (existsDefinition(name) >= 0) continue;
      EXPECT_EQ(IsKnownCommand(name), in(commands, name) || in(PreambleCommands, name) ||
                                          SearchRtfCmd("\\" + name, CFG_DIRECT) != nullptr)
          << name;
    }
  }
  for (const std::string& name : names_near(params)) {
    if (existsEnvironment(name) >= 0) continue;
    EXPECT_EQ(IsKnownEnvironment(name), in(params, name)) << name;
  }
}

TEST_F(DispatchTest, OneCharacterCommands) {
  struct Case {
    const char* input;
    const char* rtf;
    const char* rest;
  } cases[] = {
      {"{x", "\\{", "x"},   {"}x", "\\}", "x"},       {"#", "#", ""},   {"$", "$", ""},
      {"&", "&", ""},       {"_", "_", ""},           {"%x", "%", "x"}, {"3", "{\\'df}", ""},
      {"-", "\\-", ""},     {"   x", " ", "x"},       {"/x", "", "x"},  {"1", "", "1"},
      {"\n  joined", "", "joined"},  // a backslash at a line end joins the lines
  };
  for (const auto& c : cases) {
    std::string rest;
    EXPECT_EQ(Translate(c.input, &rest), c.rtf) << c.input;
    EXPECT_EQ(rest, c.rest) << c.input;
  }
}

TEST_F(DispatchTest, OneCharacterCommandStartsAParagraph) {
  CmdEndParagraph(0);
  ASSERT_EQ(GetTexMode(), MODE_VERTICAL);
  Output();
  std::string rtf = Translate("{");
  EXPECT_EQ(GetTexMode(), MODE_HORIZONTAL);
  EXPECT_EQ(rtf.substr(rtf.size() - 2), "\\{");
}

TEST_F(DispatchTest, ReadingACommandName) {
  struct Case {
    const char* input;
    const char* rtf;
    const char* rest;
  } cases[] = {
      {"zzfoo%comment\nbar", "FOO", "bar"},
      {"zzfoo   \n   bar", "FOO", "bar"},  // blanks and one line feed are dropped
      {"zzfoo\n\nbar", "FOO", "\nbar"},     // a second line feed stays: the paragraph ends
      {"zzfoo*{x}", "FOOSTAR", "{x}"},
      {"zzfoo *{x}", "FOO", "*{x}"},
      {"zzfoo1", "FOO", "1"},
  };
  for (const auto& c : cases) {
    std::string rest;
    EXPECT_EQ(Translate(c.input, &rest), c.rtf) << c.input;
    EXPECT_EQ(rest, c.rest) << c.input;
  }
}

// A name that stands whole in the text is taken at once, blanks and all;
// the full trace reads it a character at a time. Both leave the same text
// after it and report the command on the same line.
TEST_F(DispatchTest, ANameIsReadAlikeAtOnceAndCharByChar) {
  struct Read {
    std::string rtf, rest;
    int line;
  };
  auto read = [this](const std::string& input, int level) {
    const int saved = Flags().verbosity_level;
    Flags().verbosity_level = level;
    PushString("\\" + input, 1);
    getTexChar();
    TranslateCommand();
    const int line = CurrentLineNumber();
    std::string rest = Rest();
    PopSource();
    Flags().verbosity_level = saved;
    return Read{Output(), rest, line};
  };
  const std::vector<std::string> inputs = {
      "zzfoo bar", "zzfoo   bar", "zzfoo\nbar", "zzfoo \n  bar", "zzfoo\n\nbar", "zzfoo \n\n bar",
      "zzfoo%c\nbar", "zzfoo  %c\nbar", "zzfoo^^41", "zzfoo ^^41", "zzfoo\tbar", "zzfoo \tbar",
      "zzfoo\r\nbar", "zzfoo\\zzfoo", "zzfoo  \\zzfoo", "zzfoo*{x}", "zzfoo", "zzfoo ", "zzfoo \n",
      "zzfoo1", "zzfoo{x}", "zz@foo", "zzfoo\ntwo\nlines", "zz" + std::string(120, 'a') + " rest"};
  for (const std::string& input : inputs) {
    const Read quick = read(input, 1), traced = read(input, 6), partly = read(input, 5);
    for (const Read& other : {traced, partly}) {
      EXPECT_EQ(quick.rtf, other.rtf) << input;
      EXPECT_EQ(quick.rest, other.rest) << input;
      EXPECT_EQ(quick.line, other.line) << input;
    }
  }
}

TEST_F(DispatchTest, TablesComeBeforeDirectTranslations) {
  EXPECT_EQ(Translate("ldots").find("DIRECT"), std::string::npos);
}

TEST_F(DispatchTest, InnermostTableFirst) {
  PushEnvironment(ENUMERATE);
  PushEnvironment(ITEMIZE);
  EXPECT_NE(Translate("item a").find("\\bullet"), std::string::npos);
  PopEnvironment();
  EXPECT_EQ(Translate("item b").find("\\bullet"), std::string::npos);
}

TEST_F(DispatchTest, UserDefinitionOverridesTheTable) {
  ConvertString("\\newcommand{\\today}{MYDATE}\\today");
  EXPECT_NE(Output().find("MYDATE"), std::string::npos);
}

TEST_F(DispatchTest, UnknownCommandWarnsAndLeavesItsArguments) {
  std::string rest;
  EXPECT_EQ(Translate("zznothing {arg}", &rest), "");
  EXPECT_EQ(rest, "{arg}");
  EXPECT_NE(Messages().find("Command \\zznothing not found - ignored"), std::string::npos);
}

TEST_F(DispatchTest, IgnoredTableCommandSkipsItsArgument) {
  std::string rest;
  EXPECT_EQ(Translate("typeout{a message}rest", &rest), "");
  EXPECT_EQ(rest, "rest");
  EXPECT_NE(Messages().find("Command \\typeout ignored"), std::string::npos);
}

TEST_F(DispatchTest, EnvironmentsAreGroups) {
  // An environment no table knows is text: its body is converted inside the
  // environment's group, and the name is reported once however often it occurs.
  ConvertString("\\begin{zzenv}inside\\end{zzenv}after \\begin{zzenv}again\\end{zzenv}");
  std::string rtf = Output();
  EXPECT_EQ(rtf.substr(0, 1), "{") << rtf;
  EXPECT_NE(rtf.find("inside}after {again}"), std::string::npos) << rtf;
  EXPECT_EQ(rtf.find("Sorry"), std::string::npos) << rtf;
  EXPECT_TRUE(BracesBalanced(rtf)) << rtf;
  const std::string warning = "Environment <zzenv> unknown: its text is converted";
  std::string messages = Messages();
  size_t first = messages.find(warning);
  ASSERT_NE(first, std::string::npos) << messages;
  EXPECT_EQ(messages.find(warning, first + 1), std::string::npos) << messages;

  ConvertString("\\begin{center}x\\end{center}");
  rtf = Output();
  EXPECT_EQ(rtf.front(), '{') << rtf;
  EXPECT_EQ(rtf.back(), '}') << rtf;
}

TEST_F(DispatchTest, EndIsUnknownInThePreamble) {
  PopEnvironment();  // only the preamble table is left
  Translate("end{document}");
  EXPECT_NE(Messages().find("Command \\end not found - ignored"), std::string::npos);
}

TEST(DispatchRun, MathClosersOutsideMathCloseNothing) {
  // A stray \) or \] must not end the document's group or its brace level.
  RunResult r = ConvertBody("before \\) middle \\] after");
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
  EXPECT_NE(r.rtf.find("before  middle  after \\par"), std::string::npos) << r.rtf;
  EXPECT_NE(r.messages.find("\\) outside mathematics ignored"), std::string::npos) << r.messages;
  EXPECT_NE(r.messages.find("\\] outside mathematics ignored"), std::string::npos) << r.messages;
  // Inside a formula they still end it.
  r = ConvertBody("a \\(x\\) b \\[y\\] c");
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
  EXPECT_EQ(r.messages.find("outside mathematics"), std::string::npos) << r.messages;
}

TEST(DispatchRun, UnknownCommandArgumentsAreConvertedAsText) {
  RunResult r = ConvertBody("\\zzunknown{argument} text");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.messages.find("Command \\zzunknown not found - ignored"), std::string::npos);
  EXPECT_NE(r.rtf.find("argument"), std::string::npos);
  EXPECT_NE(r.rtf.find("text"), std::string::npos);
}

// The same for whole texts: commands and environment names taken from the
// source at once convert as the reader's own steps convert them, with the
// same warnings (the full trace adds its own lines between them).
TEST(DispatchRun, TextsConvertAlikeAtOnceAndCharByChar) {
  auto convert = [](const std::string& text, const std::vector<std::string>& args) {
    const RunResult r = ConvertBody(text, "", args);
    EXPECT_EQ(r.status, 0) << text;
    std::string result = AfterHeader(r.rtf);
    std::istringstream lines(r.messages);
    for (std::string line; std::getline(lines, line);)
      if (line.compare(0, 8, "Warning ") == 0) result += "\n" + line;
    return result;
  };
  for (const char* text :
       {"\\begin{itemize}\\item a \\item  b\n\\end{itemize}", "\\begin {center}x\\end {center}",
        "\\begin{center}x\\end{center}after", "\\begin{figure*}x\\end{figure*}",
        "\\begin{quote}%c\nx\\end{quote}", "\\begin{}x\\end{}", "\\begin{a b}x\\end{a b}",
        "\\begin{enumerate}\\item[\\textbf {x}]y\\end{enumerate}", "\\textbf  {x}\\emph\n{y}z",
        "\\newcommand{\\zzmac}[1]{<#1>}\\zzmac{a}\\zzmac b \\zzmac\n{c}",
        "\\newenvironment{zzbox}{[}{]}\\begin{zzbox}in\\end{zzbox}", "\\ldots\\ldots  \\ldots."}) {
    EXPECT_EQ(convert(text, {}), convert(text, {"-d6"})) << text;
  }
}

}  // namespace
