// The options of a conversion and the modes that several modules share.
#pragma once
#include <optional>
#include <string>

// The options of a conversion and the modes several modules set and read.
// One set per converter.
struct SharedFlags {
  std::string progname;
  std::string input_name;   // none when empty
  std::string output_name;  // empty: standard output
  std::string aux_name;
  std::string bbl_name;
  // Directories of the configuration files, ';'-separated; none: RTFPATH.
  std::optional<std::string> rtf_path;

  int verbosity_level = 1;
  int rtf_warnings = 0;
  int safety_braces = 0;
  int processing_preamble = 1;
  std::string section_label;  // the heading being written: its label; empty: none

  int processing_fields = 0;
  int processing_arrays = 0;
  int math_output = 0;  // MathOutput (formula.h): how formulas are written
  int processing_eqnarray = 0;
  int show_equation_number = 0;
  int suppress_equation_number = 0;
  int equation_column = 1;
  int processing_tabular = 0;
  int processing_figure = 0;  // set while a figure float's text is converted
  int processing_table = 0;   // set while a table float's text is converted
  // The label of the displayed equation being converted, already made safe
  // for a bookmark (letters, digits, '_'); empty: none. \label in
  // displaymath sets it, the equation number writes and clears it.
  std::string equation_label;
  // The input encoding selected (a code page name or "utf8"); empty: none,
  // each file is read as UTF-8 when it is valid UTF-8, else as code page 1252.
  std::string encoding;
  int german_mode = 0;
  int french_mode = 0;
};
