// The index as the reader sees it before updating fields: the stored result
// of the INDEX field, from makeindex's .ind file when there is one, else
// from LaTeX's .idx file or the document's own \index entries, sorted as
// makeindex sorts them.
#pragma once
#include <string>
#include <vector>

// One line of the index: level 0 an item, 1 a subitem, 2 a subsubitem, -1
// the space between letter groups. The text is LaTeX.
struct IndexLine {
  int level;
  std::string text;
};

// The lines of an .ind file: \item, \subitem, \subsubitem and \indexspace
// between \begin{theindex} and \end{theindex}.
std::vector<IndexLine> ParseIndFile(const std::string& text);

// The index of these \index arguments, without page numbers: levels split
// at '!', each sorted by its key (before '@', letters regardless of case)
// and shown as its display form, "|see{x}" and "|seealso{x}" as a
// reference after the entry, other page formats dropped, repeats merged,
// and a space between the groups of different first letters.
std::vector<IndexLine> BuildIndex(const std::vector<std::string>& entries);

// One \indexentry line of an .idx file: the \index argument and its page.
struct IndexedPage {
  std::string entry;
  std::string page;
};

// The \indexentry{entry}{page} lines of an .idx file, in order.
std::vector<IndexedPage> ParseIdxFile(const std::string& text);

// BuildIndex with each entry's pages after it, as makeindex lists them: in
// the order met, each once, a format (|textbf) around its page, a range
// (|( to |)) as "3--5"; an entry with |see shows the reference instead.
std::vector<IndexLine> BuildIndex(const std::vector<IndexedPage>& entries);

// Writes the lines as the paragraphs of an index, each level indented
// further.
void WriteIndexLines(const std::vector<IndexLine>& lines);
