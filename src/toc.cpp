#include "toc.h"

#include <cctype>
#include <map>
#include <optional>
#include <string>

#include "cfg.h"
#include "convert.h"
#include "converter.h"
#include "bounds.h"
#include "counters.h"
#include "docinfo.h"
#include "encode.h"
#include "files.h"
#include "headings.h"
#include "lengths.h"
#include "paragraphs.h"
#include "parser.h"
#include "preamble.h"
#include "styles.h"
#include "textscan.h"
#include "unicode.h"
#include "util.h"

// This module's part of a converter: what one conversion changes here.
struct TocState {
  std::map<std::string, int> bookmarks;  // the contents bookmarks given, counted
  bool warned = false;                   // about contents made without LaTeX's files
};

TocState* NewState(TocState*) { return new TocState(); }
void DeleteState(TocState* state) { delete state; }

namespace {

TocState& S() { return *ActiveConverter().toc; }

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
    if (auto number = NextTextGroup(title, end)) {
      entry.number = *number;
      title.erase(at, end - at);
    }
  }
  for (const char* word : {"\\ignorespaces ", "\\ignorespaces", "\\protect ", "\\protect"})
    EraseAll(title, word);
  // a caption's text stands in a group of its own
  if (title.size() >= 2 && title.front() == '{' && title.back() == '}') {
    size_t end = 0;
    if (TextGroupAt(title, 0, end) && end == title.size()) title = title.substr(1, title.size() - 2);
  }
  entry.title = title;
  return entry;
}

// The sectioning commands, outermost first, as LaTeX names their entries.
constexpr const char* kLevelNames[] = {"part",          "chapter",   "section",
                                       "subsection",    "subsubsection",
                                       "paragraph",     "subparagraph"};
constexpr int kLevels = 7;

// The depth LaTeX gives each kind of entry; tocdepth hides the deeper ones.
int EntryDepth(const std::string& kind) {
  for (int i = 0; i < kLevels; ++i)
    if (kind == kLevelNames[i]) return i - 1;
  return 1;  // figures and tables sit at the depth of a section
}

// The outline level of an entry's kind, as its heading has it.
int EntryOutline(const std::string& kind) { return HeadingOutlineLevel(EntryDepth(kind) + 2); }

// One line of a contents or list; `bookmark` is the place it links to.
void WriteEntry(const ContentsEntry& entry, int width, const std::string& bookmark) {
  const int outline = EntryOutline(entry.kind);
  const bool strong = entry.kind == "part" || entry.kind == "chapter";
  // each level is indented further; chapters bold, the rest with a dot leader
  fprintRTF("{\\pard");
  CmdIndent(1);
  CmdStartParagraph(0);
  fprintRTF("\\ql\\li%d\\sb%d\\tqr%s\\tx%d ", (outline - 1) * 360, strong ? 120 : 0,
            strong ? "" : "\\tldot", width);
  if (strong) fprintRTF("\\b ");
  // the whole line is the link, as a word processor makes it
  fprintRTF("{\\field{\\*\\fldinst{HYPERLINK \\\\l \"%s\"}}{\\fldrslt{", bookmark.c_str());
  if (!entry.number.empty()) {
    ConvertString(entry.number);
    fprintRTF("  ");
  }
  ConvertString(entry.title);
  if (!entry.page.empty()) {
    fprintRTF("\\tab ");
    ConvertString(entry.page);
  }
  fprintRTF("}}}");
  CmdEndParagraph(0);
  fprintRTF("}");
}

// What LaTeX would number the headings ahead with: it starts from the
// counters as they stand where the contents is written.
struct HeadingScan {
  std::vector<ContentsEntry> entries;
  int value[kLevels] = {};
  bool chapters = false;  // book and report number sections within chapters
  bool appendix = false;
  bool unnumbered_chapters = false;
  int secnumdepth = 3;
  bool ended = false;  // \end{document} met
  // the captions' counters, and the figure environments open: a caption
  // elsewhere counts as a table's, as the conversion counts it
  int figures = 0;
  int tables = 0;
  int in_figure = 0;
};

// The number the heading at `level` (0 part ... 6 subparagraph) shows.
std::string ScanNumber(const HeadingScan& scan, int level) {
  const int value = scan.value[level];
  if (level == 0) return FormatCounterValue(value, 4);
  const bool lettered = scan.appendix && level == (scan.chapters ? 1 : 2);
  const std::string own = FormatCounterValue(value, lettered ? 2 : 0);
  if (level == 1 || (level == 2 && !scan.chapters)) return own;
  return ScanNumber(scan, level - 1) + "." + own;
}

void ScanHeading(HeadingScan& scan, int level, bool starred, const std::string& title) {
  if (starred) return;  // a starred heading stays out of the contents
  const bool numbered = (level == 0 || scan.secnumdepth >= level - 1) &&
                        !(level == 1 && scan.unnumbered_chapters);
  std::string number;
  if (numbered) {
    ++scan.value[level];
    if (level > 0)
      for (int lower = level + 1; lower < kLevels; ++lower) scan.value[lower] = 0;
    number = ScanNumber(scan, level);
    if (level == 1 && scan.chapters) scan.figures = scan.tables = 0;  // numbered per chapter
  }
  scan.entries.push_back({kLevelNames[level], number, title, ""});
}

void ScanCaption(HeadingScan& scan, const std::string& title) {
  const bool figure = scan.in_figure > 0;
  const int value = figure ? ++scan.figures : ++scan.tables;
  const std::string own = std::to_string(value);
  scan.entries.push_back({figure ? "figure" : "table",
                          scan.chapters ? ScanNumber(scan, 1) + "." + own : own, title, ""});
}

bool IsFigureEnvironment(const std::string& name) { return name == "figure" || name == "figure*"; }

// The [..] argument at `at`, if one starts there; `at` is set past it.
// False when it never closes.
bool ShortTitle(const std::string& text, size_t& at, std::optional<std::string>& title) {
  if (at >= text.size() || text[at] != '[') return true;
  const size_t close = text.find(']', at);
  if (close == std::string::npos) return false;
  title = text.substr(at + 1, close - at - 1);
  at = close + 1;
  return true;
}

// The position after the blanks at `at`.
size_t SkipBlanks(const std::string& text, size_t at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

// What the text ahead holds for the contents and the lists, read into
// `scan` up to the end of the document.
bool ScanForEntries(const std::string& name, const std::string& text, size_t& i,
                    HeadingScan& scan) {
  int level = -1;
  for (int l = 0; l < kLevels; ++l)
    if (name == kLevelNames[l]) level = l;
  if (level >= 0) {
    size_t at = SkipBlanks(text, i);
    const bool starred = at < text.size() && text[at] == '*';
    if (starred) at = SkipBlanks(text, at + 1);
    std::optional<std::string> short_title;  // what the contents shows
    if (!ShortTitle(text, at, short_title)) return false;
    auto title = NextTextGroup(text, at);
    if (!title) return true;
    i = at;
    ScanHeading(scan, level, starred, short_title.value_or(*title));
  } else if (name == "caption") {
    size_t at = SkipBlanks(text, i);
    if (at < text.size() && text[at] == '*') return true;  // listed nowhere
    std::optional<std::string> short_title;
    if (!ShortTitle(text, at, short_title)) return false;
    auto title = NextTextGroup(text, at);
    if (!title) return true;
    i = at;
    ScanCaption(scan, short_title.value_or(*title));
  } else if (name == "addcontentsline") {
    size_t at = i;
    auto list = NextTextGroup(text, at);
    auto kind = list ? NextTextGroup(text, at) : std::nullopt;
    auto entry = kind ? NextTextGroup(text, at) : std::nullopt;
    if (!entry) return true;
    i = at;
    if (*list == "toc") scan.entries.push_back(MakeEntry(*kind, *entry, ""));
  } else if (name == "appendix") {
    scan.appendix = true;
    for (int l = scan.chapters ? 1 : 2; l < kLevels; ++l) scan.value[l] = 0;
  } else if (name == "frontmatter" || name == "backmatter" || name == "mainmatter") {
    scan.unnumbered_chapters = name != "mainmatter";
  } else if (name == "end") {
    size_t at = i;
    auto environment = NextTextGroup(text, at);
    if (!environment) return true;
    scan.ended = *environment == "document";
    if (IsFigureEnvironment(*environment) && scan.in_figure > 0) --scan.in_figure;
  } else if (name == "begin") {
    // verbatim text holds no headings
    size_t at = i;
    auto environment = NextTextGroup(text, at);
    if (!environment) return true;
    if (IsFigureEnvironment(*environment)) ++scan.in_figure;
    for (const char* verbatim : {"verbatim", "Verbatim", "lstlisting", "comment"}) {
      if (*environment != verbatim) continue;
      const size_t close = text.find("\\end{" + *environment + "}", at);
      at = close == std::string::npos ? text.size() : close;
    }
    i = at;
  }
  return !scan.ended;
}

int CounterOrZero(const char* name) { return CounterExists(name) ? getCounter(name) : 0; }

// The entries of the list `list` ("toc", "lof", "lot") as the headings or
// captions still to be converted will make them, numbered as LaTeX numbers
// them, without page numbers.
std::vector<ContentsEntry> EntriesAhead(const std::string& list) {
  HeadingScan scan;
  scan.chapters = DocumentType() == 2 || DocumentType() == 3;
  scan.secnumdepth = getCounter("secnumdepth");
  for (int l = 0; l < kLevels; ++l) scan.value[l] = CounterOrZero(kLevelNames[l]);
  scan.figures = CounterOrZero("figure");
  scan.tables = CounterOrZero("table");
  ScanTextCommands(UnreadSourceText(),
                   [&scan](const std::string& name, const std::string& text, size_t& at) {
                     return ScanForEntries(name, text, at, scan);
                   });
  std::vector<ContentsEntry> entries;
  for (ContentsEntry& entry : scan.entries) {
    const char* in = entry.kind == "figure" ? "lof" : entry.kind == "table" ? "lot" : "toc";
    if (list == in) entries.push_back(std::move(entry));
  }
  return entries;
}

// The characters of `text` a bookmark name may hold: letters and digits,
// the rest as one underscore.
void AppendNamePart(std::string& name, const std::string& text) {
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
}

}  // namespace

// The text of the file `name`, read as source files are; none when it cannot
// be read.
static std::optional<std::string> ReadFileText(const std::string& name) {
  if (name.empty()) return std::nullopt;
  std::string text;
  if (ReadInputFile(name, false, text) != InputRead::kRead) return std::nullopt;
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
    // a page and heads of its own, as LaTeX's \chapter* gives it
    const char* name = SearchRtfCmd(word, CFG_LANGUAGE);
    StartChapterSection(name ? std::optional<std::string>(name) : std::nullopt);
    fprintRTF("{\\plain\\b\\fs40\\kerning28 ");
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
    auto kind = NextTextGroup(text, at);
    if (!kind) continue;
    auto title = NextTextGroup(text, at);
    if (!title) continue;
    auto page = NextTextGroup(text, at);
    if (!page) continue;
    entries.push_back(MakeEntry(*kind, *title, *page));
  }
  return entries;
}

std::string ContentsBookmark(const std::string& kind, const std::string& number,
                             const std::string& title, std::map<std::string, int>& seen) {
  std::string name = "_Toc_";
  AppendNamePart(name, kind);
  name += '_';
  AppendNamePart(name, number.empty() || kind == "part" ? PropertyText(title) : number);
  // word processors take names of up to 40 characters
  if (name.size() > 36) name.resize(36);
  const int repeat = ++seen[name];
  if (repeat > 1) name += "_" + std::to_string(repeat);
  return name;
}

std::string NextContentsBookmark(const std::string& kind, const std::string& number,
                                 const std::string& title) {
  return ContentsBookmark(kind, number, title, S().bookmarks);
}

void CmdTableOfContents(int code) {
  static const char* const kLists[] = {"toc", "lof", "lot"};
  static const char* const kNames[] = {"CONTENTSNAME", "LISTFIGURENAME", "LISTTABLENAME"};
  if (code < 0 || code > 2) return;
  const std::string list = kLists[code];

  std::vector<ContentsEntry> entries;
  std::optional<std::string> aux;
  if (auto own = ReadCompanionFile(list)) {
    entries = ParseContentsLines(*own, list);
  } else if ((aux = ReadFileText(Flags().aux_name)) &&
             aux->find("\\@writefile{" + list + "}") != std::string::npos) {
    entries = ParseContentsLines(*aux, list);
  } else {
    // an .aux file without the list's lines tells nothing of it: LaTeX
    // writes them for every heading and caption
    entries = EntriesAhead(list);
    if (!S().warned)
      diagnostics(1, "No .%s file or .aux entries: the contents and lists without LaTeX's "
                     "files are made from the headings and captions, without page numbers",
                  list.c_str());
    S().warned = true;
  }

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
  // the names count every entry, shown or not, as the headings count them
  std::map<std::string, int> seen;
  for (const ContentsEntry& entry : entries) {
    const std::string bookmark = ContentsBookmark(entry.kind, entry.number, entry.title, seen);
    if (code != 0 || EntryDepth(entry.kind) <= depth) WriteEntry(entry, width, bookmark);
  }
  fprintRTF("}}}\n");
}
