// What the fuzz targets share: a private directory for their files and one
// conversion whose result is checked.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The target's own temporary directory, made on first use and removed when
// the process exits. Failing to make it aborts: every run after that would
// convert nothing and still count as a pass.
const std::string& FuzzDir();

// Writes `size` bytes as `name` in FuzzDir() and returns its path; aborts
// when the file cannot be written.
std::string WriteFuzzFile(const std::string& name, const void* data, size_t size);

// Runs the converter with `args` (the program name is added) from inside
// FuzzDir(), with messages and standard output discarded, and aborts unless
// it ends with status 0 or 1 and `output` (a name in FuzzDir()) is one RTF
// document: it begins
// with "{\rtf1", its groups balance and it holds no NUL byte. With
// `output_optional`, a run that ends with status 1 before it opens the output
// passes too (a bad configuration file stops it that early).
void ConvertAndCheck(const std::vector<std::string>& args, const std::string& output,
                     bool output_optional = false);
