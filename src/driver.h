// The run from command line to closing brace, and the flags that several
// modules share.
#pragma once
#include <string>

// Runs one conversion with the given arguments (argv[0] is the program name)
// and returns the exit status. Every module is reset first, so it may be
// called many times in one process.
int RunLorvane(int argc, char** argv);

// Creates the default lengths and counters, in the order lookups rely on.
void InitializeLatexLengths();

// Ends an open paragraph and writes the document's closing braces.
void CloseRtf();

extern std::string progname;
extern std::string g_input_name;   // none when empty
extern std::string g_output_name;  // empty: standard output
extern std::string AuxName;
extern std::string BblName;

extern int g_verbosity_level;
extern int g_RTF_warnings;
extern int g_safety_braces;
extern int g_processing_preamble;
extern std::string g_section_label;  // empty: none

extern int g_processing_fields;
extern int g_processing_arrays;
extern int g_processing_eqnarray;
extern int g_show_equation_number;
extern int g_suppress_equation_number;
extern int g_equation_column;
extern int g_processing_tabular;
extern int g_processing_figure;  // set while a figure float's text is converted
extern int g_processing_table;   // set while a table float's text is converted
// The label of the displayed equation being converted, already made safe for
// a bookmark (letters, digits, '_'); empty: none. \label in displaymath sets it,
// the equation number writes and clears it.
extern std::string g_equation_label;
extern std::string g_encoding;
extern int GermanMode;
extern int FrenchMode;

// Restores every module of the converter to its start values.
void ResetAll();
