// libFuzzer entry: any bytes as a LaTeX document must convert or fail with a
// fatal error, never crash or hang.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "driver.h"
#include "util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string dir = [] {
    char pattern[] = "/tmp/lorvane-fuzz-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  static FILE* sink = fopen("/dev/null", "w");
  std::string input = dir + "/doc.tex";
  FILE* f = fopen(input.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  std::string output = dir + "/doc.rtf";
  std::string aux = dir + "/none.aux";
  std::string bbl = dir + "/none.bbl";
  const char* args[] = {"lorvane", "-o", output.c_str(), "-a", aux.c_str(),
                        "-b", bbl.c_str(), input.c_str(), nullptr};
  SetMessageStream(sink);
  // The run ends by writing a line feed to standard output.
  fflush(stdout);
  FILE* saved = stdout;
  stdout = sink;
  RunLorvane(8, const_cast<char**>(args));
  stdout = saved;

  // Whatever happened, the output is one RTF document: balanced groups and
  // no NUL byte.
  FILE* out = fopen(output.c_str(), "rb");
  if (!out) return 0;
  std::string rtf;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, out)) > 0) rtf.append(buffer, n);
  fclose(out);
  int depth = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    char c = rtf[i];
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '\0') abort();
    if (c == '{') ++depth;
    if (c == '}' && --depth < 0) abort();
  }
  if (depth != 0) abort();
  return 0;
}
