// Test helpers: run conversions in-process and look at what they wrote.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "converter.h"

struct RunResult {
  int status = 0;
  std::string rtf;       // the output file ("" when none was written)
  std::string messages;  // everything written to the message stream
  bool rtf_exists = false;
};

// A fresh temporary directory, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& content) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

// Every conversion of the tests runs on 5 March 2024 (SOURCE_DATE_EPOCH), so
// that \today is known; a test that sets another date puts it back itself.
void FixTheDate();

// Runs RunLorvane with `args` (program name added in front) inside `dir`:
// the working directory is changed to it for the run.
RunResult RunIn(const TempDir& dir, const std::vector<std::string>& args);
// The same in the directory `path`.
RunResult RunIn(const std::string& path, const std::vector<std::string>& args);

// Writes `tex` as doc.tex (plus any `files`, by name) into a fresh directory
// and converts it with `args` followed by "doc.tex".
RunResult ConvertTex(const std::string& tex, const std::vector<std::string>& args = {},
                     const std::map<std::string, std::string>& files = {});

// `body` inside a minimal article: \documentclass{article}, then `preamble`,
// then \begin{document}, body, \end{document}.
RunResult ConvertBody(const std::string& body, const std::string& preamble = "",
                      const std::vector<std::string>& args = {});

// The part of an RTF document after its header: from the first \pard after
// the style sheet on, or from the style sheet's end when there is none.
std::string AfterHeader(const std::string& rtf);

// The text a reader sees in an RTF fragment: field instructions, bookmarks
// and control words dropped, an escaped character kept (a tie as a blank, a
// code page or Unicode escape as its character in UTF-8),
// dashes and quotes as LaTeX writes them, a paragraph end as a line end,
// runs of blanks as one.
std::string VisibleText(const std::string& rtf);
// VisibleText of a whole document's body: what follows the page setup.
std::string VisibleBody(const std::string& rtf);

// The first word of the field instruction whose \fldinst ends at `at`,
// upper-cased: groups, blanks and control words before it are passed over.
std::string InstructionWord(const std::string& rtf, size_t at);

// Whether `fragments` occur in `text` in this order, one after another's end.
bool InOrder(const std::string& text, const std::vector<std::string>& fragments);

// Whether every '{' has its '}' (escaped braces not counted) and the depth
// never goes below zero.
bool BracesBalanced(const std::string& rtf);

// Fixture for tests of a module's functions: a converter of its own, the level
// stack initialised, the default lengths, counters and document font set up,
// the font state two groups deep (as body text is), the
// RTF output captured in memory and the messages in a file. Output() returns (and
// clears) the RTF written so far.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Output();
  std::string Messages();
  // Restarts the font state as for a document of `size` half-points.
  void StartAtFontSize(int size);

 private:
  FILE* messages_ = nullptr;
  std::unique_ptr<Converter> converter_;
  std::unique_ptr<ConverterScope> scope_;
};

// ModuleTest in the body of a document: the preamble and body command tables
// pushed, horizontal mode, nothing written yet. Run() converts a text and
// returns what it wrote.
class BodyTest : public ModuleTest {
 protected:
  void SetUp() override;
  std::string Run(const std::string& text);
};

// Runs `action` and tells whether it ended in a fatal error; that error's
// message is then written as the driver writes it, so Messages() shows it.
bool EndsInFatal(const std::function<void()>& action);

// The character that separates EQ field arguments in this build.
char FieldSep();

// Replaces every "," written as `$SEP` in `pattern` by this build's field
// separator, so one expectation serves both builds.
std::string Sep(const std::string& pattern);

// Sep(), and "$M" and "$Y" replaced by the font numbers of MT Extra and
// Symbol.
std::string ExpandFonts(const std::string& pattern);
