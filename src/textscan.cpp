/*
 * Walks LaTeX text without converting it and hands the commands outside comments to a visitor,
 * except \input and \include, which it follows in place. ScanText and ScanFile call each other,
 * and a false from the visitor passes back through both to end the whole scan. The visitor shares
 * the scan position, so arguments it moves past are not scanned again.
 */
#include "textscan.h"

#include <cctype>
#include <string>

#include "bounds.h"
#include "encode.h"
#include "unicode.h"

namespace {

bool ScanText(const std::string& text, const CommandVisitor& visit, int files);

// The file \input{name} or \include{name} names, scanned as LaTeX reads it
// there.
bool ScanFile(const std::string& name, const CommandVisitor& visit, int files) {
  // True means "carry on": a file skipped here or unreadable below must not end the scan. The
  // depth limit stops a file that inputs itself.
  if (files > 8 || name.empty()) return true;
  std::string text;
  std::string file = name;
  if (ReadInputFile(file, true, text) != InputRead::kRead) {
    file += ".tex";
    if (ReadInputFile(file, true, text) != InputRead::kRead) return true;
  }
  return ScanText(PrepareFileText(std::move(text), FileEncodingToRead()), visit, files + 1);
}

bool ScanText(const std::string& text, const CommandVisitor& visit, int files) {
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '%') {  // a comment runs to the line end
      const size_t end = text.find('\n', i);
      i = end == std::string::npos ? text.size() : end + 1;
      continue;
    }
    if (c != '\\') {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
    const std::string name = text.substr(i + 1, end - i - 1);
    i = name.empty() ? i + 2 : end;
    if (name.empty()) continue;
    if (name == "input" || name == "include") {
      const std::string file = NextTextGroup(text, i).value_or("");
      if (!ScanFile(file, visit, files)) return false;
      continue;
    }
    if (!visit(name, text, i)) return false;
  }
  return true;
}

}  // namespace

bool ScanTextCommands(const std::string& text, const CommandVisitor& visit) {
  return ScanText(text, visit, 0);
}

std::optional<std::string> TextGroupAt(const std::string& text, size_t open, size_t& end) {
  // The brace at `open` raises depth to 1, so {a{b}c} runs 1, 2, 1, 0 and yields a{b}c.
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      ++i;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      end = i + 1;
      return text.substr(open + 1, i - open - 1);
    }
  }
  return std::nullopt;
}

namespace {

size_t AfterBlanks(const std::string& text, size_t at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

}  // namespace

std::optional<std::string> NextTextGroup(const std::string& text, size_t& at) {
  const size_t open = AfterBlanks(text, at);
  if (open >= text.size() || text[open] != '{') return std::nullopt;
  // `at` is written only once the closing brace is found, so a failed read leaves it unmoved.
  return TextGroupAt(text, open, at);
}

std::optional<std::string> NextTextOption(const std::string& text, size_t& at) {
  const size_t open = AfterBlanks(text, at);
  if (open >= text.size() || text[open] != '[') return std::nullopt;
  int depth = 0;
  for (size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}') --depth;
    // With [a={x]y}] the first ] is met at depth 1 and kept as text.
    if (text[i] == ']' && depth <= 0) {
      at = i + 1;
      return text.substr(open + 1, i - open - 1);
    }
  }
  return std::nullopt;
}
