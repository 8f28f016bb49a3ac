// The run from command line to closing brace.
#pragma once
#include <cstdio>
#include <string>

#include "converter.h"

// What the program's own standard streams are connected to; a run inside
// another program (a test) has neither.
struct ProgramStreams {
  bool read_piped_input = false;  // no file named: read standard input
  bool show_progress = false;     // standard error is a terminal
};

// The command line: turns the arguments (argv[0] is the program name) into
// the options of the conversion that lorvane::Convert runs too, converts the
// named file and returns the exit status. Each call has a converter of its
// own, so it may be called many times in one process, though only from one
// thread (see ParseCommandLine). Messages go to `messages`, or to standard
// error when it is null.
int RunLorvane(int argc, char** argv, FILE* messages = nullptr, ProgramStreams streams = {});

// Reads the whole file `path` through the conversion's file resolver (the
// file system unless a library caller gave one); false when there is none.
bool ReadSourceFile(const std::string& path, std::string& contents);

// Whether a library caller gave the conversion a file resolver of its own:
// pictures are then read through it too.
bool HasFileResolver();

// Whether the file being opened is the document's own, without which the
// run cannot go on.
bool ReadingDocumentFile();

// Creates the default lengths and counters, in the order lookups rely on.
void InitializeLatexLengths();

