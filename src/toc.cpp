#include "toc.h"

#include <cstdio>
#include <optional>
#include <string>

#include "cfg.h"
#include "convert.h"
#include "converter.h"
#include "counters.h"
#include "encode.h"
#include "files.h"
#include "lengths.h"
#include "paragraphs.h"
#include "parser.h"
#include "platform.h"
#include "preamble.h"
#include "styles.h"
#include "unicode.h"
#include "util.h"

namespace {

// The group that opens at text[open] ('{'), without its braces; `end` is set
// past its closing brace. None when it never closes.
std::optional<std::string> GroupAt(const std::string& text, size_t open, size_t& end) {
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

// The next group at or after `at`, past blanks only.
std::optional<std::string> NextGroup(const std::string& text, size_t& at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r')) ++at;
  if (at >= text.size() || text[at] != '{') return std::nullopt;
  return GroupAt(text, at, at);
}

void EraseAll(std::string& text, const std::string& word) {
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at))
    text.erase(at, word.size());
}

// Splits "\numberline {1.2}Title" into the number and the title, and drops
// the commands LaTeX's writing of the file added around the title.
ContentsEntry MakeEntry(const std::string& kind, std::string title, const std::string& page) {
  ContentsEntry entry{kind, "", "", page};
  const size_t at = title.find("\\numberline");
  if (at != std::string::npos) {
    size_t end = at + 11;
    if (auto number = NextGroup(title, end)) {
      entry.number = *number;
      title.erase(at, end - at);
    }
  }
  for (const char* word : {"\\ignorespaces ", "\\ignorespaces", "\\protect ", "\\protect"})
    EraseAll(title, word);
  // a caption's text stands in a group of its own
  if (title.size() >= 2 && title.front() == '{' && title.back() == '}') {
    size_t end = 0;
    if (GroupAt(title, 0, end) && end == title.size()) title = title.substr(1, title.size() - 2);
  }
  entry.title = title;
  return entry;
}

// The depth LaTeX gives each kind of entry; tocdepth hides the deeper ones.
int EntryDepth(const std::string& kind) {
  static const char* const kKinds[] = {"part",          "chapter",   "section",
                                       "subsection",    "subsubsection",
                                       "paragraph",     "subparagraph"};
  for (int i = 0; i < 7; ++i)
    if (kind == kKinds[i]) return i - 1;
  return 1;  // figures and tables sit at the depth of a section
}

// The outline level of an entry's kind, as its heading has it.
int EntryOutline(const std::string& kind) { return HeadingOutlineLevel(EntryDepth(kind) + 2); }

void WriteEntry(const ContentsEntry& entry, int width) {
  const int outline = EntryOutline(entry.kind);
  const bool strong = entry.kind == "part" || entry.kind == "chapter";
  // each level is indented further; chapters bold, the rest with a dot leader
  fprintRTF("{\\pard");
  CmdIndent(1);
  CmdStartParagraph(0);
  fprintRTF("\\ql\\li%d\\sb%d\\tqr%s\\tx%d ", (outline - 1) * 360, strong ? 120 : 0,
            strong ? "" : "\\tldot", width);
  if (strong) fprintRTF("\\b ");
  if (!entry.number.empty()) {
    ConvertString(entry.number);
    fprintRTF("  ");
  }
  ConvertString(entry.title);
  fprintRTF("\\tab ");
  ConvertString(entry.page);
  CmdEndParagraph(0);
  fprintRTF("}");
}

}  // namespace

// The text of the file `name`, read as source files are; none when it cannot
// be read.
static std::optional<std::string> ReadFileText(const std::string& name) {
  if (name.empty()) return std::nullopt;
  FileHandle f(fopen(HostPath(name).c_str(), "rb"));
  if (!f) return std::nullopt;
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f.get())) > 0) text.append(buffer, n);
  return PrepareFileText(std::move(text), FileEncodingToRead());
}

namespace {

// The file beside the .aux file with the extension `list`; empty when the
// .aux file's name has no extension to replace.
std::string SiblingFile(const std::string& aux, const std::string& list) {
  const size_t dot = aux.rfind('.');
  const size_t slash = aux.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return aux.substr(0, dot + 1) + list;
}

}  // namespace

std::optional<std::string> ReadCompanionFile(const std::string& extension) {
  return ReadFileText(SiblingFile(Flags().aux_name, extension));
}

void WriteListHeading(const char* word) {
  CmdEndParagraph(0);
  // like an unnumbered chapter or section, but in no heading style: the
  // contents does not list itself
  if (DocumentType() == 1) {
    fprintRTF("{\\plain\\b\\fs32 ");
  } else {
    fprintRTF("\\page{\\plain\\b\\fs40\\kerning28 ");
  }
  CmdIndent(1);
  CmdStartParagraph(0);
  ConvertBabelName(word);
  CmdEndParagraph(0);
  fprintRTF("}");
}

std::vector<ContentsEntry> ParseContentsLines(const std::string& text, const std::string& list) {
  std::vector<ContentsEntry> entries;
  const std::string writefile = "\\@writefile{" + list + "}";
  const std::string contents = "\\contentsline";
  const bool aux = text.find("\\@writefile") != std::string::npos;
  for (size_t at = text.find(contents); at != std::string::npos; at = text.find(contents, at)) {
    if (aux) {
      const size_t line = text.rfind('\n', at);
      const size_t start = line == std::string::npos ? 0 : line + 1;
      if (text.compare(start, writefile.size(), writefile) != 0) {
        at += contents.size();
        continue;
      }
    }
    at += contents.size();
    auto kind = NextGroup(text, at);
    if (!kind) continue;
    auto title = NextGroup(text, at);
    if (!title) continue;
    auto page = NextGroup(text, at);
    if (!page) continue;
    entries.push_back(MakeEntry(*kind, *title, *page));
  }
  return entries;
}

void CmdTableOfContents(int code) {
  static const char* const kLists[] = {"toc", "lof", "lot"};
  static const char* const kNames[] = {"CONTENTSNAME", "LISTFIGURENAME", "LISTTABLENAME"};
  if (code < 0 || code > 2) return;
  const std::string list = kLists[code];

  std::vector<ContentsEntry> entries;
  if (auto own = ReadCompanionFile(list))
    entries = ParseContentsLines(*own, list);
  else if (auto aux = ReadFileText(Flags().aux_name))
    entries = ParseContentsLines(*aux, list);
  else
    diagnostics(1, "No .%s or .aux file: the %s is empty until fields are updated",
                list.c_str(), code == 0 ? "contents" : "list");

  // LaTeX's own defaults: sections down to subsubsection in an article, to
  // subsection in a report or book
  const int depth = CounterExists("tocdepth") ? getCounter("tocdepth")
                                               : (DocumentType() == 1 ? 3 : 2);
  WriteListHeading(kNames[code]);
  if (code == 0)
    fprintRTF("{\\field{\\*\\fldinst{TOC \\\\o \"1-%d\" \\\\h}}{\\fldrslt{",
              HeadingOutlineLevel(depth + 2));
  else
    fprintRTF("{\\field{\\*\\fldinst{TOC \\\\h \\\\c \"%s\"}}{\\fldrslt{",
              code == 1 ? "Figure" : "Table");
  const int width = getLength("textwidth");
  for (const ContentsEntry& entry : entries)
    if (code != 0 || EntryDepth(entry.kind) <= depth) WriteEntry(entry, width);
  fprintRTF("}}}\n");
}
