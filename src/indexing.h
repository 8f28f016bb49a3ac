// The index as the reader sees it before updating fields: the stored result
// of the INDEX field, from makeindex's .ind file when there is one, else
// from the document's own \index entries, sorted as makeindex sorts them.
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

// Writes the lines as the paragraphs of an index, each level indented
// further.
void WriteIndexLines(const std::vector<IndexLine>& lines);
