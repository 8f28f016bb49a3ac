#include "citations.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "biblatex.h"
#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "parser.h"
#include "util.h"
#include "xref.h"

namespace {

// natbib's punctuation, as \bibpunct names its parts.
struct CiteStyle {
  std::string open = "(";
  std::string close = ")";
  std::string sep = ";";     // between citations
  std::string aysep = ",";   // between author and year in \citep
  std::string yysep = ",";   // between years of one author
  std::string notesep = ", ";
  bool numbers = false;
  bool super = false;
  bool sort = false;
  bool compress = false;
};

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct CitationsState {
  bool natbib = false;
  CiteStyle style;
  // An option, \bibpunct or \setcitestyle chose the punctuation: the style
  // named by \bibliographystyle (read back from the .aux) no longer may.
  bool style_fixed = false;
  bool bibstyle_read = false;
};

CitationsState* NewState(CitationsState*) { return new CitationsState(); }
void DeleteState(CitationsState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
CitationsState& S() { return *ActiveConverter().citations; }

// The citation commands: a kind, and flags for the starred (all authors) and
// capitalised forms.
enum CiteKind {
  kCite = 0,
  kCitet = 1,
  kCitep = 2,
  kCitealt = 3,
  kCitealp = 4,
  kCiteauthor = 5,
  kCiteyear = 6,
  kCiteyearpar = 7,
  kCitenum = 8,
  kCitetext = 9,
};
constexpr int kKindMask = 0x0f;
constexpr int kAllAuthors = 0x10;
constexpr int kCapital = 0x20;

// One entry as natbib's \bibcite gives it.
struct NatEntry {
  std::string key;
  bool found = false;
  std::string number;
  std::string year;   // without the extra label
  std::string extra;  // "a" of 1999a
  std::string short_authors;
  std::string long_authors;
  bool author_year() const { return !year.empty() || !short_authors.empty(); }
};

std::string Trim(const std::string& text) {
  size_t from = text.find_first_not_of(" \t\n");
  if (from == std::string::npos) return "";
  size_t to = text.find_last_not_of(" \t\n");
  return text.substr(from, to - from + 1);
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t comma = text.find(',', from);
    std::string part = Trim(text.substr(from, comma == std::string::npos ? comma : comma - from));
    if (!part.empty()) parts.push_back(part);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return parts;
}

// "{Knuth}" to "Knuth": one pair of braces around the whole text goes.
std::string Unbrace(const std::string& text) {
  std::vector<std::string> groups = TopLevelGroups(text);
  if (groups.size() == 1 && text.size() == groups[0].size() + 2) return groups[0];
  return text;
}

NatEntry LookUp(const std::string& key) {
  NatEntry entry;
  entry.key = key;
  std::optional<std::string> data = ScanAuxArgument("bibcite", key);
  if (!data) return entry;
  entry.found = true;
  std::vector<std::string> groups = TopLevelGroups(*data);
  if (groups.empty()) {
    entry.number = Trim(*data);  // a classic \bibcite{key}{3}
    return entry;
  }
  entry.number = groups[0];
  if (groups.size() > 1) {
    // 1999{a}: the extra label that tells one author's works of a year apart
    std::string year = groups[1];
    std::vector<std::string> inner = TopLevelGroups(year);
    if (!inner.empty() && !year.empty() && year.back() == '}') {
      entry.extra = inner.back();
      year.erase(year.size() - inner.back().size() - 2);
    }
    entry.year = year;
  }
  if (groups.size() > 2) entry.short_authors = Unbrace(groups[2]);
  if (groups.size() > 3) entry.long_authors = Unbrace(groups[3]);
  return entry;
}

// The first letter of a LaTeX text in upper case (\Citet); a command's name
// is not text.
std::string Capitalised(std::string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      while (i + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[i + 1]))) ++i;
    } else if (std::isalpha(static_cast<unsigned char>(text[i]))) {
      text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
      break;
    }
  }
  return text;
}

// The punctuation natbib predefines for the author-year and numeric styles it
// knows, chosen by \bibliographystyle unless the document chose its own.
struct PresetStyle {
  const char* name;
  const char* open;
  const char* close;
  const char* sep;
  char mode;  // 'a' author-year, 'n' numbers, 's' superscript numbers
  const char* aysep;
  const char* yysep;
};
constexpr PresetStyle kPresetStyles[] = {
    {"plainnat", "[", "]", ",", 'a', ",", ","}, {"abbrvnat", "[", "]", ",", 'a', ",", ","},
    {"unsrtnat", "[", "]", ",", 'a', ",", ","}, {"chicago", "(", ")", ";", 'a', ",", ","},
    {"named", "[", "]", ";", 'a', ",", ","},    {"agu", "[", "]", ";", 'a', ",", ", "},
    {"agsm", "(", ")", ",", 'a', "", ","},      {"kluwer", "(", ")", ",", 'a', "", ","},
    {"dcu", "(", ")", ";", 'a', ";", ","},      {"aa", "(", ")", ";", 'a', "", ","},
    {"plain", "[", "]", ",", 'n', "", ","},     {"alpha", "[", "]", ",", 'n', "", ","},
    {"abbrv", "[", "]", ",", 'n', "", ","},     {"unsrt", "[", "]", ",", 'n', "", ","},
    {"nature", "", "", ",", 's', "", ","},      {nullptr, nullptr, nullptr, nullptr, 'a', nullptr, nullptr},
};

void SetPunctuation(const std::string& open, const std::string& close, const std::string& sep,
                    char mode, const std::string& aysep, const std::string& yysep) {
  CiteStyle& style = S().style;
  style.open = open;
  style.close = close;
  style.sep = sep;
  style.numbers = mode == 'n' || mode == 's';
  style.super = mode == 's';
  style.aysep = aysep;
  style.yysep = yysep;
}

bool ApplyPreset(const std::string& name) {
  for (const PresetStyle* p = kPresetStyles; p->name; ++p) {
    if (name != p->name) continue;
    SetPunctuation(p->open, p->close, p->sep, p->mode, p->aysep, p->yysep);
    return true;
  }
  return false;
}

// One keyword of a package option list or of \setcitestyle.
void ApplyStyleKey(const std::string& key) {
  CiteStyle& style = S().style;
  size_t equals = key.find('=');
  if (equals != std::string::npos) {
    const std::string name = Trim(key.substr(0, equals));
    const std::string value = Trim(key.substr(equals + 1));
    if (name == "open") style.open = value;
    else if (name == "close") style.close = value;
    else if (name == "aysep") style.aysep = value;
    else if (name == "yysep") style.yysep = value;
    else if (name == "notesep") style.notesep = value;
    else if (name == "citesep") style.sep = value;
    return;
  }
  if (key == "round") {
    style.open = "(";
    style.close = ")";
  } else if (key == "square") {
    style.open = "[";
    style.close = "]";
  } else if (key == "curly") {
    style.open = "{";
    style.close = "}";
  } else if (key == "angle") {
    style.open = "<";
    style.close = ">";
  } else if (key == "semicolon" || key == "colon") {
    style.sep = ";";
  } else if (key == "comma") {
    style.sep = ",";
  } else if (key == "authoryear") {
    style.numbers = false;
    style.super = false;
  } else if (key == "numbers") {
    style.numbers = true;
    style.super = false;
  } else if (key == "super") {
    style.numbers = true;
    style.super = true;
  } else if (key == "sort") {
    style.sort = true;
  } else if (key == "sort&compress") {
    style.sort = true;
    style.compress = true;
  } else if (key == "compress") {
    style.compress = true;
  }
}

const CiteStyle& Style() {
  CitationsState& state = S();
  if (!state.bibstyle_read) {
    state.bibstyle_read = true;
    if (!state.style_fixed)
      if (std::optional<std::string> name = ScanAuxFirst("bibstyle")) ApplyPreset(Trim(*name));
  }
  return state.style;
}

void WriteText(const std::string& latex) {
  if (!latex.empty()) ConvertString(latex);
}

// The note before the citations, followed by its blank; none when empty.
void WritePreNote(const std::optional<std::string>& pre) {
  if (pre && !Trim(*pre).empty()) WriteText(*pre + " ");
}

void WritePostNote(const std::optional<std::string>& post) {
  if (post && !Trim(*post).empty()) WriteText(Style().notesep + *post);
}

const std::string& AuthorsOf(const NatEntry& entry, bool all) {
  if (all && !entry.long_authors.empty()) return entry.long_authors;
  return entry.short_authors;
}

std::string YearOf(const NatEntry& entry) { return entry.year + entry.extra; }

std::string Shown(const std::string& text, bool found) { return found ? text : "?"; }

// Runs of entries by the same authors, which natbib gives one name:
// "Knuth, 1984, 1986".
std::vector<std::vector<NatEntry>> SameAuthorRuns(const std::vector<NatEntry>& entries,
                                                  bool all) {
  std::vector<std::vector<NatEntry>> runs;
  for (const NatEntry& entry : entries) {
    if (!runs.empty() && entry.found && runs.back().back().found &&
        AuthorsOf(runs.back().back(), all) == AuthorsOf(entry, all))
      runs.back().push_back(entry);
    else
      runs.push_back({entry});
  }
  return runs;
}

// The years of one run after its first: "1984, 1986" but "1999a,b".
void WriteFollowingYears(const std::vector<NatEntry>& run) {
  for (size_t i = 1; i < run.size(); ++i) {
    const bool same_year = !run[i].extra.empty() && run[i].year == run[i - 1].year;
    if (same_year) {
      WriteText(Style().yysep);
      WriteCitationField(run[i].key, run[i].extra);
    } else {
      WriteText(Style().yysep + " ");
      WriteCitationField(run[i].key, YearOf(run[i]));
    }
  }
}

void WriteAuthorYear(int kind, bool all, bool capital, const std::vector<NatEntry>& entries,
                     const std::optional<std::string>& pre,
                     const std::optional<std::string>& post) {
  const CiteStyle& style = Style();
  auto authors = [&](const NatEntry& e) {
    std::string text = Shown(AuthorsOf(e, all), e.found);
    return capital ? Capitalised(text) : text;
  };
  const bool parens = kind == kCitep;
  const bool textual = kind == kCitet || kind == kCitealt;
  if (parens) WriteText(style.open);
  if (!textual || kind == kCitealt) WritePreNote(pre);
  std::vector<std::vector<NatEntry>> runs = SameAuthorRuns(entries, all);
  for (size_t r = 0; r < runs.size(); ++r) {
    const std::vector<NatEntry>& run = runs[r];
    const NatEntry& first = run.front();
    if (r > 0) WriteText(style.sep + " ");
    if (textual) {
      WriteCitationField(first.key, authors(first));
      WriteText(" ");
      if (kind == kCitet) {
        WriteText(style.open);
        if (r == 0) WritePreNote(pre);
      }
      WriteCitationField(first.key, Shown(YearOf(first), first.found));
      WriteFollowingYears(run);
      if (kind == kCitet) {
        if (r + 1 == runs.size()) WritePostNote(post);
        WriteText(style.close);
      }
    } else {
      std::string between = style.aysep.empty() ? " " : style.aysep + " ";
      WriteCitationField(first.key,
                         first.found ? authors(first) + between + YearOf(first) : "?");
      WriteFollowingYears(run);
    }
  }
  if (!(kind == kCitet)) WritePostNote(post);
  if (parens) WriteText(style.close);
}

// The numbers of the entries, sorted when asked; with compression a run of
// three or more consecutive numbers shows as its ends.
void WriteNumbers(std::vector<NatEntry> entries) {
  const CiteStyle& style = Style();
  auto value = [](const NatEntry& e) { return e.found ? std::atoi(e.number.c_str()) : 0; };
  if (style.sort)
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const NatEntry& a, const NatEntry& b) { return value(a) < value(b); });
  const std::string sep = style.super ? style.sep : style.sep + " ";
  for (size_t i = 0; i < entries.size();) {
    size_t last = i;
    if (style.compress)
      while (last + 1 < entries.size() && value(entries[last]) > 0 &&
             value(entries[last + 1]) == value(entries[last]) + 1)
        ++last;
    if (i > 0) WriteText(sep);
    WriteCitationField(entries[i].key, Shown(entries[i].number, entries[i].found));
    if (last >= i + 2) {
      WriteText("--");
      WriteCitationField(entries[last].key, entries[last].number);
      i = last + 1;
    } else {
      ++i;
    }
  }
}

void WriteNumeric(int kind, bool all, bool capital, const std::vector<NatEntry>& entries,
                  const std::optional<std::string>& pre, const std::optional<std::string>& post) {
  const CiteStyle& style = Style();
  if (kind == kCitep || kind == kCitealp || kind == kCitenum) {
    const bool brackets = kind == kCitep && !style.super;
    if (kind == kCitep && style.super) fprintRTF("{\\super ");
    if (brackets) WriteText(style.open);
    WritePreNote(pre);
    WriteNumbers(entries);
    WritePostNote(post);
    if (brackets) WriteText(style.close);
    if (kind == kCitep && style.super) fprintRTF("}");
    return;
  }
  // \citet and \citealt name the authors before each number.
  for (size_t i = 0; i < entries.size(); ++i) {
    const NatEntry& e = entries[i];
    if (i > 0) WriteText(style.sep + " ");
    std::string authors = Shown(AuthorsOf(e, all), e.found);
    WriteCitationField(e.key, capital ? Capitalised(authors) : authors);
    if (kind == kCitealt) {
      WriteText(" ");
      WriteCitationField(e.key, Shown(e.number, e.found));
      continue;
    }
    if (style.super) {
      fprintRTF("{\\super ");
      WriteCitationField(e.key, Shown(e.number, e.found));
      fprintRTF("}");
      continue;
    }
    WriteText(" " + style.open);
    if (i == 0) WritePreNote(pre);
    WriteCitationField(e.key, Shown(e.number, e.found));
    if (i + 1 == entries.size()) WritePostNote(post);
    WriteText(style.close);
  }
}

// \citeauthor and \citeyear are the same in both modes.
void WriteNamesOrYears(int kind, bool all, bool capital, const std::vector<NatEntry>& entries,
                       const std::optional<std::string>& pre,
                       const std::optional<std::string>& post) {
  const CiteStyle& style = Style();
  if (kind == kCiteyearpar) WriteText(style.open);
  WritePreNote(pre);
  for (size_t i = 0; i < entries.size(); ++i) {
    const NatEntry& e = entries[i];
    if (i > 0) WriteText(style.sep + " ");
    if (kind == kCiteauthor) {
      std::string authors = Shown(AuthorsOf(e, all), e.found);
      WriteCitationField(e.key, capital ? Capitalised(authors) : authors);
    } else {
      WriteCitationField(e.key, Shown(YearOf(e), e.found));
    }
  }
  WritePostNote(post);
  if (kind == kCiteyearpar) WriteText(style.close);
}

void WriteNatbibCitation(int code, const std::vector<std::string>& keys,
                         const std::optional<std::string>& pre,
                         const std::optional<std::string>& post) {
  std::vector<NatEntry> entries;
  for (const std::string& key : keys) entries.push_back(LookUp(key));
  bool author_year = !Style().numbers;
  for (const NatEntry& e : entries)
    if (e.found && !e.author_year()) author_year = false;  // a numeric .bbl

  int kind = code & kKindMask;
  const bool all = (code & kAllAuthors) != 0;
  const bool capital = (code & kCapital) != 0;
  if (kind == kCite) kind = author_year ? kCitet : kCitep;
  if (kind == kCiteauthor || kind == kCiteyear || kind == kCiteyearpar)
    WriteNamesOrYears(kind, all, capital, entries, pre, post);
  else if (author_year && kind != kCitenum)
    WriteAuthorYear(kind, all, capital, entries, pre, post);
  else
    WriteNumeric(kind, all, capital, entries, pre, post);
}

// The extent of one definition command's arguments in `text` from `at` on:
// the name, [n] and [default], up to and with the body's group.
size_t DefinitionEnd(const std::string& text, size_t at) {
  int groups = 0;
  size_t i = at;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\n' || c == '\t') {
      ++i;
    } else if (c == '[') {
      size_t close = text.find(']', i);
      if (close == std::string::npos) return text.size();
      i = close + 1;
    } else if (c == '{') {
      int depth = 0;
      size_t j = i;
      for (; j < text.size(); ++j) {
        if (text[j] == '\\') ++j;
        else if (text[j] == '{') ++depth;
        else if (text[j] == '}' && --depth == 0) break;
      }
      i = j + 1;
      if (++groups == 2) return std::min(i, text.size());
    } else if (c == '\\' && groups == 0) {
      ++i;  // \providecommand\name[1]{...}: the name without braces
      while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
      ++groups;
    } else {
      return i;
    }
  }
  return text.size();
}

}  // namespace

std::vector<std::string> TopLevelGroups(const std::string& text) {
  std::vector<std::string> groups;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '{') {
      if (depth++ == 0) start = i + 1;
    } else if (text[i] == '}' && depth > 0 && --depth == 0) {
      groups.push_back(text.substr(start, i - start));
    }
  }
  return groups;
}

void UseNatbib(const std::string& options) {
  CitationsState& state = S();
  state.natbib = true;
  for (const std::string& option : SplitList(options)) {
    if (option == "numbers") {
      ApplyStyleKey("numbers");
      ApplyStyleKey("square");
      ApplyStyleKey("comma");
      state.style_fixed = true;
    } else if (option == "authoryear") {
      ApplyStyleKey("authoryear");
      ApplyStyleKey("round");
      ApplyStyleKey("semicolon");
      state.style_fixed = false;
    } else if (option == "super") {
      ApplyStyleKey("super");
      state.style_fixed = true;
    } else {
      ApplyStyleKey(option);
      if (option != "sort" && option != "sort&compress" && option != "compress")
        state.style_fixed = true;
    }
  }
}

bool NatbibLoaded() { return S().natbib; }

void CmdCiteStyle(int code) {
  CitationsState& state = S();
  state.style_fixed = true;
  if (code == 1) {
    for (const std::string& key : SplitList(getBraceParam())) ApplyStyleKey(key);
  } else if (code == 2) {
    ApplyPreset(Trim(getBraceParam()));
  } else {
    std::optional<std::string> note = getBracketParam();
    std::string open = getBraceParam();
    std::string close = getBraceParam();
    std::string sep = getBraceParam();
    std::string mode = Trim(getBraceParam());
    std::string aysep = getBraceParam();
    std::string yysep = getBraceParam();
    SetPunctuation(open, close, sep, mode.empty() ? 'a' : mode[0], aysep, yysep);
    if (note) state.style.notesep = *note;
  }
}

namespace {

// The most sources the reader holds at once: a push past them is fatal.
constexpr int kMostSources = 40;

// Whether the keys of a \cite without a note, pushed back in braces and
// read again by \label's reader, would come back as they are, with the
// same line counted and no step of it traced or fatal: no comment, ^^
// notation, NUL or line end in them, and no brace, as a lone '}' may be.
bool ReadAgainAsTheyStand(const std::string& keys) {
  return !TraceShown(5) && SourceDepth() < kMostSources &&
         keys.find_first_of(std::string_view("%^\n\0{}", 6)) == std::string::npos;
}

}  // namespace

void CmdCite(int code) {
  if (BiblatexLoaded()) {
    CmdBiblatexCite(code);
    return;
  }
  std::optional<std::string> first = getBracketParam();
  std::optional<std::string> second = getBracketParam();
  const std::string keys = getBraceParam();
  if ((code & kKindMask) == kCitetext) {
    WriteText(Style().open + keys + Style().close);
    return;
  }
  if (!S().natbib && code == kCite) {
    // the classic \cite of LaTeX: its own writer, notes and all
    if (!first && ReadAgainAsTheyStand(keys)) {
      if (!keys.empty()) WriteClassicCitation(std::nullopt, keys);
      return;
    }
    PushString(std::string(first ? "[" + *first + "]" : "") + "{" + keys + "}");
    CmdLabel(reference::kCite);
    PopSource();
    return;
  }
  std::optional<std::string> pre, post = first;
  if (second) {
    pre = first;
    post = second;
  }
  WriteNatbibCitation(code, SplitList(keys), pre, post);
}

void WriteCitationField(const std::string& key, const std::string& text) {
  fprintRTF("{\\field{\\*\\fldinst{\\lang1024 REF BIB_%s}}{\\fldrslt{",
            strdup_nobadchars(key).c_str());
  // the mark of an unknown entry, without the blank the text loop adds to "?"
  if (text == "?")
    fprintRTF("?");
  else
    WriteText(text);
  fprintRTF("}}}");
}

void WriteNatbibLabel(const std::string& key) {
  const std::string tag = strdup_nobadchars(key);
  NatEntry entry = LookUp(key);
  const bool numbered = Style().numbers || (entry.found && !entry.author_year());
  if (!numbered) {
    fprintRTF("{\\*\\bkmkstart BIB_%s}{\\*\\bkmkend BIB_%s}", tag.c_str(), tag.c_str());
    return;
  }
  fprintRTF("[{\\*\\bkmkstart BIB_%s}", tag.c_str());
  WriteText(entry.number);
  fprintRTF("{\\*\\bkmkend BIB_%s}]\\tab ", tag.c_str());
}

void CmdHarvarditem(int) {
  getBracketParam();  // the short authors
  getBraceParam();    // the long authors
  getBraceParam();    // the year
  const std::string key = getBraceParam();
  StartBibliographyEntry();
  WriteNatbibLabel(key);
  EndBibliographyLabel();
}

void SkipBibliographyPreamble() {
  static const char* const kEntryStarts[] = {"\\bibitem", "\\harvarditem",
                                             "\\end{thebibliography}"};
  std::string text;
  const char* found = nullptr;
  for (char c = getTexChar(); c != '\0'; c = getTexChar()) {
    text += c;
    for (const char* start : kEntryStarts) {
      const std::string s = start;
      if (text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0)
        found = start;
    }
    if (found) break;
  }
  if (found) {
    const size_t length = std::string(found).size();
    for (size_t i = text.size(); i > text.size() - length; --i) ungetTexChar(text[i - 1]);
    text.erase(text.size() - length);
  }
  // Only the definitions are run; \ifx tests around them are not ours to
  // evaluate, and \providecommand keeps the first of two alternatives.
  static const char* const kDefiners[] = {"\\providecommand", "\\newcommand", "\\renewcommand"};
  std::string definitions;
  for (size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 1)) {
    for (const char* definer : kDefiners) {
      const std::string d = definer;
      if (text.compare(at, d.size(), d) != 0) continue;
      const size_t after = at + d.size();
      if (after < text.size() && std::isalpha(static_cast<unsigned char>(text[after]))) continue;
      const size_t end = DefinitionEnd(text, after);
      definitions += text.substr(at, end - at);
      at = end - 1;
      break;
    }
  }
  if (!definitions.empty()) ConvertString(definitions);
}

void CmdNatexlab(int) {
  const std::string label = getBraceParam();
  if (!Style().numbers) WriteText(label);
}

