/*
 * Drives the converter inside the test process and reduces what it writes to something an
 * expectation can compare. There are two ways in. ConvertBody and ConvertTex put a document into a
 * TempDir, and RunIn runs the whole program there and collects status and messages. ModuleTest and
 * BodyTest instead set up a converter of their own, call its functions directly and read the RTF
 * from an output capture. RunIn changes the working directory and FixTheDate the environment, both
 * shared by the whole process, so conversions must not run on parallel threads.
 */
#include "harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cfg.h"
#include "commands.h"
#include "convert.h"
#include "driver.h"
#include "fieldsep.h"
#include "fonts.h"
#include "unicode.h"
#include "util.h"

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "lorvane-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so it needs a writable copy that ends in a NUL.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& content) const {
  fs::path p = fs::path(path_) / name;
  // Lets `name` hold subdirectories, such as "parts/one.tex".
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << content;
}

std::string TempDir::Read(const std::string& name) const {
  // A missing file reads as "", the same as an empty one; Exists() tells them apart.
  std::ifstream in(fs::path(path_) / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::Exists(const std::string& name) const { return fs::exists(fs::path(path_) / name); }

namespace {

std::string ReadStream(FILE* f) {
  std::string text;
  // Pending writes must reach the file before it is read. Reading runs from the start to the end,
  // which leaves the position where later messages are appended.
  fflush(f);
  rewind(f);
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

}  // namespace

RunResult RunIn(const TempDir& dir, const std::vector<std::string>& args) {
  return RunIn(dir.path(), args);
}

RunResult RunIn(const std::string& path, const std::vector<std::string>& args) {
  FixTheDate();
  std::vector<std::string> all = {"lorvane"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `all`, which must not grow or change after this loop.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  FILE* messages = tmpfile();
  auto old_cwd = fs::current_path();
  // Relative names in the arguments and in the document now resolve inside `path`.
  fs::current_path(path);
  RunResult result;
  result.status = RunLorvane(static_cast<int>(all.size()), argv.data(), messages);
  fs::current_path(old_cwd);
  result.messages = ReadStream(messages);
  fclose(messages);
  return result;
}

RunResult ConvertTex(const std::string& tex, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& files) {
  TempDir dir;
  dir.Write("doc.tex", tex);
  for (const auto& [name, content] : files) dir.Write(name, content);
  std::vector<std::string> all = args;
  // The input name goes last, after any options in `args`.
  all.push_back("doc.tex");
  RunResult result = RunIn(dir, all);
  // Only doc.rtf is looked for, so arguments that send the output elsewhere leave `rtf` empty.
  result.rtf_exists = dir.Exists("doc.rtf");
  if (result.rtf_exists) result.rtf = dir.Read("doc.rtf");
  return result;
}

RunResult ConvertBody(const std::string& body, const std::string& preamble,
                      const std::vector<std::string>& args) {
  // The line end before \end{document} keeps a comment on the body's last line from swallowing it.
  return ConvertTex("\\documentclass{article}\n" + preamble + "\\begin{document}\n" + body +
                        "\n\\end{document}\n",
                    args);
}

std::string AfterHeader(const std::string& rtf) {
  // the style sheet's names are header text, whether a \pard follows or not
  size_t from = rtf.find("{\\*\\cs10 ");
  from = from == std::string::npos ? 0 : from;
  auto at = rtf.find("\\pard", from);
  return rtf.substr(at == std::string::npos ? from : at);
}

std::string VisibleText(const std::string& rtf) {
  std::string text;
  for (size_t i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    // destinations, and the page heads a section break writes, are not text
    if (c == '{' && (rtf.compare(i, 3, "{\\*") == 0 || rtf.compare(i, 8, "{\\header") == 0 ||
                     rtf.compare(i, 8, "{\\footer") == 0)) {
      // Skips the whole group, nested ones included. Escaped braces are stepped over so that they
      // don't count.
      int depth = 0;
      for (; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') ++i;
        else if (rtf[i] == '{') ++depth;
        else if (rtf[i] == '}' && --depth == 0) break;
      }
    } else if (c == '\\' && rtf.compare(i, 2, "\\'") == 0 && i + 3 < rtf.size()) {
      // a code page 1252 byte
      const unsigned char byte =
          static_cast<unsigned char>(std::strtol(rtf.substr(i + 2, 2).c_str(), nullptr, 16));
      text += EncodeUtf8(Cp1252Character(byte));
      // "\'e9" is four characters: three are skipped here and one by the loop.
      i += 3;
    } else if (c == '\\' && rtf.compare(i, 2, "\\u") == 0 && i + 2 < rtf.size() &&
               (isdigit(static_cast<unsigned char>(rtf[i + 2])) || rtf[i + 2] == '-')) {
      // a Unicode escape and the fallback character after it
      size_t end = i + 2;
      long n = std::strtol(rtf.c_str() + end, nullptr, 10);
      if (rtf[end] == '-') ++end;
      while (end < rtf.size() && isdigit(static_cast<unsigned char>(rtf[end]))) ++end;
      text += EncodeUtf8(static_cast<char32_t>(n < 0 ? n + 65536 : n));
      i = end;  // the fallback character is skipped
    } else if (c == '\\' && i + 1 < rtf.size() && !isalpha(static_cast<unsigned char>(rtf[i + 1]))) {
      text += rtf[i + 1] == '~' ? ' ' : rtf[i + 1];
      ++i;
    } else if (c == '\\') {
      size_t end = i + 1;
      while (end < rtf.size() && isalpha(static_cast<unsigned char>(rtf[end]))) ++end;
      const std::string word = rtf.substr(i + 1, end - i - 1);
      while (end < rtf.size() && (isdigit(static_cast<unsigned char>(rtf[end])) || rtf[end] == '-'))
        ++end;
      // One blank after a control word only ends it and is not text; a second blank would be.
      if (end < rtf.size() && rtf[end] == ' ') ++end;
      if (word == "endash") text += "--";
      if (word == "emdash") text += "---";
      if (word == "ldblquote") text += "``";
      if (word == "rdblquote") text += "''";
      if (word == "lquote") text += "`";
      if (word == "rquote") text += "'";
      if (word == "tab") text += "\t";
      // Empty paragraphs leave no blank lines, and none opens the text. \pard doesn't match, since
      // the whole word is compared.
      if (word == "par" && !text.empty() && text.back() != '\n') text += "\n";
      i = end - 1;
    } else if (c == ' ') {
      if (!text.empty() && text.back() != ' ' && text.back() != '\n') text += c;
    } else if (c != '{' && c != '}' && c != '\n') {
      text += c;
    }
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

std::string VisibleBody(const std::string& rtf) {
  // the body starts on the line after the page setup
  size_t page = rtf.find("\\paperw");
  size_t start = page == std::string::npos ? 0 : rtf.find('\n', page);
  return VisibleText(rtf.substr(start == std::string::npos ? 0 : start + 1));
}

bool BracesBalanced(const std::string& rtf) {
  int depth = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    char c = rtf[i];
    if (c == '\\') {
      ++i;  // an escaped character, or the first letter of a control word
      continue;
    }
    if (c == '{') ++depth;
    // Failing at once matters for "}{", whose total would come back to zero.
    if (c == '}' && --depth < 0) return false;
  }
  return depth == 0;
}

// The final 0 keeps a value that is already set, so a date chosen by a test survives the call in
// RunIn.
void FixTheDate() { setenv("SOURCE_DATE_EPOCH", "1709596800", 0); }

void ModuleTest::SetUp() {
  FixTheDate();
  converter_ = std::make_unique<Converter>();
  // The scope is built on *converter_, so it comes second here and goes first in TearDown.
  scope_ = std::make_unique<ConverterScope>(*converter_);
  messages_ = tmpfile();
  SetMessageStream(messages_);
  ReadCfg();
  InitializeLatexLengths();
  InitializeDocumentFont(TexFontNumber("Roman"), 20, 13, 1);
  // Body text is written inside two groups, the one the header opens and
  // the one around \begin{document}; the font state starts there too.
  PushFontSettings();
  PushFontSettings();
  // Starts last, so the capture holds nothing from before the setup was complete.
  PushOutputCapture();
}

// Pops every capture still open, including those left by a test that stopped halfway, and detaches
// the message stream before its file is closed.
void ModuleTest::TearDown() {
  while (OutputCaptureActive()) PopOutputCapture();
  SetMessageStream(nullptr);
  if (messages_) fclose(messages_);
  messages_ = nullptr;
  scope_.reset();
  converter_.reset();
}

std::string ModuleTest::Output() {
  std::string text = PopOutputCapture();
  // A new capture starts at once, so each call returns only what was written since the previous
  // one.
  PushOutputCapture();
  return text;
}

void ModuleTest::StartAtFontSize(int size) {
  // Undoes the two pushes of SetUp, so that the new size is set at the base level and both levels
  // above start from it. Call it only while no other font settings are pushed.
  PopFontSettings();
  PopFontSettings();
  InitializeDocumentFont(-1, size, -1, -1);
  PushFontSettings();
  PushFontSettings();
}

std::string ModuleTest::Messages() {
  FlushMessages();
  // Unlike Output(), this clears nothing: each call returns all messages since SetUp.
  return ReadStream(messages_);
}

void BodyTest::SetUp() {
  ModuleTest::SetUp();
  PushEnvironment(PREAMBLE);
  PushEnvironment(DOCUMENT);
  SetTexMode(MODE_HORIZONTAL);
  // Drops anything the pushes and the mode change wrote, so the first Run() returns only its own
  // text.
  Output();
}

std::string BodyTest::Run(const std::string& text) {
  ConvertString(text);
  return Output();
}

char FieldSep() { return kFieldSeparator; }

std::string Sep(const std::string& pattern) {
  std::string result;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 4, "$SEP") == 0) {
      result += kFieldSeparator;
      // With the loop's own step this passes the four characters of "$SEP".
      i += 3;
    } else {
      result += pattern[i];
    }
  }
  return result;
}

std::string ExpandFonts(const std::string& pattern) {
  std::string text = Sep(pattern);
  for (auto [key, font] : {std::pair<const char*, const char*>{"$M", "MT Extra"}, {"$Y", "Symbol"}}) {
    std::string number = std::to_string(RtfFontNumber(font));
    // The search resumes where the number was put in. Digits hold no "$", so the loop moves on and
    // ends.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
      text.replace(at, 2, number);
  }
  return text;
}

bool EndsInFatal(const std::function<void()>& action) {
  // Only FatalError is caught; any other exception goes on to the test framework and fails the
  // test.
  try {
    action();
  } catch (const FatalError& error) {
    ReportFatal(error);
    return true;
  }
  return false;
}

bool InOrder(const std::string& text, const std::vector<std::string>& fragments) {
  size_t at = 0;
  for (const std::string& fragment : fragments) {
    at = text.find(fragment, at);
    if (at == std::string::npos) return false;
    // Matches cannot overlap: "aba" does not hold "ab" and then "ba". Taking the earliest match
    // each time leaves the most text for the rest.
    at += fragment.size();
  }
  return true;
}

// For "{\fs20 hyperlink" the brace, the control word with its number and the blank are passed
// over, and the result is "HYPERLINK". It is "" when something other than a letter comes next.
std::string InstructionWord(const std::string& rtf, size_t at) {
  size_t i = at;
  while (i < rtf.size()) {
    if (rtf[i] == '{' || rtf[i] == ' ') {
      ++i;
    } else if (rtf[i] == '\\' && i + 1 < rtf.size() &&
               isalpha(static_cast<unsigned char>(rtf[i + 1]))) {
      ++i;
      while (i < rtf.size() && (isalnum(static_cast<unsigned char>(rtf[i])) || rtf[i] == '-')) ++i;
    } else {
      break;
    }
  }
  size_t end = i;
  while (end < rtf.size() && isalpha(static_cast<unsigned char>(rtf[end]))) ++end;
  std::string word = rtf.substr(i, end - i);
  for (char& c : word) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return word;
}
