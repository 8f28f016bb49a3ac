// libFuzzer entry for the .aux and .bbl readers: the bytes before the first
// form feed are the .aux file, the rest the .bbl file, read for a document
// that cites and refers to every key the .aux defines.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_run.h"

namespace {

// A key that stays one argument in the document: no group, command, comment
// or line end in it.
bool PlainKey(const std::string& key) {
  return !key.empty() && key.size() <= 64 && key.find_first_of("{}\\%#\r\n") == std::string::npos;
}

// \ref and \pageref for each \newlabel key, \cite for each \bibcite key.
std::string References(const std::string& aux) {
  static const struct {
    const char* entry;
    const char* use;
  } kinds[] = {{"\\newlabel{", "\\ref{%}, \\pageref{%}.\n"}, {"\\bibcite{", "\\cite{%}.\n"}};
  std::string text;
  for (const auto& kind : kinds) {
    const std::string entry = kind.entry;
    int found = 0;
    for (size_t at = aux.find(entry); at != std::string::npos && found < 16;
         at = aux.find(entry, at + 1)) {
      size_t from = at + entry.size();
      size_t close = aux.find('}', from);
      if (close == std::string::npos) break;
      std::string key = aux.substr(from, close - from);
      if (!PlainKey(key)) continue;
      ++found;
      for (const char* c = kind.use; *c; ++c) {
        if (*c == '%')
          text += key;
        else
          text += *c;
      }
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool unset = unsetenv("RTFPATH") == 0;
  (void)unset;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t split = bytes.find('\f');
  const std::string aux = bytes.substr(0, split);
  const std::string bbl = split == std::string::npos ? std::string() : bytes.substr(split + 1);
  WriteFuzzFile("doc.aux", aux.data(), aux.size());
  WriteFuzzFile("doc.bbl", bbl.data(), bbl.size());
  const std::string tex = "\\documentclass{article}\n\\begin{document}\n"
                          "See \\ref{sec:intro} and \\cite[p.~2]{knuth84,lamport94}.\n" +
                          References(aux) +
                          "\\bibliographystyle{plain}\n\\bibliography{refs}\n\\end{document}\n";
  std::string input = WriteFuzzFile("doc.tex", tex.data(), tex.size());
  ConvertAndCheck({"-o", "doc.rtf", input}, "doc.rtf");
  return 0;
}
