// Reading the files a document names: the kinds of fault, the size limit,
// and the rule of the restricted mode for which files may be read at all.
// Stateless: the limits and the mode are the caller's.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

enum class ReadResult { kRead, kMissing, kDirectory, kUnreadable, kTooLarge };

// Reads the whole file `name` (converter form, see HostPath) into `text`, or
// reports why not: it does not exist, is a directory, cannot be opened or
// read, or holds more than `limit` bytes. A regular file is measured before
// it is read; anything else (a device, a pipe) is read until it passes the
// limit, so `text` never holds more than `limit` bytes.
ReadResult ReadWholeFile(const std::string& name, uint64_t limit, std::string& text);
// The same for an open stream (standard input), read to its end.
ReadResult ReadWholeStream(FILE* stream, uint64_t limit, std::string& text);

// Why the restricted mode refuses to read `name` for a document whose
// directory is `root`, or none when it may be read: a file that lies outside
// `root` once symbolic links are followed, and for a name the document gave
// (`named_by_document`) also an absolute name or a ".." component. A name
// that does not exist is not refused here; opening it fails.
std::optional<std::string> RestrictedRefusal(const std::string& name, const std::string& root,
                                             bool named_by_document);

// A size given on the command line: digits with an optional K, M or G
// (powers of 1024); none when it is malformed or does not fit.
std::optional<uint64_t> ParseSize(const std::string& text);

// Closes the stream it is given; the deleter of FileHandle.
struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};
// An open stream owned by its scope: closed on every way out, a fatal error
// or exhausted memory among them.
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// The RTF is written to a temporary file beside its target and put in the
// target's place only when the run has ended, so a run that fails never
// leaves a half-written file in place of a good one.
struct OutputFile {
  FileHandle stream;
  std::string target;     // the name asked for (host form)
  std::string temporary;  // empty: the stream writes to the target itself
};

// Opens `target` (converter form) for writing. An existing target that is
// not a regular file (a device, a pipe) is written directly, and so is one
// beside which no file can be made; a symbolic link is followed. The
// temporary file takes the permissions of the file it replaces.
std::optional<OutputFile> OpenOutputFile(const std::string& target);

// Closes the stream and puts the temporary file in place; false when either
// fails (the temporary file is then removed).
bool CommitOutputFile(OutputFile& file);

// Closes the stream and removes the temporary file, leaving the target as
// it was.
void DiscardOutputFile(OutputFile& file);
