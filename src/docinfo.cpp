#include "docinfo.h"

#include <cctype>
#include <optional>
#include <string>

#include "body.h"
#include "preamble.h"
#include "util.h"

namespace {

// The position after the group that starts at or after `at` (past blanks);
// `at` itself when no group follows.
size_t SkipGroup(const std::string& text, size_t at) {
  size_t i = at;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i >= text.size() || text[i] != '{') return at;
  int depth = 0;
  for (; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '{') {
      ++depth;
    } else if (text[i] == '}' && --depth == 0) {
      return i + 1;
    }
  }
  return text.size();
}

void WriteProperty(const char* name, const std::optional<std::string>& latex) {
  if (!latex) return;
  const std::string text = PropertyText(*latex);
  if (text.empty()) return;
  fprintRTF("{\\%s ", name);
  for (char c : text) putRtfSourceChar(c);
  fprintRTF("}");
}

}  // namespace

std::string PropertyText(const std::string& latex) {
  std::string out;
  auto blank = [&out] {
    if (!out.empty() && out.back() != ' ') out += ' ';
  };
  for (size_t i = 0; i < latex.size();) {
    const char c = latex[i];
    if (c == '\\') {
      size_t end = i + 1;
      while (end < latex.size() && std::isalpha(static_cast<unsigned char>(latex[end]))) ++end;
      std::string word = latex.substr(i + 1, end - i - 1);
      if (word.empty()) {  // a control symbol: \\ breaks the line, \& is the sign
        const char symbol = i + 1 < latex.size() ? latex[i + 1] : '\0';
        if (symbol == '\\' || symbol == ',' || symbol == ' ') blank();
        else if (std::string("&%$#_{}").find(symbol) != std::string::npos && symbol) out += symbol;
        i += 2;
        continue;
      }
      if (word == "thanks" || word == "footnote") {
        i = SkipGroup(latex, end);
        continue;
      }
      if (word == "and") {
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += ", ";
      }
      i = end;
      while (i < latex.size() && latex[i] == ' ') ++i;
      continue;
    }
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    if (c == '~' || c == '\n' || c == '\t' || c == ' ') {
      blank();
    } else {
      out += c;
    }
    ++i;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void WriteDocumentInfo() {
  const struct tm date = DateOfRun();
  fprintRTF("{\\info");
  // hyperref's properties are the author's choice for the file; the title
  // page's text stands in for them
  auto given = [](const char* key, const std::optional<std::string>& fallback) {
    auto value = PreamblePdfInfo(key);
    return value ? value : fallback;
  };
  WriteProperty("title", given("pdftitle", PreambleTitle()));
  WriteProperty("subject", PreamblePdfInfo("pdfsubject"));
  WriteProperty("author", given("pdfauthor", PreambleAuthor()));
  WriteProperty("keywords", PreamblePdfInfo("pdfkeywords"));
  fprintRTF("{\\creatim\\yr%d\\mo%d\\dy%d\\hr%d\\min%d}}\n", date.tm_year + 1900, date.tm_mon + 1,
            date.tm_mday, date.tm_hour, date.tm_min);
}
