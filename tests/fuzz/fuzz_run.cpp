#include "fuzz_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "driver.h"
#include "util.h"

namespace {

[[noreturn]] void SetupFailed(const char* what) {
  perror(what);
  abort();
}

std::string MakeDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lorvane-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) SetupFailed("lorvane fuzz: mkdtemp");
  return pattern;
}

void RemoveDir() {
  std::error_code ignored;
  std::filesystem::remove_all(FuzzDir(), ignored);
}

FILE* Sink() {
  static FILE* sink = fopen("/dev/null", "w");
  if (!sink) SetupFailed("lorvane fuzz: /dev/null");
  return sink;
}

bool ReadFile(const std::string& path, std::string& text) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  fclose(f);
  return true;
}

// Groups balance, counted as an RTF reader counts them: a backslash takes
// the next character with it.
bool WholeRtf(const std::string& rtf) {
  if (rtf.compare(0, 6, "{\\rtf1") != 0) return false;
  int depth = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    char c = rtf[i];
    if (c == '\\') {
      ++i;
    } else if (c == '\0') {
      return false;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth < 0) {
      return false;
    }
  }
  return depth == 0;
}

}  // namespace

const std::string& FuzzDir() {
  static const std::string dir = MakeDir();
  // Registered after the name is made, so it runs before the name is gone.
  static const int registered = atexit(RemoveDir);
  (void)registered;
  return dir;
}

std::string WriteFuzzFile(const std::string& name, const void* data, size_t size) {
  std::string path = FuzzDir() + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) SetupFailed(path.c_str());
  if (fwrite(data, 1, size, f) != size || fclose(f) != 0) SetupFailed(path.c_str());
  return path;
}

void ConvertAndCheck(const std::vector<std::string>& args, const std::string& output,
                     bool output_optional) {
  // Relative names in the document stay inside the directory; the fuzzer's
  // own relative names (its corpus) must still work after the run.
  static const int home = open(".", O_RDONLY | O_DIRECTORY);
  if (home < 0) SetupFailed("lorvane fuzz: working directory");
  if (chdir(FuzzDir().c_str()) != 0) SetupFailed(FuzzDir().c_str());
  // A document that stops before its output opens must not be judged by the
  // previous run's file.
  const std::string output_path = FuzzDir() + "/" + output;
  remove(output_path.c_str());

  std::vector<std::string> all = {"lorvane"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // The run ends by writing a line feed to standard output.
  fflush(stdout);
  FILE* saved = stdout;
  stdout = Sink();
  int status = RunLorvane(static_cast<int>(all.size()), argv.data(), Sink());
  stdout = saved;
  if (fchdir(home) != 0) SetupFailed("lorvane fuzz: working directory");

  if (status != 0 && status != 1) abort();
  std::string rtf;
  if (!ReadFile(output_path, rtf)) {
    if (output_optional && status == 1) return;
    abort();
  }
  if (!WholeRtf(rtf)) abort();
}
