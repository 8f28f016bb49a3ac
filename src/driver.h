// The run from command line to closing brace.
#pragma once
#include <cstdio>
#include <string>

#include "converter.h"

// Runs one conversion with the given arguments (argv[0] is the program name)
// and returns the exit status. Each call has a converter of its own, so it
// may be called many times in one process. Messages go to `messages`, or to
// standard error when it is null.
int RunLorvane(int argc, char** argv, FILE* messages = nullptr);

// Creates the default lengths and counters, in the order lookups rely on.
void InitializeLatexLengths();

// Ends an open paragraph and writes the document's closing braces.
void CloseRtf();
