// lorvane as a library: LaTeX source in, RTF out.
//
//   lorvane::Options options;
//   options.input_name = "/docs/paper.tex";  // finds paper.aux, paper.bbl, \input files
//   lorvane::Result result = lorvane::Convert(latex_text, options);
//   if (result.status == 0) save(result.rtf);
//
// Each call converts with a state of its own, so calls may run at the same
// time in several threads; the output of a call depends only on its text and
// options (and on the files its resolver returns).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lorvane {

// One message of a conversion. `level` is 0 for the error that ended it, 1
// for a warning, 2 and up for the traces the verbosity asks for. `file` and
// `line` name the place in the source the message is about.
struct Message {
  int level = 1;
  std::string file;
  int line = 0;
  std::string text;
};

// Receives every message of a conversion, in order, on the converting thread.
using MessageSink = std::function<void(const Message& message)>;

// Reads the whole file `path` into `contents` and returns true, or returns
// false when there is none. `path` is as the converter builds it: a name
// from the source (\input{ch} asks for "ch.tex", as the program would open
// it from its working directory), the .aux and .bbl names of the options,
// or a configuration file in an RTFPATH directory. Asked for \input and
// \include files, the .aux and .bbl files, the configuration files and
// pictures (each name \includegraphics tries, in turn, until one is found;
// a PDF or PostScript picture reaches its helper program through a private
// temporary file).
using FileResolver = std::function<bool(const std::string& path, std::string& contents)>;

// How formulas are written: EQ fields showing Office Math, Office Math only,
// or EQ fields only (the program's -M field, omml, eq).
enum class MathOutput { kField, kOmml, kEq };

struct Options {
  // The document's file name: messages name it, and the .aux and .bbl files
  // are found beside it unless named below. Empty: a text of no file.
  std::string input_name;
  // The LaTeX .aux and BibTeX .bbl files; empty: from input_name.
  std::string aux_name;
  std::string bbl_name;
  // Input encodings to select first (as \usepackage[..]{inputenc} does), in order.
  std::vector<std::string> input_encodings;
  // babel languages to select first (german, french), in order.
  std::vector<std::string> languages;
  int verbosity = 1;           // 0: errors only, up to 6: every character traced
  bool rtf_warnings = false;   // warnings are also written into the RTF
  int safety_braces = 0;       // extra '}' after the end of the document, 0 to 9
  bool convert_pictures = true;  // PDF and PostScript run through the helper programs
  // Directories holding the configuration files, separated by ';'. None:
  // the RTFPATH environment variable, then the installed configuration.
  std::optional<std::string> rtf_path;
  // Where files come from; empty: the file system.
  FileResolver read_file;
  // Where messages go; empty: standard error, as the program writes them.
  MessageSink on_message;
  MathOutput math_output = MathOutput::kField;
  // For a document that is not trusted: \input, \include, pictures and the
  // .aux and .bbl are read only from input_name's directory and below (no
  // absolute names, no "..", no symbolic link out of it), no picture helper
  // runs, each default bound below is a tenth, and an RTF that would hold a
  // field or object that makes a word processor fetch or run something ends
  // the conversion with status 1 and no RTF.
  bool restricted = false;
  // The bounds of one conversion; past one it ends with status 1 (the
  // program's --max-input, --max-output, --max-expansions). None: the
  // default. The largest text converted or file read (default 512 MiB):
  std::optional<uint64_t> max_input_bytes;
  // The largest RTF (default 1000 times the input, at least 1 MiB, at most 1 GiB):
  std::optional<uint64_t> max_output_bytes;
  // The most macro expansions (default 10 million):
  std::optional<uint64_t> max_expansions;
  // The RTF file to write, as the program writes its output: put in place
  // only when the conversion ends (also after a fatal error), never over a
  // file the document reads. Empty: the RTF is returned in Result::rtf.
  std::string output_name;
};

struct Result {
  int status = 0;   // 0: converted; 1: a fatal error (the RTF is closed and readable)
  std::string rtf;  // the RTF document; empty when written to Options::output_name
  // What the conversion left out or complained of, shown or not.
  int warnings = 0;              // messages of level 1
  int unknown_commands = 0;      // commands no table knows, each time met
  int skipped_environments = 0;  // environments left out because they hold no text
  std::string first_error;       // the fatal error's text; empty when there was none
  // What was left out, one line per kind, as the program sums it up at its
  // end ("3 unknown commands (\\foo ×12, ...)"); empty when nothing was.
  std::string skipped;
};

// Converts the LaTeX document `latex` to RTF.
Result Convert(const std::string& latex, const Options& options = Options());

// Converts the file options.input_name, read as the program reads its input
// (through options.read_file when given): a missing or unreadable file ends
// with status 1 and a message.
Result ConvertFile(const Options& options);

}  // namespace lorvane
