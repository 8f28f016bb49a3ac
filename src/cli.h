// The command line of the programs: the arguments turned into the settings
// of one run, before any file is opened.
#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bounds.h"

// What a command line asks for.
enum class CliAction {
  kConvert,      // convert the inputs
  kUsage,        // -h: the usage text on standard error, exit status 1
  kHelp,         // --help: the usage text on standard output, exit status 0
  kVersion,      // -v: the version line on standard error, exit status 0
  kVersionPath,  // -V: the version line and the RTFPATH line on standard error
  kVersionOut,   // --version: the version line on standard output, exit status 0
};

// The settings of a run, in the order the options gave them.
struct CommandLine {
  CliAction action = CliAction::kConvert;
  std::string progname;  // argv[0], for the usage and version lines
  // The file arguments in order (options may stand between and after them);
  // "-" is standard input.
  std::vector<std::string> inputs;
  // -o, -a, -b; none when not given. An output of "-" is standard output.
  std::optional<std::string> output_name;
  std::optional<std::string> aux_name;
  std::optional<std::string> bbl_name;
  std::vector<std::string> input_encodings;  // -C and -l, in order; each a known code page
  std::vector<std::string> languages;        // -i, in order; each a known language
  int verbosity = 1;                         // -d, -q
  bool rtf_warnings = false;                 // -W
  int safety_braces = 0;                     // -Z
  int math_output = 0;                       // -M, a MathOutput (formula.h)
  bool convert_pictures = true;              // --no-convert, --restricted
  LimitSettings limits;                      // --restricted, --max-*
  // A batch: several inputs, or any of these (see batch.h).
  int jobs = 1;             // -j: documents converted at once; 0: one per core
  std::string report_name;  // --report: the JSON report; empty: none
  std::string output_dir;   // --output-dir: where the RTF files go; empty: beside the inputs
  bool from_document_dir = false;  // --document-dir: each document read from its directory
};

// A command line that cannot be run: `message` says why in one line (no line
// feed), with the program name in front as the option parser's own messages
// have it ("lorvane: invalid option -- 'x'").
struct UsageError {
  std::string message;
};

// Parses the arguments (argv[0] is the program name) by the GNU rules:
// letters clustered, an argument attached or in the next word, long options
// with "=" or in the next word and abbreviated while unambiguous, options
// before, between and after the file arguments, "--" ending them. -h, -v, -V,
// --help and --version end the parsing at once; the first fault ends it as a
// usage error. Uses getopt_long, whose state is global: call it only from
// the program's main thread, never from two threads at once.
std::variant<CommandLine, UsageError> ParseCommandLine(int argc, char** argv);

// The usage text of -h and --help, `progname` in its first line. It ends with
// the value of RTFPATH.
std::string UsageText(const std::string& progname);

// The line that follows a usage error: "Try 'lorvane --help' for more
// information.\n" with the program's own name (argv[0] without its directory).
std::string TryHelpLine(const std::string& progname);

// What an action other than kConvert prints, on which stream, and the exit
// status it ends with.
struct CliInformation {
  std::string text;
  bool to_stdout = false;
  int status = 0;
};
// For --help, --version and a faulty command line: the usage or version
// text; empty for kConvert.
CliInformation InformationFor(const CommandLine& command);

// The value of the environment variable RTFPATH; "" when it is not set.
std::string RtfPathValue();
