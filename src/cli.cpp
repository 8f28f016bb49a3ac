/*
 * Turns the program's arguments into a CommandLine, or into a UsageError holding one message, and
 * words the usage and version texts. ParseCommandLine loops over getopt_long and checks each value
 * as it comes. A fault getopt finds goes to OptionFault, which works out the cause from getopt's
 * globals and the words of argv. A parse that reaches its end passes through BatchFault, which
 * refuses combinations no single option can show. Options that ask for information end the parse
 * early, and InformationFor turns their action into text. Nothing is printed here, and as getopt's
 * state is global to the process, two parses must not overlap.
 */
#include "cli.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files.h"
#include "formula.h"
#include "preamble.h"

#ifndef LORVANE_VERSION
// Stands in only when the build defines no LORVANE_VERSION of its own.
#define LORVANE_VERSION "1.0.0"
#endif

namespace {

// Long options without a letter of their own have codes above any character.
enum LongOnly {
  // Has to stay the lowest of these codes: OptionFault takes any optopt from here up as a long
  // option's.
  kOptHelp = 256,
  kOptVersion,
  kOptNoConvert,
  kOptRestricted,
  kOptMaxInput,
  kOptMaxOutput,
  kOptMaxExpansions,
  kOptReport,
  kOptOutputDir,
  kOptDocumentDir,
};

// '-' first: file arguments come back in place (code 1), so options after
// them are read too, whatever POSIXLY_CORRECT says; ':' next: a missing
// argument is told apart from an unknown option.
constexpr const char kShortOptions[] = "-:a:b:C:d:hi:j:lM:o:qvVWZ:";
// The letters of kShortOptions without its punctuation. OptionFault looks optopt up here, so a
// letter added there belongs here too, or a fault in its long form is reported as an invalid short
// option.
constexpr const char kOptionLetters[] = "abCdhijlMoqvVWZ";

// A long option with a short form returns that form's letter, so both run the same case in
// ParseCommandLine. The row of nulls ends the table for getopt_long and for the loop in
// FindLongOption.
constexpr struct option kLongOptions[] = {
    {"aux", required_argument, nullptr, 'a'},
    {"bbl", required_argument, nullptr, 'b'},
    {"codepage", required_argument, nullptr, 'C'},
    {"debug", required_argument, nullptr, 'd'},
    {"document-dir", no_argument, nullptr, kOptDocumentDir},
    {"extra-braces", required_argument, nullptr, 'Z'},
    {"help", no_argument, nullptr, kOptHelp},
    {"jobs", required_argument, nullptr, 'j'},
    {"language", required_argument, nullptr, 'i'},
    {"latin1", no_argument, nullptr, 'l'},
    {"math", required_argument, nullptr, 'M'},
    {"max-expansions", required_argument, nullptr, kOptMaxExpansions},
    {"max-input", required_argument, nullptr, kOptMaxInput},
    {"max-output", required_argument, nullptr, kOptMaxOutput},
    {"no-convert", no_argument, nullptr, kOptNoConvert},
    {"output", required_argument, nullptr, 'o'},
    {"output-dir", required_argument, nullptr, kOptOutputDir},
    {"quiet", no_argument, nullptr, 'q'},
    {"report", required_argument, nullptr, kOptReport},
    {"restricted", no_argument, nullptr, kOptRestricted},
    {"rtfpath", no_argument, nullptr, 'V'},
    {"version", no_argument, nullptr, kOptVersion},
    {"warnings-in-rtf", no_argument, nullptr, 'W'},
    {nullptr, 0, nullptr, 0},
};

// The usage text up to the options table, and the table itself, each line
// "\t option : what it does" (a description may go on in lines of blanks).
constexpr const char kOptionsTable[] =
    "\t -a auxfile    : use LaTeX auxfile rather than input.aux\n"
    "\t -b bblfile    : use BibTex bblfile rather than input.bbl\n"
    "\t -d#           : debug level (# is 0-6)\n"
    "\t -h            : display this help\n"
    "\t -i language   : babel idiom (german, french)\n"
    "\t -j N          : convert N documents at a time (0: one per core)\n"
    "\t -l            : use latin1 encoding\n"
    "\t -M mode       : formulas as field (EQ fields showing Office Math, default),\n"
    "\t                 omml (Office Math only) or eq (EQ fields only)\n"
    "\t -o outputfile : RTF output other than input.rtf\n"
    "\t -q            : no warnings, errors only (the same as -d0)\n"
    "\t -v            : version information\n"
    "\t -C codepage   : input encoding (utf8, latin1, cp850, etc.)\n"
    "\t -V            : version information\n"
    "\t -W            : include warnings in RTF\n"
    "\t -Z#           : add # of '}'s at end of rtf file (# is 0-9)\n\n"
    "Long options:\n"
    "\t --aux=auxfile         : the same as -a\n"
    "\t --bbl=bblfile         : the same as -b\n"
    "\t --codepage=codepage   : the same as -C\n"
    "\t --debug=#             : the same as -d\n"
    "\t --extra-braces=#      : the same as -Z\n"
    "\t --language=language   : the same as -i\n"
    "\t --latin1              : the same as -l\n"
    "\t --math=mode           : the same as -M\n"
    "\t --output=outputfile   : the same as -o\n"
    "\t --quiet               : the same as -q\n"
    "\t --rtfpath             : the same as -V\n"
    "\t --warnings-in-rtf     : the same as -W\n"
    "\t --help                : display this help on standard output\n"
    "\t --version             : version information on standard output\n"
    "\t --no-convert          : PDF and PostScript pictures as placeholders\n"
    "\t --restricted          : for untrusted documents: read only below the\n"
    "\t                         document's directory, run no helper, limits at a tenth\n"
    "\t --max-input=SIZE      : largest file read (default 512M)\n"
    "\t --max-output=SIZE     : largest RTF (default 1000 times the input, 1M-1G)\n"
    "\t --max-expansions=N    : most macro expansions (default 10M)\n"
    "\t --jobs=N              : the same as -j\n"
    "\t --output-dir=DIR      : write each RTF into DIR rather than beside its input\n"
    "\t --report=FILE         : one JSON line per document, then a summary, into FILE\n"
    "\t --document-dir        : read the files each document names from its directory\n"
    "An input file - is standard input, an outputfile - standard output.\n\n";

// "/usr/bin/lorvane" gives "lorvane"; a path without a slash comes back whole, and one that ends
// in a slash gives an empty name.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Puts the program's name, without its directory, before the text. The message carries no line
// end.
UsageError Fault(const std::string& progname, const std::string& text) {
  return UsageError{BaseName(progname) + ": " + text};
}

// The long option that `word` ("--name" or "--name=value") names, or
// abbreviates; null when none or more than one does (`ambiguous` then).
const struct option* FindLongOption(const std::string& word, bool& ambiguous) {
  // Cuts off the two dashes and any value: in "--aux=f" the '=' is at 5, so 5 - 2 = 3 characters
  // are kept, "aux".
  std::string name = word.substr(2, word.find('=') == std::string::npos ? std::string::npos
                                                                         : word.find('=') - 2);
  const struct option* found = nullptr;
  int matches = 0;
  for (const struct option* o = kLongOptions; o->name; ++o) {
    // An exact name wins at once, whatever else it abbreviates: "--output" is also the start of
    // "output-dir" but must not count as ambiguous.
    if (name == o->name) return o;
    // An empty name would be a prefix of every option, so it is kept from matching.
    if (!name.empty() && strncmp(o->name, name.c_str(), name.size()) == 0) {
      found = o;
      ++matches;
    }
  }
  // "--max" fits max-expansions, max-input and max-output, so matches is 3, the result is null and
  // the caller can say why.
  ambiguous = matches > 1;
  return matches == 1 ? found : nullptr;
}

// The message of getopt_long's fault, worded as getopt itself words it; its
// own printing is off so that the message goes where the run's messages go.
UsageError OptionFault(int code, int argc, char** argv, const std::string& progname) {
  // The leading ':' of the short options, after the '-', makes getopt return ':' here rather than
  // '?'.
  if (code == ':') {
    // A missing argument can only be the last word's.
    const std::string word = argv[argc - 1];
    bool ambiguous = false;
    // The word may be abbreviated, as in "--au"; the message then gives the option's full name
    // from the table.
    if (word.compare(0, 2, "--") == 0)
      if (const struct option* o = FindLongOption(word, ambiguous))
        return Fault(progname, std::string("option '--") + o->name + "' requires an argument");
    // In a cluster such as "-qa" the last word holds several letters, so the letter at fault is
    // taken from optopt.
    return Fault(progname, std::string("option requires an argument -- '") +
                               static_cast<char>(optopt) + "'");
  }
  // optopt is 0 for a long option that is unknown or ambiguous, and the option's own code when it
  // was given a value it does not take: "--quiet=x" leaves 'q'. An unknown short letter, as in
  // "-x", is in neither group and falls through to the last message. getopt has already stepped
  // past a long option, so its word is at optind - 1.
  if (optopt == 0 || optopt >= kOptHelp || strchr(kOptionLetters, optopt)) {
    // A long option: unknown, ambiguous, or given an argument it does not take.
    const std::string word = argv[optind - 1];
    bool ambiguous = false;
    // A name that resolves to one option was known to getopt as well, so only the value after '='
    // can be the fault.
    if (const struct option* o = FindLongOption(word, ambiguous))
      return Fault(progname, std::string("option '--") + o->name + "' doesn't allow an argument");
    if (ambiguous)
      return Fault(progname, "option '" + word.substr(0, word.find('=')) + "' is ambiguous");
    return Fault(progname, "unrecognized option '" + word + "'");
  }
  return Fault(progname, std::string("invalid option -- '") + static_cast<char>(optopt) + "'");
}

// What a batch cannot have: one output name or one .aux or .bbl for its
// documents, standard input among them, or no input at all.
std::variant<CommandLine, UsageError> BatchFault(const CommandLine& command) {
  // The checks run from the most specific message to the more general ones, and the command comes
  // back unchanged when none applies.
  const std::string& name = command.progname;
  const size_t inputs = command.inputs.size();
  if (inputs > 1 && command.output_name)
    return Fault(name, "-o names the output of one input, not of " + std::to_string(inputs) +
                           " (see --output-dir)");
  // One input with -j 1 is still a plain run, while -j 0 makes a batch even of a single document.
  // The two checks on -o are both needed: this one is reached with one input or none.
  const bool batch = inputs > 1 || command.jobs != 1 || !command.report_name.empty() ||
                     !command.output_dir.empty() || command.from_document_dir;
  if (!batch) return command;
  if (command.output_name)
    return Fault(name, "-o cannot go with -j, --report, --output-dir or --document-dir: each "
                       "RTF goes beside its input or into --output-dir");
  if (command.aux_name || command.bbl_name)
    return Fault(name, "-a and -b name the files of one document: in a batch each reads its own");
  if (inputs == 0)
    return Fault(name, "-j, --report, --output-dir and --document-dir convert input files, "
                       "and none is given");
  // Only the bare "-" means standard input; it is refused even when it is the batch's sole input.
  for (const std::string& input : command.inputs)
    if (input == "-") return Fault(name, "standard input (-) cannot be one of a batch's inputs");
  return command;
}

// -d and -Z take the first character of their argument as a digit up to `max`.
bool DigitArgument(const char* arg, int max, int& value) {
  // An empty argument fails too, as its terminating NUL sorts below '0'. On failure value keeps
  // what it had.
  if (arg[0] < '0' || arg[0] > '0' + max) return false;
  value = arg[0] - '0';
  return true;
}

}  // namespace

std::variant<CommandLine, UsageError> ParseCommandLine(int argc, char** argv) {
  CommandLine command;
  command.progname = argc > 0 && argv[0] ? argv[0] : "lorvane";
  // Without even a program name there is nothing for getopt to read, so the command goes back with
  // its defaults.
  if (argc < 1) return command;
  const std::string& name = command.progname;
  // Keeps getopt from writing to standard error itself; OptionFault words the same faults for the
  // caller.
  opterr = 0;
  optind = 0;  // glibc starts afresh: every run of the process parses its own arguments
  int code;
  // As file arguments come back as code 1, the loop does not stop at them: -1 means the end of
  // argv or a "--".
  while ((code = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr)) != -1) {
    // Null for an option that takes no argument, so only the cases of options that require one,
    // and code 1, may use it.
    const char* arg = optarg;
    switch (code) {
      case 1: command.inputs.push_back(arg); break;
      case 'a': command.aux_name = arg; break;
      case 'b': command.bbl_name = arg; break;
      case 'C':
        // Checked while parsing, so that a mistyped name is reported before any document is
        // converted.
        if (!InputEncodingKnown(arg))
          return Fault(name, std::string("unknown code page '") + arg +
                                 "' for -C (utf8, latin1, latin2, cp850, cp1252, ...)");
        // Added to a list rather than replacing the last one; -l adds "latin1" to the same list,
        // so the order on the command line is kept.
        command.input_encodings.push_back(arg);
        break;
      case 'd':
        if (!DigitArgument(arg, 6, command.verbosity))
          return Fault(name, "debug level must be 0--6");
        break;
      // Returns at once: later words are not read and BatchFault is not asked, so -h works beside
      // an otherwise refused combination. A fault in an earlier word is still reported first.
      case 'h': command.action = CliAction::kUsage; return command;
      case 'i':
        if (!BabelLanguageKnown(arg))
          return Fault(name, std::string("unknown language '") + arg +
                                 "' for -i (german, ngerman, french or english)");
        command.languages.push_back(arg);
        break;
      case 'j': {
        char* end = nullptr;
        errno = 0;
        const long jobs = strtol(arg, &end, 10);
        // end == arg catches an argument without digits, *end one with a tail such as "4x", and
        // errno a number too large for long. The upper bound also lets the cast to int keep the
        // value.
        if (end == arg || *end != '\0' || errno != 0 || jobs < 0 || jobs > 4096)
          return Fault(name, std::string("-j takes a number of documents at once (0: one per "
                                         "core), not '") + arg + "'");
        command.jobs = static_cast<int>(jobs);
        break;
      }
      case 'l': command.input_encodings.push_back("latin1"); break;
      case 'M':
        if (MathOutputByName(arg) < 0)
          return Fault(name, std::string("-M takes field, omml or eq, not '") + arg + "'");
        command.math_output = MathOutputByName(arg);
        break;
      case 'o': command.output_name = arg; break;
      // Shares verbosity with -d, so the later of the two on the command line decides.
      case 'q': command.verbosity = 0; break;
      case 'v': command.action = CliAction::kVersion; return command;
      case 'V': command.action = CliAction::kVersionPath; return command;
      case 'W': command.rtf_warnings = true; break;
      case 'Z':
        if (!DigitArgument(arg, 9, command.safety_braces))
          return Fault(name, "Added number of braces must be 0--9");
        break;
      case kOptHelp: command.action = CliAction::kHelp; return command;
      case kOptVersion: command.action = CliAction::kVersionOut; return command;
      case kOptNoConvert: command.convert_pictures = false; break;
      case kOptReport: command.report_name = arg; break;
      case kOptOutputDir: command.output_dir = arg; break;
      case kOptDocumentDir: command.from_document_dir = true; break;
      case kOptRestricted:
        // Implies --no-convert as well, and as no option turns picture conversion back on, the
        // order of the options does not matter.
        command.limits.restricted = true;
        command.convert_pictures = false;
        break;
      case kOptMaxInput:
      case kOptMaxOutput:
      case kOptMaxExpansions: {
        // Binds to the one limit this option sets, so the three share the parsing and the check.
        // An empty result means ParseSize refused the text, and the fault is returned in place of
        // the command.
        std::optional<uint64_t>& limit = code == kOptMaxInput    ? command.limits.input_bytes
                                         : code == kOptMaxOutput ? command.limits.output_bytes
                                                                 : command.limits.expansions;
        limit = ParseSize(arg);
        if (!limit) {
          const char* option = code == kOptMaxInput    ? "max-input"
                               : code == kOptMaxOutput ? "max-output"
                                                       : "max-expansions";
          return Fault(name, std::string("--") + option +
                                 " needs a number, with K, M or G after it for units");
        }
        break;
      }
      // Both '?' and ':' arrive here.
      default: return OptionFault(code, argc, argv, name);
    }
  }
  // Words after "--" are inputs even when they begin with a dash, and follow the files already
  // collected in order.
  for (int i = optind; i < argc; ++i) command.inputs.push_back(argv[i]);  // after "--"
  return BatchFault(command);
}

std::string UsageText(const std::string& progname) {
  return "Usage:\n\t " + progname + " [options] [input[.tex] ...]\nOptions:\n" + kOptionsTable +
         "RTFPATH designates the directory for configuration files (*.cfg)\n\t RTFPATH = '" +
         RtfPathValue() + "'\n\n";
}

std::string TryHelpLine(const std::string& progname) {
  return "Try '" + BaseName(progname) + " --help' for more information.\n";
}

// The flag is true for --help and --version, the two that the usage text promises on standard
// output. The number is 1 for -h alone and 0 for the others.
CliInformation InformationFor(const CommandLine& command) {
  const std::string version = command.progname + ": " + LORVANE_VERSION + "\n";
  switch (command.action) {
    case CliAction::kUsage: return {UsageText(command.progname), false, 1};
    case CliAction::kHelp: return {UsageText(BaseName(command.progname)), true, 0};
    case CliAction::kVersion: return {version, false, 0};
    case CliAction::kVersionPath:
      return {version + "RTFPATH = '" + RtfPathValue() + "'\n", false, 0};
    case CliAction::kVersionOut:
      return {BaseName(command.progname) + " " + LORVANE_VERSION + "\n", true, 0};
    // A conversion has no text to show and gets the empty result below.
    case CliAction::kConvert: break;
  }
  return {};
}

std::string RtfPathValue() {
  // getenv gives null for an unset variable, from which no std::string may be built; unset and
  // empty therefore look the same to callers.
  const char* value = getenv("RTFPATH");
  return value ? value : "";
}
