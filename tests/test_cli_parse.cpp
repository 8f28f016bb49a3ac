// The command line parser: long forms, options after the file names, and
// the faults it reports.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cli.h"

namespace {

// Runs the parser on an argument vector laid out as main would get it. args is taken by value
// because a program name goes in front and the parser receives writable pointers into the strings.
std::variant<CommandLine, UsageError> Parse(std::vector<std::string> args) {
  // The path goes in before argv is built, since insert moves the strings and would leave earlier
  // pointers stale. The faults expected below begin with "lorvane:", so the directory must be
  // dropped from them.
  args.insert(args.begin(), "/usr/bin/lorvane");
  std::vector<char*> argv;
  // The loop variable has to be a reference: pointers into a copy would dangle after its turn of
  // the loop.
  for (std::string& a : args) argv.push_back(a.data());
  // argc does not count this closing null, so argv[argc] is null as in a real main.
  argv.push_back(nullptr);
  // args and argv end with this call, so the result has to own its strings.
  return ParseCommandLine(static_cast<int>(args.size()), argv.data());
}

// For arguments that should parse. A fault becomes a non-fatal failure showing the parser's
// message, and the caller goes on with a default CommandLine.
CommandLine Parsed(const std::vector<std::string>& args) {
  auto result = Parse(args);
  if (const UsageError* e = std::get_if<UsageError>(&result)) ADD_FAILURE() << e->message;
  // std::get throws when the variant holds the other type, so the type is tested first.
  return std::holds_alternative<CommandLine>(result) ? std::get<CommandLine>(result)
                                                     : CommandLine();
}

TEST(CommandLineParser, LongFormsSetWhatTheLettersSet) {
  const std::vector<std::string> letters = {"-a", "x.aux", "-b", "x.bbl", "-C", "latin2", "-d3",
                                            "-i", "german", "-l", "-M", "omml", "-o", "x.rtf",
                                            "-W", "-Z2", "doc"};
  const std::vector<std::string> words = {
      "--aux=x.aux", "--bbl", "x.bbl", "--codepage=latin2", "--debug=3", "--language", "german",
      "--latin1", "--math=omml", "--output", "x.rtf", "--warnings-in-rtf", "--extra-braces=2",
      "doc"};
  for (const auto& args : {letters, words}) {
    CommandLine c = Parsed(args);
    EXPECT_EQ(c.action, CliAction::kConvert);
    EXPECT_EQ(c.aux_name.value_or(""), "x.aux");
    EXPECT_EQ(c.bbl_name.value_or(""), "x.bbl");
    // -C adds latin2 and -l adds latin1 to the same list, in the order given.
    EXPECT_EQ(c.input_encodings, (std::vector<std::string>{"latin2", "latin1"}));
    EXPECT_EQ(c.verbosity, 3);
    EXPECT_EQ(c.languages, std::vector<std::string>{"german"});
    EXPECT_EQ(c.math_output, 1);
    EXPECT_EQ(c.output_name.value_or(""), "x.rtf");
    EXPECT_TRUE(c.rtf_warnings);
    EXPECT_EQ(c.safety_braces, 2);
    EXPECT_EQ(c.inputs, std::vector<std::string>{"doc"});
  }
}

TEST(CommandLineParser, FileNamesAndOptionsMayComeInAnyOrder) {
  CommandLine c = Parsed({"doc", "-o", "x.rtf", "-q"});
  EXPECT_EQ(c.inputs, std::vector<std::string>{"doc"});
  EXPECT_EQ(c.output_name.value_or(""), "x.rtf");
  EXPECT_EQ(c.verbosity, 0);
  // "-" is a file name (standard input), and so is all after "--".
  EXPECT_EQ(Parsed({"-"}).inputs, std::vector<std::string>{"-"});
  // After "--" the text -d3 is an input name; before it, the same text would set the debug level
  // to 3.
  EXPECT_EQ(Parsed({"-W", "--", "-d3"}).inputs, std::vector<std::string>{"-d3"});
  // Straight after -o, "-" is the option's value and not an input.
  EXPECT_EQ(Parsed({"-o", "-", "doc"}).output_name.value_or(""), "-");
  // An unambiguous abbreviation is its option.
  EXPECT_EQ(Parsed({"--ext=2"}).safety_braces, 2);
  EXPECT_TRUE(Parsed({"--restricted"}).limits.restricted);
  // K stands for 1024 bytes, so 2K gives 2 * 1024 = 2048.
  EXPECT_EQ(Parsed({"--max-input=2K"}).limits.input_bytes.value_or(0), 2048u);
}

TEST(CommandLineParser, InformationalOptionsEndTheParsing) {
  // The -x after -h is a fault when it is parsed, and Parsed fails the test on a fault, so that
  // row passes only if parsing stops at -h. Note that -v and --version ask for different actions.
  const struct {
    std::vector<std::string> args;
    CliAction action;
  } cases[] = {
      {{"-h", "-x"}, CliAction::kUsage},           {{"doc", "--help"}, CliAction::kHelp},
      {{"-v", "a", "b"}, CliAction::kVersion},     {{"-V"}, CliAction::kVersionPath},
      {{"--version", "--bad"}, CliAction::kVersionOut}, {{"--rtfpath"}, CliAction::kVersionPath},
  };
  for (const auto& c : cases) EXPECT_EQ(Parsed(c.args).action, c.action) << c.args[0];
}

TEST(CommandLineParser, FaultsAreUsageErrorsThatSayWhat) {
  const struct {
    // -Wx is read as -W followed by -x, since -W takes no value. --max is ambiguous because both
    // --max-input and --max-output begin with it.
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"-x", "doc"}, "lorvane: invalid option -- 'x'"},
      {{"-Wx"}, "lorvane: invalid option -- 'x'"},
      {{"--frobnicate"}, "lorvane: unrecognized option '--frobnicate'"},
      {{"--max=3"}, "lorvane: option '--max' is ambiguous"},
      {{"--latin1=yes"}, "lorvane: option '--latin1' doesn't allow an argument"},
      {{"doc", "-o"}, "lorvane: option requires an argument -- 'o'"},
      {{"--output"}, "lorvane: option '--output' requires an argument"},
      {{"--out=x.rtf"}, "lorvane: option '--out' is ambiguous"},  // --output, --output-dir
      {{"-d7"}, "lorvane: debug level must be 0--6"},
      {{"--debug=x"}, "lorvane: debug level must be 0--6"},
      {{"-Z-"}, "lorvane: Added number of braces must be 0--9"},
      {{"-M", "mathml"}, "lorvane: -M takes field, omml or eq, not 'mathml'"},
      {{"-i", "spanish"}, "lorvane: unknown language 'spanish' for -i"},
      {{"-C", "utf-8"}, "lorvane: unknown code page 'utf-8' for -C"},
      {{"--max-output=lots"}, "lorvane: --max-output needs a number"},
      {{"-o", "x.rtf", "a", "b"}, "lorvane: -o names the output of one input, not of 2"},
      {{"--report=r.json", "-o", "x.rtf", "a"}, "lorvane: -o cannot go with -j, --report"},
      {{"-a", "x.aux", "a", "b"}, "lorvane: -a and -b name the files of one document"},
      {{"-j", "4"}, "lorvane: -j, --report, --output-dir and --document-dir convert input files"},
      {{"a", "-", "b"}, "lorvane: standard input (-) cannot be one of a batch's inputs"},
      {{"-j", "x", "a"}, "lorvane: -j takes a number of documents at once"},
      {{"-j-1", "a"}, "lorvane: -j takes a number of documents at once"},
  };
  for (const auto& c : cases) {
    auto result = Parse(c.args);
    // Stops the test here, because std::get on the next line would throw if the parse had
    // succeeded.
    ASSERT_TRUE(std::holds_alternative<UsageError>(result)) << c.args[0];
    // rfind with position 0 can match only at the very start, so the listed text is a prefix and
    // the real message may go on after it.
    EXPECT_EQ(std::get<UsageError>(result).message.rfind(c.message, 0), 0u)
        << std::get<UsageError>(result).message;
  }
}

// Each call parses its own arguments: nothing is left over from the last.
TEST(CommandLineParser, RepeatedCallsStartAfresh) {
  // -W is accepted before -x faults, so a flag or a scan position kept between calls would show up
  // in the next parse.
  EXPECT_TRUE(std::holds_alternative<UsageError>(Parse({"-W", "-x"})));
  CommandLine c = Parsed({"-W"});
  EXPECT_TRUE(c.rtf_warnings);
  // A command line without input files is no fault to the parser; the list is just empty.
  EXPECT_TRUE(c.inputs.empty());
}

TEST(CommandLineParser, TryLineNamesTheProgramWithoutItsDirectory) {
  EXPECT_EQ(TryHelpLine("/opt/bin/lorvane-semicolon"),
            "Try 'lorvane-semicolon --help' for more information.\n");
}

}  // namespace
