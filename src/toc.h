// The contents and the lists of figures and tables, as word-processor
// fields whose stored result is what LaTeX made: the entries come from the
// .toc, .lof or .lot file LaTeX wrote, else from the \@writefile lines of
// the .aux file. Updating the fields rebuilds them from the heading styles.
#pragma once
#include <optional>
#include <string>
#include <vector>

// The file LaTeX or makeindex wrote beside the .aux file with this extension
// ("toc", "ind"), read as source files are; none when it cannot be read.
std::optional<std::string> ReadCompanionFile(const std::string& extension);

// One line of the contents as LaTeX wrote it (\contentsline).
struct ContentsEntry {
  std::string kind;    // chapter, section, figure ...
  std::string number;  // the \numberline argument; empty when unnumbered
  std::string title;   // LaTeX text
  std::string page;
};

// The \contentsline entries of `text`, in order; `list` ("toc", "lof",
// "lot") selects the \@writefile{list}{...} lines when the text is an .aux
// file's. Entries the parser cannot close are dropped.
std::vector<ContentsEntry> ParseContentsLines(const std::string& text, const std::string& list);

// The heading of a contents, list or index: the language word `word` set
// as an unnumbered chapter (a section in an article) is, on a new page in a
// book or report, but in no heading style, so the contents does not list it.
void WriteListHeading(const char* word);

// \tableofcontents (0), \listoffigures (1), \listoftables (2): the heading
// and a TOC field with the entries as its result.
void CmdTableOfContents(int code);
