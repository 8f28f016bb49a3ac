// Path conventions of the converter mapped to this host. The converter builds
// paths with a backslash separator; the host separates with '/'.
#pragma once
#include <string>

// A path written with backslash separators, in host form.
std::string HostPath(const std::string& path);

// `dir` and `file` joined with the host's separator.
std::string JoinPath(const std::string& dir, const std::string& file);

// Index of the last directory separator ('/' or '\\') in `path`, or npos.
std::string::size_type LastDirSeparator(const std::string& path);

// The configuration directory used when RTFPATH does not name one: the
// installed cfg/ beside the running executable if present, else the source
// tree's cfg/ recorded at build time.
std::string DefaultConfigDir();

// Whether a regular file exists and can be opened for reading.
bool FileReadable(const std::string& path);

// Whether both paths name one existing file (the same file system object).
bool SameFile(const std::string& a, const std::string& b);
