/*
 * Reads the bibliography that biber left in the .bbl file, and writes from it the citations and
 * the reference list of a document that uses biblatex. UseBiblatex sets the style and the name
 * limits from the package options, and they should be in place before the first citation, as
 * labels and names are formed anew at each use. The first lookup through Find, or
 * CmdPrintBibliography, has ReadBbl fill the entry list and its key index once; after that they
 * are only read. Citations and entries are put together as LaTeX text and handed back to the
 * converter, while addresses and bookmarks go out directly. What changes lives in BiblatexState,
 * one per conversion.
 */
#include "biblatex.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "citations.h"
#include "convert.h"
#include "converter.h"
#include "driver.h"
#include "lengths.h"
#include "links.h"
#include "paragraphs.h"
#include "parser.h"
#include "platform.h"
#include "preamble.h"
#include "util.h"
#include "xref.h"

namespace {

// The style decides the label and the brackets: numeric gives "[1]", alphabetic the label biber
// made, in brackets too, and author-year gives names and year, in parentheses for \parencite and
// bare for \cite.
enum BibStyle { kNumeric, kAlphabetic, kAuthorYear };

struct BibName {
  std::string family, given, prefix, suffix;
};

// One \entry of the .bbl. The accessors below return an empty string or null for something absent,
// so callers need not tell a missing field from an empty one.
struct BibEntry {
  std::string key, type;
  int number = 0;  // position in the sorted list: the numeric label
  // Keyed by role, such as "author" or "editor"; the names stay in the order of the .bbl.
  std::map<std::string, std::vector<BibName>> names;
  std::map<std::string, std::vector<std::string>> lists;
  std::map<std::string, std::string> fields;
  std::map<std::string, std::string> verbs;  // url, doi, eprint: verbatim

  std::string Field(const std::string& name) const {
    auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
  }
  std::string Verb(const std::string& name) const {
    auto it = verbs.find(name);
    return it == verbs.end() ? std::string() : it->second;
  }
  // An empty list counts as no list, so a caller may read the first name of a non-null result. The
  // pointer goes into this entry and lives no longer than it does.
  const std::vector<BibName>* Names(const std::string& role) const {
    auto it = names.find(role);
    return it == names.end() || it->second.empty() ? nullptr : &it->second;
  }
  // Several items are joined into one text: "New York" and "London" give "New York and London".
  std::string List(const std::string& name) const {
    auto it = lists.find(name);
    if (it == lists.end()) return "";
    std::string text;
    for (const std::string& item : it->second) text += (text.empty() ? "" : " and ") + item;
    return text;
  }
};

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct BiblatexState {
  bool loaded = false;
  BibStyle style = kNumeric;
  // The longest list of names still written in full in a citation. With 3, a work by four authors
  // shows the first one and "et al.".
  int max_cite_names = 3;
  int max_bib_names = 3;
  // Set by the first attempt to read, even a failed one, so that a missing .bbl is reported once
  // and not at each citation.
  bool bbl_read = false;
  std::vector<BibEntry> entries;
  // Key to index in `entries`. An index stays right while the vector grows during reading, where a
  // pointer would not.
  std::unordered_map<std::string, size_t> by_key;
};

// The unnamed argument only selects the overload for this state type; its value is not read. The
// caller owns the result and gives it back through DeleteState.
BiblatexState* NewState(BiblatexState*) { return new BiblatexState(); }
void DeleteState(BiblatexState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
BiblatexState& S() { return *ActiveConverter().biblatex; }

// The citation codes shared with natbib (citations.cpp) and biblatex's own.
enum {
  kCite = 0,
  kCiteauthor = 5,
  kCiteyear = 6,
  kParencite = 10,
  kTextcite = 11,
  kAutocite = 12,
  kFootcite = 13,
  kSupercite = 14,
  kCitetitle = 15,
};
// The low four bits of a command's code hold the kind, 0 to 15, and are all in use up to
// kCitetitle; the flags sit above them. A further kind would need a wider mask.
constexpr int kKindMask = 0x0f;
constexpr int kCapital = 0x20;
constexpr int kUrl = 0x40;

// The percent sign is stripped with the blanks because a line of the .bbl may end in one: "%\n
// given" becomes "given".
std::string Trim(const std::string& text) {
  size_t from = text.find_first_not_of(" \t\n%");
  if (from == std::string::npos) return "";
  size_t to = text.find_last_not_of(" \t\n%");
  return text.substr(from, to - from + 1);
}

// --- the .bbl reader -------------------------------------------------------

// The group opening at or after `at` (blanks and comments before it
// skipped); `at` moves past it. None when something else comes first.
std::optional<std::string> ReadGroup(const std::string& text, size_t& at) {
  size_t i = at;
  while (i < text.size()) {
    if (text[i] == '%') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text[i] == ' ' || text[i] == '\n' || text[i] == '\t' || text[i] == '\r') {
      ++i;
    } else {
      break;
    }
  }
  // `at` is left alone here, so the caller can try another reading from the same place, as
  // ParseName does for a value without braces.
  if (i >= text.size() || text[i] != '{') return std::nullopt;
  int depth = 0;
  for (size_t j = i; j < text.size(); ++j) {
    // An escaped character is stepped over with its backslash, so \{ and \} do not change the
    // depth.
    if (text[j] == '\\') {
      ++j;
    } else if (text[j] == '{') {
      ++depth;
    } else if (text[j] == '}' && --depth == 0) {
      at = j + 1;
      return text.substr(i + 1, j - i - 1);
    }
  }
  // The group never closes: the rest of the text is returned and `at` goes to the end, which makes
  // the scanning loops of the callers stop.
  at = text.size();
  return text.substr(i + 1);
}

// biber's markup inside names and fields, as the text it stands for.
std::string Clean(const std::string& text) {
  static const std::pair<const char*, const char*> kMarkup[] = {
      {"\\bibrangedash", "--"},  {"\\bibdatedash", "--"},   {"\\bibinitperiod", "."},
      {"\\bibinitdelim", "~"},   {"\\bibinithyphendelim", ".-"}, {"\\bibnamedelima", " "},
      {"\\bibnamedelimb", " "},  {"\\bibnamedelimc", " "},  {"\\bibnamedelimd", " "},
      {"\\bibnamedelimi", " "},  {"\\bibrangessep", ", "},
  };
  // The text is copied character by character, with the known commands replaced on the way; a
  // command that is not in the table stays for the converter to handle.
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '\\') {
      for (const auto& [name, value] : kMarkup) {
        const size_t n = std::char_traits<char>::length(name);
        if (text.compare(i, n, name) != 0) continue;
        // A letter right after the match means a longer command that merely begins with this name,
        // so it is not replaced.
        if (i + n < text.size() && std::isalpha(static_cast<unsigned char>(text[i + n]))) continue;
        out += value;
        i += n;
        // TeX swallows the blank after a command word. Without this, "Donald\bibnamedelima E."
        // would come out with two blanks instead of "Donald E.".
        if (i < text.size() && text[i] == ' ') ++i;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// "family={Knuth}, given={Donald E.}, givenun=0": the parts of one name.
BibName ParseName(const std::string& parts) {
  // Each round takes one key and its value, then goes on after the next comma. Keys other than the
  // four kept, such as givenun, are read and dropped.
  BibName name;
  size_t i = 0;
  while (i < parts.size()) {
    size_t equals = parts.find('=', i);
    if (equals == std::string::npos) break;
    const std::string part = Trim(parts.substr(i, equals - i));
    size_t at = equals + 1;
    std::string value;
    // A value in braces is taken whole, so a comma or an equals sign inside it does not split the
    // name. A bare value ends at the next comma.
    if (std::optional<std::string> group = ReadGroup(parts, at)) {
      value = *group;
    } else {
      size_t comma = parts.find(',', at);
      value = parts.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      at = comma == std::string::npos ? parts.size() : comma;
    }
    if (part == "family") name.family = Clean(value);
    else if (part == "given") name.given = Clean(value);
    else if (part == "prefix") name.prefix = Clean(value);
    else if (part == "suffix") name.suffix = Clean(value);
    size_t comma = parts.find(',', at);
    if (comma == std::string::npos) break;
    i = comma + 1;
  }
  return name;
}

// Walks from backslash to backslash. A command handled here has its arguments consumed with it, so
// commands inside a field's value are not taken for commands of the entry. Unknown ones are passed
// over by name alone, and the search goes on in what follows them. A field given twice keeps the
// last value, while names and list items add up.
void ParseEntryBody(const std::string& body, BibEntry& entry) {
  size_t i = 0;
  while ((i = body.find('\\', i)) != std::string::npos) {
    size_t end = i + 1;
    while (end < body.size() && std::isalpha(static_cast<unsigned char>(body[end]))) ++end;
    const std::string command = body.substr(i + 1, end - i - 1);
    i = end;
    if (command == "field") {
      std::optional<std::string> name = ReadGroup(body, i);
      std::optional<std::string> value = ReadGroup(body, i);
      if (name && value) entry.fields[*name] = Clean(*value);
    } else if (command == "name") {
      std::optional<std::string> role = ReadGroup(body, i);
      ReadGroup(body, i);  // the count
      ReadGroup(body, i);  // options
      std::optional<std::string> data = ReadGroup(body, i);
      if (!role || !data) continue;
      for (const std::string& one : TopLevelGroups(*data)) {
        // {hash=...}{family=..., given=...}: the parts are the last group
        std::vector<std::string> halves = TopLevelGroups(one);
        if (!halves.empty()) entry.names[*role].push_back(ParseName(halves.back()));
      }
    } else if (command == "list") {
      std::optional<std::string> name = ReadGroup(body, i);
      ReadGroup(body, i);  // the count
      std::optional<std::string> data = ReadGroup(body, i);
      if (!name || !data) continue;
      for (const std::string& item : TopLevelGroups(*data))
        entry.lists[*name].push_back(Clean(item));
    } else if (command == "verb") {
      // \verb{url} then "\verb value" lines up to \endverb
      std::optional<std::string> name = ReadGroup(body, i);
      // The end is looked for first because the address may hold braces, percent signs or
      // backslashes, which ReadGroup would misread.
      size_t close = body.find("\\endverb", i);
      if (!name || close == std::string::npos) continue;
      std::string value;
      // The blank in the search text keeps the opening "\verb{url}" from matching; the 6 below is
      // the length of "\verb " with that blank. Lines are joined without a separator, so an
      // address spread over several lines becomes whole again.
      for (size_t v = body.find("\\verb ", i); v != std::string::npos && v < close;
           v = body.find("\\verb ", v + 1)) {
        size_t line_end = body.find('\n', v);
        if (line_end == std::string::npos || line_end > close) line_end = close;
        value += body.substr(v + 6, line_end - v - 6);
      }
      entry.verbs[*name] = Trim(value);
      // Goes past "\endverb", which is 8 characters long, so that the address is not scanned for
      // commands.
      i = close + 8;
    } else if (command == "range" || command == "strng") {
      // Nothing is kept from these two; reading their groups only moves the scan past them.
      ReadGroup(body, i);
      ReadGroup(body, i);
    }
  }
}

void ReadBbl() {
  BiblatexState& state = S();
  if (state.bbl_read) return;
  // Set before anything can fail, so the early returns below also count as having read.
  state.bbl_read = true;
  if (Flags().bbl_name.empty()) return;
  std::string text;
  if (!ReadSourceFile(HostPath(Flags().bbl_name), text)) {
    diagnostics(1, "Cannot open bibliography file.  Create %s using biber", Flags().bbl_name.c_str());
    return;
  }

  const std::string start = "\\entry";
  // `at` moves past the word in each round before any `continue`, so the loop advances even on a
  // malformed entry.
  for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at)) {
    at += start.size();
    // A longer command that begins with \entry is not an entry.
    if (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) continue;
    BibEntry entry;
    std::optional<std::string> key = ReadGroup(text, at);
    std::optional<std::string> type = ReadGroup(text, at);
    if (!key || !type) continue;
    ReadGroup(text, at);  // options
    size_t end = text.find("\\endentry", at);
    // An entry without its end mark runs to the end of the file.
    if (end == std::string::npos) end = text.size();
    entry.key = *key;
    entry.type = *type;
    ParseEntryBody(text.substr(at, end - at), entry);
    at = end;
    // The first occurrence wins, and a repeated one takes no number, so the positions stay without
    // gaps.
    if (state.by_key.count(entry.key)) continue;  // a second list sorts the same entries
    entry.number = static_cast<int>(state.entries.size()) + 1;
    // A number given by biber takes precedence over the position in the list.
    std::string label_number = entry.Field("labelnumber");
    if (!label_number.empty()) entry.number = std::atoi(label_number.c_str());
    // The index is taken before the entry is appended, when the size equals its future position,
    // and the key is copied before the entry is moved away.
    state.by_key.emplace(entry.key, state.entries.size());
    state.entries.push_back(std::move(entry));
  }
}

// Null when the .bbl has no such key. The pointer stays good for the rest of the conversion, since
// `entries` grows only in ReadBbl, which does its work once.
const BibEntry* Find(const std::string& key) {
  ReadBbl();
  auto it = S().by_key.find(key);
  return it == S().by_key.end() ? nullptr : &S().entries[it->second];
}

// --- names, labels and citations -------------------------------------------

const std::vector<BibName>* LabelNames(const BibEntry& entry) {
  // The first role that has names wins, so an edited volume without an author is cited by its
  // editors.
  for (const char* role : {"author", "editor", "translator"})
    if (const std::vector<BibName>* names = entry.Names(role)) return names;
  return nullptr;
}

// For the family "Beethoven", prefix "van" and given name "Ludwig", inverted gives "van Beethoven,
// Ludwig", otherwise "Ludwig van Beethoven". A suffix comes last in both forms.
std::string FullName(const BibName& name, bool inverted) {
  std::string family = name.prefix.empty() ? name.family : name.prefix + " " + name.family;
  if (inverted) {
    std::string text = family;
    if (!name.given.empty()) text += ", " + name.given;
    if (!name.suffix.empty()) text += ", " + name.suffix;
    return text;
  }
  std::string text = name.given.empty() ? family : name.given + " " + family;
  if (!name.suffix.empty()) text += ", " + name.suffix;
  return text;
}

// A list of names as biblatex joins them: "A and B", "A, B, and C", and
// above `max` names the first one and "et al.".
std::string JoinNames(const std::vector<BibName>& names, int max, bool family_only,
                      bool invert_first) {
  auto one = [&](size_t i) {
    if (family_only) return names[i].prefix.empty() ? names[i].family
                                                    : names[i].prefix + " " + names[i].family;
    return FullName(names[i], invert_first && i == 0);
  };
  // EndsInFullStop looks for exactly this ending, a stop followed by \@, to avoid a second full
  // stop; change both together.
  if (static_cast<int>(names.size()) > max) return one(0) + " et~al.\\@";
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += names.size() == 2 ? " and " : (i + 1 == names.size() ? ", and " : ", ");
    text += one(i);
  }
  return text;
}

std::string CiteNames(const BibEntry& entry) {
  const std::vector<BibName>* names = LabelNames(entry);
  // A work without names is cited by its label field, or failing that by its title.
  if (!names) return entry.Field("label").empty() ? entry.Field("title") : entry.Field("label");
  return JoinNames(*names, S().max_cite_names, true, false);
}

// Works with the same names and year are told apart by a letter: year 2020 with extradate 2 gives
// "2020b". An absent extradate converts to 0 and adds none, as does a number above 26.
std::string Year(const BibEntry& entry) {
  std::string year = entry.Field("labelyear");
  if (year.empty()) year = entry.Field("year");
  if (year.empty()) year = "n.d.";
  const int extra = std::atoi(entry.Field("extradate").c_str());
  if (extra > 0 && extra <= 26) year += static_cast<char>('a' + extra - 1);
  return year;
}

// Meant for the bracketed styles. In the alphabetic one, labelalpha "Knu84" with extraalpha 1
// gives "Knu84a".
std::string Label(const BibEntry& entry) {
  if (S().style == kAlphabetic) {
    std::string label = entry.Field("labelalpha");
    const int extra = std::atoi(entry.Field("extraalpha").c_str());
    if (extra > 0 && extra <= 26) label += static_cast<char>('a' + extra - 1);
    return label;
  }
  return std::to_string(entry.number);
}

// Raises the first letter found, not the first character, so an opening brace is stepped over:
// "van Dyke" becomes "Van Dyke".
std::string Capitalised(std::string text, bool capital) {
  if (!capital) return text;
  for (char& c : text)
    if (std::isalpha(static_cast<unsigned char>(c))) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      break;
    }
  return text;
}

void WriteLatex(const std::string& text) {
  if (!text.empty()) ConvertString(text);
}

// A text's characters as they stand (addresses, DOIs), escaped for RTF.
void WriteVerbatim(const std::string& text) {
  for (char c : text) putRtfSourceChar(c);
}

// A note before the citation brings its own blank after it, one after the citation its own comma:
// "see " and ", p. 5". A blank note is dropped with its separator.
void WriteNotes(const std::optional<std::string>& text, bool before) {
  if (!text || Trim(*text).empty()) return;
  WriteLatex(before ? *text + " " : ", " + *text);
}

// The citations inside brackets or parentheses, or bare.
void WriteCiteList(const std::vector<std::string>& keys, bool capital) {
  const BiblatexState& state = S();
  for (size_t i = 0; i < keys.size(); ++i) {
    const BibEntry* entry = Find(keys[i]);
    if (i > 0) WriteLatex(state.style == kNumeric ? ", " : "; ");
    // A key that the .bbl lacks is shown as itself, so the gap can be seen in the text.
    if (!entry) {
      WriteCitationField(keys[i], keys[i]);
      continue;
    }
    if (state.style == kAuthorYear)
      WriteCitationField(keys[i], Capitalised(CiteNames(*entry), capital && i == 0) + " " +
                                      Year(*entry));
    else
      WriteCitationField(keys[i], Label(*entry));
  }
}

// Names stand in the sentence and the labels follow in brackets. Two works by Knuth numbered 1 and
// 2, with the note "p. 5", give "Knuth [1, 2, p. 5]"; in the author-year style each key has its
// own names and year, as "Knuth (1968) and Knuth (1973)".
void WriteTextCite(const std::vector<std::string>& keys, bool capital,
                   const std::optional<std::string>& pre,
                   const std::optional<std::string>& post) {
  const BiblatexState& state = S();
  const bool author_year = state.style == kAuthorYear;
  for (size_t i = 0; i < keys.size(); ++i) {
    const BibEntry* entry = Find(keys[i]);
    if (i > 0) WriteLatex(i + 1 == keys.size() ? (keys.size() > 2 ? ", and " : " and ") : ", ");
    const std::string names = entry ? CiteNames(*entry) : keys[i];
    WriteCitationField(keys[i], Capitalised(names, capital && i == 0));
    // numeric labels of one author share the brackets: "Knuth [1, 2]"
    size_t last = i;
    if (!author_year)
      while (last + 1 < keys.size() && Find(keys[last + 1]) &&
             CiteNames(*Find(keys[last + 1])) == names)
        ++last;
    WriteLatex(author_year ? " (" : " [");
    // The note before goes into the first bracket only and the note after into the last, as both
    // belong to the citation as a whole.
    if (i == 0) WriteNotes(pre, true);
    for (size_t k = i; k <= last; ++k) {
      if (k > i) WriteLatex(", ");
      const BibEntry* e = Find(keys[k]);
      WriteCitationField(keys[k], e ? (author_year ? Year(*e) : Label(*e)) : keys[k]);
    }
    if (last + 1 == keys.size()) WriteNotes(post, false);
    WriteLatex(author_year ? ")" : "]");
    // The keys up to `last` are written; the loop's own step then goes to the next one.
    i = last;
  }
}

// Empty items are dropped, so "a, ,b" gives two keys. OptionValue uses it to split package options
// as well.
std::vector<std::string> SplitKeys(const std::string& text) {
  std::vector<std::string> keys;
  size_t from = 0;
  for (;;) {
    size_t comma = text.find(',', from);
    std::string key = Trim(text.substr(from, comma == std::string::npos ? comma : comma - from));
    if (!key.empty()) keys.push_back(key);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return keys;
}

void WriteCitation(int kind, bool capital, const std::vector<std::string>& keys,
                   const std::optional<std::string>& pre,
                   const std::optional<std::string>& post) {
  const bool author_year = S().style == kAuthorYear;
  // \autocite becomes whatever suits the style: parentheses for author-year, otherwise the plain
  // \cite, which has brackets there.
  if (kind == kAutocite) kind = author_year ? kParencite : kCite;
  if (kind == kSupercite && author_year) kind = kCite;
  switch (kind) {
    case kTextcite:
      WriteTextCite(keys, capital, pre, post);
      return;
    case kSupercite:
      // The braces form an RTF group, which confines the superscript to the labels.
      fprintRTF("{\\super ");
      WriteCiteList(keys, capital);
      fprintRTF("}");
      return;
    case kCiteauthor:
    case kCiteyear:
    case kCitetitle:
      for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) WriteLatex(", ");
        const BibEntry* entry = Find(keys[i]);
        if (!entry) {
          WriteCitationField(keys[i], keys[i]);
          continue;
        }
        if (kind == kCiteauthor)
          WriteCitationField(keys[i], Capitalised(CiteNames(*entry), capital && i == 0));
        else if (kind == kCiteyear)
          WriteCitationField(keys[i], Year(*entry));
        else
          WriteCitationField(keys[i], "\\emph{" + entry->Field("title") + "}");
      }
      return;
    default: {
      // \cite is bare in the author-year styles, bracketed in the others
      const bool parens = kind == kParencite || kind == kFootcite ? author_year : false;
      const bool brackets = !author_year;
      if (parens) WriteLatex("(");
      if (brackets) WriteLatex("[");
      WriteNotes(pre, true);
      WriteCiteList(keys, capital);
      WriteNotes(post, false);
      if (brackets) WriteLatex("]");
      if (parens) WriteLatex(")");
    }
  }
}

// --- the bibliography ------------------------------------------------------

bool QuotedTitle(const std::string& type) {
  for (const char* t : {"article", "inproceedings", "incollection", "inbook", "inreference",
                        "periodical", "suppbook", "suppcollection"})
    if (type == t) return true;
  return false;
}

// The year with the month before it, as "May 2017".
std::string Dated(const BibEntry& entry, const std::string& year) {
  static const char* const kMonths[] = {"January", "February", "March",     "April",
                                        "May",     "June",     "July",      "August",
                                        "September", "October", "November", "December"};
  // A month that is missing or not a number converts to 0, and the year then stands alone.
  const int month = std::atoi(entry.Field("month").c_str());
  if (month < 1 || month > 12) return year;
  return std::string(kMonths[month - 1]) + " " + year;
}

// The parts of an entry, each a LaTeX text; ". " joins them.
std::vector<std::string> EntryParts(const BibEntry& entry, const std::string& previous_names) {
  // In the author-year style the year follows the names at the head, so the later parts leave it
  // out; in the others it comes with the journal or the publisher.
  const bool author_year = S().style == kAuthorYear;
  std::vector<std::string> parts;
  auto add = [&](const std::string& text) {
    if (!text.empty()) parts.push_back(text);
  };
  const std::string year = entry.Field("year");

  std::string names;
  if (const std::vector<BibName>* list = LabelNames(entry)) {
    names = JoinNames(*list, S().max_bib_names, false, author_year);
    // LabelNames returns a pointer into the entry, so comparing pointers tells whether the editors
    // were chosen.
    if (list == entry.Names("editor") && !entry.Names("author"))
      names += list->size() > 1 ? ", eds." : ", ed.";
  }
  if (author_year) {
    // a run of works by the same authors shows a dash after the first
    std::string head = !names.empty() && names == previous_names ? "---" : names;
    std::string date = "(" + Year(entry) + ")";
    add(head.empty() ? date : head + " " + date);
  } else {
    add(names);
  }

  const std::string title = entry.Field("title");
  if (!title.empty())
    add(QuotedTitle(entry.type) ? "``" + title + "''" : "\\emph{" + title + "}");
  if (!entry.Field("subtitle").empty()) add(entry.Field("subtitle"));

  const std::string pages = entry.Field("pages").empty() ? "" : "pp.~" + entry.Field("pages");
  std::string pub;
  const std::string location = entry.List("location");
  const std::string publisher = !entry.List("publisher").empty()  ? entry.List("publisher")
                                : !entry.List("institution").empty() ? entry.List("institution")
                                                                     : entry.List("organization");
  if (entry.type == "article") {
    std::string in = "In: \\emph{" + entry.Field("journaltitle") + "}";
    if (entry.Field("journaltitle").empty()) in = "In: \\emph{" + entry.Field("journal") + "}";
    std::string volume = entry.Field("volume");
    // Volume 12 and number 3 give "12.3", so an article ends like "12.3 (May 2017), pp.~1--9".
    if (!entry.Field("number").empty())
      volume += (volume.empty() ? "" : ".") + entry.Field("number");
    if (!volume.empty()) in += " " + volume;
    if (!author_year && !year.empty()) in += " (" + Dated(entry, year) + ")";
    if (!pages.empty()) in += ", " + pages;
    add(in);
  } else {
    std::string in;
    if (!entry.Field("booktitle").empty()) in = "In: \\emph{" + entry.Field("booktitle") + "}";
    if (entry.type != "book" && !entry.Field("type").empty()) add(entry.Field("type"));
    if (!entry.Field("edition").empty()) add(entry.Field("edition"));
    if (const std::vector<BibName>* editors = entry.Names("editor"))
      if (entry.Names("author")) {
        add(in);
        // The book title is already added and has to precede its editors; emptied, it is not added
        // again below.
        in.clear();
        add("Ed. by " + JoinNames(*editors, S().max_bib_names, false, false));
      }
    if (!location.empty() && !publisher.empty())
      pub = location + ": " + publisher;
    else
      pub = location + publisher;
    if (!author_year && !year.empty()) pub += (pub.empty() ? "" : ", ") + Dated(entry, year);
    if (!pages.empty()) {
      // Pages follow the publisher and year when there are some, as in "New York: Wiley, 1984,
      // pp.~1--9", and otherwise the book title.
      if (pub.empty() && !in.empty())
        in += ", " + pages;
      else
        pub += (pub.empty() ? "" : ", ") + pages;
    }
    // a part of a book without its title: "In:" stands before the rest
    if (entry.Field("booktitle").empty() && entry.type.rfind("in", 0) == 0 && !pub.empty()) {
      pub = "In: " + pub;
    }
    add(in);
    for (const char* note : {"howpublished", "note"}) add(entry.Field(note));
    add(pub);
  }
  return parts;
}

// "et al." ends a part with its own full stop: no second one follows.
bool EndsInFullStop(const std::string& text) {
  const std::string mark = ".\\@";
  return (!text.empty() && text.back() == '.') ||
         (text.size() >= mark.size() && text.compare(text.size() - mark.size(), mark.size(), mark) == 0);
}

void WriteEntry(const BibEntry& entry, const std::string& previous_names) {
  StartBibliographyEntry();
  const std::string tag = strdup_nobadchars(entry.key);
  if (S().style == kAuthorYear) {
    // No label is printed in this style, so the bookmark is empty and marks the start of the
    // entry. In the other styles it encloses the label between the brackets.
    fprintRTF("{\\*\\bkmkstart BIB_%s}{\\*\\bkmkend BIB_%s}", tag.c_str(), tag.c_str());
  } else {
    fprintRTF("[{\\*\\bkmkstart BIB_%s}", tag.c_str());
    WriteLatex(Label(entry));
    fprintRTF("{\\*\\bkmkend BIB_%s}]\\tab ", tag.c_str());
  }
  EndBibliographyLabel();
  std::vector<std::string> parts = EntryParts(entry, previous_names);
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += EndsInFullStop(text) ? " " : ". ";
    text += part;
  }
  WriteLatex(text);
  // Addresses are written as they stand: their characters are not LaTeX.
  const std::string doi = entry.Verb("doi");
  const std::string url = entry.Verb("url");
  if (!doi.empty()) {
    WriteLatex(text.empty() ? "doi: " : ". doi: ");
    WriteAddressLink("https://doi.org/" + doi, doi);
    text += "doi";
  }
  if (!url.empty()) {
    WriteLatex(text.empty() ? "url: " : ". url: ");
    WriteAddressLink(url, url);
    const std::string visited = entry.Field("urlyear");
    if (!visited.empty()) {
      std::string month = entry.Field("urlmonth"), day = entry.Field("urlday");
      // Single digits are padded: month 5, day 7 and year 2020 give "visited on 05/07/2020".
      if (month.size() == 1) month = "0" + month;
      if (day.size() == 1) day = "0" + day;
      WriteLatex(" (visited on " + (month.empty() ? "" : month + "/") +
                 (day.empty() ? "" : day + "/") + visited + ")");
    }
  }
  // After an address the entry always gets its full stop; otherwise only when the text does not
  // end in one already.
  if (!doi.empty() || !url.empty() || !EndsInFullStop(text)) WriteLatex(".");
}

// The first option of that name wins; a missing one and an empty one both give an empty string.
std::string OptionValue(const std::string& options, const std::string& name) {
  for (const std::string& option : SplitKeys(options)) {
    size_t equals = option.find('=');
    if (equals != std::string::npos && Trim(option.substr(0, equals)) == name)
      return Trim(option.substr(equals + 1));
  }
  return "";
}

}  // namespace

void UseBiblatex(const std::string& options) {
  BiblatexState& state = S();
  state.loaded = true;
  std::string style = OptionValue(options, "style");
  if (style.empty()) style = OptionValue(options, "citestyle");
  // Compared by prefix, so variants such as "alphabetic-verb" and "numeric-comp" fall under their
  // base style.
  if (style.rfind("alphabetic", 0) == 0)
    state.style = kAlphabetic;
  else if (style.rfind("numeric", 0) == 0 || style.empty() || style == "ieee" ||
           style == "nature" || style == "science" || style == "chem-acs" || style == "phys")
    state.style = kNumeric;
  else
    state.style = kAuthorYear;  // authoryear, authortitle, verbose, apa, chicago...
  // The general option is read first and the specific one overrides it, whatever their order in
  // the document: "maxcitenames=2,maxnames=5" gives 2 in citations and, from the loop below, 5 in
  // the bibliography.
  for (const char* name : {"maxnames", "maxcitenames"}) {
    const std::string value = OptionValue(options, name);
    if (!value.empty()) state.max_cite_names = std::atoi(value.c_str());
  }
  for (const char* name : {"maxnames", "maxbibnames"}) {
    const std::string value = OptionValue(options, name);
    if (!value.empty()) state.max_bib_names = std::atoi(value.c_str());
  }
}

bool BiblatexLoaded() { return S().loaded; }

// The arguments are taken in the order they stand in the source. A single bracket is the note
// after the citation; with two, the first is the note before: \cite[see][p. 5]{key}.
void CmdBiblatexCite(int code) {
  std::optional<std::string> first = getBracketParam();
  std::optional<std::string> second = getBracketParam();
  const std::vector<std::string> keys = SplitKeys(getBraceParam());
  std::optional<std::string> pre, post = first;
  if (second) {
    pre = first;
    post = second;
  }
  int kind = code & kKindMask;
  const bool capital = (code & kCapital) != 0;
  if (code & kUrl) {
    for (const std::string& key : keys)
      if (const BibEntry* entry = Find(key)) WriteVerbatim(entry->Verb("url"));
    return;
  }
  if (kind == kFootcite) {
    // the citation as a footnote of its own, ended by a full stop
    std::string note = std::string("\\cite") + (first ? "[" + *first + "]" : "") +
                       (second ? "[" + *second + "]" : "") + "{";
    for (size_t i = 0; i < keys.size(); ++i) note += (i ? "," : "") + keys[i];
    ConvertString("\\footnote{" + note + "}.}");
    return;
  }
  // Codes 1 to 4 and 7 to 9 come here: 1 is the citation within the sentence, the others become
  // the one in parentheses.
  if (kind != kCite && kind != kCiteauthor && kind != kCiteyear && kind < kParencite)
    kind = kind == 1 ? kTextcite : kParencite;  // natbib's names for the same
  WriteCitation(kind, capital, keys, pre, post);
}

void CmdPrintBibliography(int) {
  std::optional<std::string> options = getBracketParam();
  std::optional<std::string> title;
  if (options) {
    std::string value = OptionValue(*options, "title");
    if (!value.empty()) {
      // Braces around the title only protect it in the option list, so one pair is removed.
      if (value.front() == '{' && value.back() == '}') value = value.substr(1, value.size() - 2);
      title = value;
    }
  }
  ReadBbl();
  // a group, as an environment has, ends the entries' paragraph style
  fprintRTF("{");
  WriteBibliographyHeading(title);
  std::string previous;
  for (const BibEntry& entry : S().entries) {
    WriteEntry(entry, previous);
    const std::vector<BibName>* names = LabelNames(entry);
    // Joined with the first name inverted, as EntryParts does in the author-year style, the only
    // one that compares it. An entry without names empties it and so ends a run of dashes.
    previous = names ? JoinNames(*names, S().max_bib_names, false, true) : "";
  }
  // This stands before the closing brace because RTF gives a paragraph the properties in force
  // where it ends; after the brace, the last entry would lose its style.
  CmdEndParagraph(0);
  fprintRTF("}");
}

// The arguments are read only to keep them out of the text: the entries come from the .bbl, not
// from the databases named here. Code 0 marks the form that may have an optional argument first.
void CmdBiblatexResource(int code) {
  if (code == 0) getBracketParam();
  getBraceParam();
}

