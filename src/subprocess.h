// Running a helper program without a shell, and a private scratch directory
// for what it writes.
#pragma once
#include <string>
#include <vector>

// The full path of `program` found on PATH as an executable regular file;
// empty when there is none.
std::string FindProgram(const std::string& program);

// Runs the program at `path` with `args` (args[0] is its name) as its
// argument vector: no shell, standard input, output and error on /dev/null.
// A run longer than `timeout_seconds` is killed. Returns an empty string
// when the program exited with status 0, else what went wrong.
std::string RunProgram(const std::string& path, const std::vector<std::string>& args,
                       int timeout_seconds);

// A fresh directory only this user can enter, removed with everything in it
// when the object goes. path() is empty when none could be made.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
