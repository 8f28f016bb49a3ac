// libFuzzer entry for the configuration files: the first byte picks the
// file, the rest is its text; the others come from the build's cfg/. A
// document that uses each table's entries is converted with it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "fuzz_run.h"

namespace {

struct CfgFile {
  const char* name;
  const char* option;  // the -i language that reads it, or null
};

constexpr CfgFile kFiles[] = {
    {"direct.cfg", nullptr}, {"fonts.cfg", nullptr},  {"ignore.cfg", nullptr},
    {"english.cfg", nullptr}, {"german.cfg", "german"}, {"french.cfg", "french"},
};

constexpr char kDocument[] =
    "\\documentclass{report}\n\\usepackage{makeidx}\n\\title{T}\\author{A}\n"
    "\\begin{document}\n\\maketitle\n\\tableofcontents\n\\chapter{One}\\label{c}\n"
    "\\textsf{sans} \\texttt{mono} {\\sc caps} \\today, \\ref{c}.\n"
    "\\begin{figure}\\caption{F}\\end{figure}\\begin{table}\\caption{T}\\end{table}\n"
    "\\begin{abstract}x\\end{abstract}\n\\appendix\\chapter{Two}\n"
    "\\begin{thebibliography}{9}\\bibitem{k}K.\\end{thebibliography}\n"
    "\\end{document}\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::string dir = FuzzDir();
  static const bool set = setenv("RTFPATH", dir.c_str(), 1) == 0;
  (void)set;
  const CfgFile& file = kFiles[data[0] % (sizeof kFiles / sizeof kFiles[0])];
  // Only one file of the directory is the fuzzer's at a time.
  for (const CfgFile& other : kFiles) remove((dir + "/" + other.name).c_str());
  WriteFuzzFile(file.name, data + 1, size - 1);
  std::string input = WriteFuzzFile("doc.tex", kDocument, sizeof kDocument - 1);
  std::vector<std::string> args = {"-o", "doc.rtf"};
  if (file.option) args.insert(args.end(), {"-i", file.option});
  args.push_back(input);
  ConvertAndCheck(args, "doc.rtf", true);
  return 0;
}
