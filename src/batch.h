// Many documents in one run: each converted on its own through the library
// entry point, several at a time in threads, with a JSON report.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"
#include "lorvane.h"

struct BatchOptions {
  // What every document shares. The batch sets input_name, output_name and
  // on_message for each document, and clears aux_name and bbl_name: each
  // document reads its own .aux and .bbl.
  lorvane::Options conversion;
  int jobs = 1;             // documents converted at once; 0: the number of cores
  std::string output_dir;   // each RTF goes here under its input's name; empty: beside its input
  std::string report_name;  // the JSON report (one line per document, then a summary); empty: none
  FILE* messages = stderr;  // each document's messages, written whole when it ends, and the summary
  bool summary_to_messages = true;  // the summary line also goes to `messages`
  // Each document is converted in its own directory, as LaTeX run there
  // would read it: the names it gives (\input files, pictures), its .aux
  // and .bbl, and the restricted mode's bound are taken from there. Each
  // worker thread has a working directory of its own for this (Linux).
  bool from_document_dir = false;
  // SIGINT ends the batch: the documents in flight are finished, the report
  // is written so far, and the status is 130. A second SIGINT ends at once.
  bool catch_interrupt = false;
};

// The outcome of one document: a row of the report.
struct DocumentOutcome {
  std::string input;   // as given
  std::string output;  // the RTF written; empty when none was
  int status = 0;      // 0: converted; 1: failed (unreadable input, a fatal error, a write error)
  double seconds = 0;
  uint64_t input_bytes = 0;
  uint64_t output_bytes = 0;
  int warnings = 0;
  int unknown_commands = 0;
  int skipped_environments = 0;
  std::string first_error;  // empty: none
};

// The number of processors this process may run on (what `nproc` prints).
int AvailableCores();

// Where the RTF of `input` goes: its name with .rtf for .tex, in
// `output_dir` when it is not empty, else beside the input.
std::string BatchOutputName(const std::string& input, const std::string& output_dir);

// Converts each of `inputs` (names as on the command line: ".tex" is added
// to a name without an extension) as its own document, options.jobs at a
// time, and returns the worst status: 0 when all converted, 1 when any
// failed, 130 when interrupted. A bad input (missing, a directory, not
// .tex, two inputs with one output) is reported in its row and the batch
// goes on. `outcomes`, when given, receives the rows in the order of
// `inputs` (those never started are missing from an interrupted batch).
int RunBatch(const std::vector<std::string>& inputs, const BatchOptions& options,
             std::vector<DocumentOutcome>* outcomes = nullptr);

// Whether the command line asks for a batch: several inputs, -j, --report,
// --output-dir or --document-dir (the parser has refused what a batch
// cannot have).
bool WantsBatch(const CommandLine& command);

// Runs the batch the command line asks for, with its options for every
// document, messages and the summary to `messages`; returns the exit status.
int RunBatchCommand(const CommandLine& command, FILE* messages);

// The report row of `outcome`, one line of JSON without its line feed.
std::string ReportRow(const DocumentOutcome& outcome);
