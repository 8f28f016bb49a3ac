// The contents and the lists of figures and tables, as word-processor
// fields whose stored result is what LaTeX made: the entries come from the
// .toc, .lof or .lot file LaTeX wrote, else from the \@writefile lines of
// the .aux file. Updating the fields rebuilds them from the heading styles.
#pragma once
#include <map>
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

// The bookmark that a contents or list entry links to and that its heading
// or caption carries: made of the entry's kind and number, or of its title
// when it has no number (and for parts, which the files number in roman),
// so that the links still meet when LaTeX's files hold entries this
// conversion makes no heading for. `seen` counts the names given; a repeat
// has its count added, as the same repeat in the files has.
std::string ContentsBookmark(const std::string& kind, const std::string& number,
                             const std::string& title, std::map<std::string, int>& seen);

// The bookmark of the heading or caption being written, named as
// ContentsBookmark names it, the repeats counted over the whole conversion.
std::string NextContentsBookmark(const std::string& kind, const std::string& number,
                                 const std::string& title);

// The heading of a contents, list or index: the language word `word` set
// as an unnumbered chapter (a section in an article) is, on a new page in a
// book or report, but in no heading style, so the contents does not list it.
void WriteListHeading(const char* word);

// \tableofcontents (0), \listoffigures (1), \listoftables (2): the heading
// and a TOC field with the entries as its result.
void CmdTableOfContents(int code);
