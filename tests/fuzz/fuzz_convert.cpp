// libFuzzer entry: any bytes as a LaTeX document convert, or stop with a
// fatal error, into one whole RTF document; they never crash or hang.
#include <cstdint>
#include <cstdlib>

#include "fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The configuration comes from the build, whatever the environment says.
  static const bool unset = unsetenv("RTFPATH") == 0;
  (void)unset;
  std::string input = WriteFuzzFile("doc.tex", data, size);
  // PDF and PostScript helpers are not run: the fuzzer is for this program.
  ConvertAndCheck({"--no-convert", "-o", "doc.rtf", "-a", "none.aux", "-b", "none.bbl", input},
                  "doc.rtf");
  return 0;
}
