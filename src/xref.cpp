#include "xref.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "biblatex.h"
#include "cfg.h"
#include "citations.h"
#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "driver.h"
#include "encode.h"
#include "fonts.h"
#include "indexing.h"
#include "lengths.h"
#include "bounds.h"
#include "paragraphs.h"
#include "parser.h"
#include "rtfpieces.h"
#include "tables.h"
#include "platform.h"
#include "preamble.h"
#include "toc.h"
#include "textscan.h"
#include "util.h"

namespace {

// Lines are looked at in pieces of at most this many characters, as a line
// buffer of 1024 bytes would read them; a pattern split between two pieces
// is not found.
constexpr size_t kAuxPiece = 1023;

// A piece of the .aux file by its number, and a place in it.
struct AuxPlace {
  size_t piece;
  size_t at;
};

// Names of the .aux file's entries to where they stand (see IndexAuxLine):
// open addressing, a power of two slots, at most half of them used.
class AuxIndex {
 public:
  // Adds `name` unless it is there already: the first place stays.
  void Add(std::string_view name, AuxPlace place) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    const size_t hash = Hash(name);
    Slot& slot = slots_[SlotAt(name, hash)];
    if (slot.used) return;
    slot = {name, hash, place, true};
    ++count_;
  }
  // Where `name` stands first; null when nowhere.
  const AuxPlace* Find(std::string_view name) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_[SlotAt(name, Hash(name))];
    return slot.used ? &slot.place : nullptr;
  }

 private:
  struct Slot {
    std::string_view name;
    size_t hash = 0;
    AuxPlace place{0, 0};
    bool used = false;
  };
  // Eight bytes at a time, each word mixed in by a multiplication, the low
  // bits that pick the slot stirred last: a name is some twenty bytes.
  static size_t Hash(std::string_view name) {
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
    uint64_t hash = name.size() * kMix;
    size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
      uint64_t word;
      memcpy(&word, name.data() + at, sizeof word);
      hash = (hash ^ word) * kMix;
      hash ^= hash >> 32;
    }
    uint64_t rest = 0;
    for (; at < name.size(); ++at) rest = rest << 8 | static_cast<unsigned char>(name[at]);
    hash = (hash ^ rest) * kMix;
    return static_cast<size_t>(hash ^ hash >> 29);
  }
  // The slot that holds `name`, else the free one where it would go.
  size_t SlotAt(std::string_view name, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at].used && (slots_[at].hash != hash || slots_[at].name != name))
      at = (at + 1) & mask;
    return at;
  }
  void Grow() {
    std::vector<Slot> old(std::max<size_t>(64, 2 * slots_.size()));
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (!slot.used) continue;
      size_t at = slot.hash & mask;
      while (slots_[at].used) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct XrefState {
  // the labels the document's text defines, read once when a reference's
  // label is missing from the .aux
  std::optional<std::set<std::string>> labels_in_text;
  int g_aux_file_missing = 0;
  bool g_aux_loaded = false;
  // The .aux file as read, and its pieces (see kAuxPiece).
  std::string aux_text;
  std::vector<std::string_view> g_aux_lines;
  // "\token{reference}" to the first piece that contains it and where in
  // the piece it first stands; the names are views of the pieces.
  AuxIndex g_aux_index;
  // The pattern of the last lookup, made in place.
  std::string aux_pattern;

  // The argument of every \index so far, for an index without an .ind file.
  std::vector<std::string> index_entries;

  // The paragraph indent of the text around a bibliography entry's label.
  int bibitem_parindent = 0;

  // What a reference writes up to its field's result (see WriteFieldResult).
  RtfPieces field;
};

XrefState* NewState(XrefState*) { return new XrefState(); }
void DeleteState(XrefState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
XrefState& S() { return *ActiveConverter().xref; }

// Every "\token{reference}" that can begin at a backslash of `line`, when the
// token holds no '{' and the reference no '}': the text from the backslash
// to the first '}' after the first '{'. Any pattern of that kind found in
// the line is one of these, so a lookup of the whole pattern finds the first
// piece that contains it, and where it stands first in that piece.
void IndexAuxLine(std::string_view line, size_t number) {
  AuxIndex& index = S().g_aux_index;
  size_t open = 0, close = 0;  // the braces of the last backslash's entry
  for (size_t at = line.find('\\'); at != std::string_view::npos; at = line.find('\\', at + 1)) {
    // a backslash before the brace found last has the same braces
    if (open <= at) {
      open = line.find('{', at + 1);
      if (open == std::string_view::npos) return;
      close = line.find('}', open + 1);
      if (close == std::string_view::npos) return;
    }
    index.Add(line.substr(at, close - at + 1), AuxPlace{number, at});
  }
}

InputRead LoadAux() {
  std::string& text = S().aux_text;
  const InputRead read = ReadInputFile(Flags().aux_name, false, text);
  if (read != InputRead::kRead) return read;
  // Read like any source file: detected as UTF-8 unless an encoding is selected.
  text = PrepareFileText(std::move(text), FileEncodingToRead());
  // a piece is a line with its line end, or kAuxPiece bytes of a longer one
  for (size_t start = 0; start < text.size();) {
    const size_t line_end = text.find('\n', start);
    const size_t length =
        std::min(kAuxPiece, (line_end == std::string::npos ? text.size() : line_end + 1) - start);
    S().g_aux_lines.push_back(std::string_view(text).substr(start, length));
    start += length;
  }
  for (size_t i = 0; i < S().g_aux_lines.size(); ++i) IndexAuxLine(S().g_aux_lines[i], i);
  return read;
}

// The text of an entry in the piece `line` that holds its pattern of
// `pattern_size` bytes at `at`.
std::optional<std::string> ExtractAuxGroup(std::string_view line, size_t at, size_t pattern_size,
                                           int code) {
  size_t open = line.find('{', at + pattern_size);
  if (open == std::string_view::npos) return std::nullopt;
  if (code == 1) {
    open = line.find('{', open + 1);
    if (open == std::string_view::npos) return std::nullopt;
  }
  // natbib writes \bibcite{key}{{number}{year}{{authors}}{{}}}: the entry
  // is its first innermost group, not the text up to that group's brace.
  while (open + 1 < line.size() && line[open + 1] == '{') ++open;
  size_t end = open + 1;
  while (end < line.size() && line[end] != '}' && line[end] != '\r' && line[end] != '\n') ++end;
  return std::string(line.substr(open + 1, end - open - 1));
}

// Text read from the .aux file is LaTeX's, not ours: it is escaped so that a
// stray brace in it cannot break the groups of the RTF.
void WriteAuxText(std::string_view text) {
  for (char c : text)
    if (c != '\0') putRtfSourceChar(c);
}

// `text` with a closing brace that ends no group of its own dropped, groups
// left open closed, and a backslash at its very end dropped: converted, it
// cannot close a group of the text around it.
std::string BalanceGroups(const std::string& text) {
  std::string balanced;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      if (i + 1 == text.size()) break;
      balanced += c;
      balanced += text[++i];
      continue;
    }
    if (c == '}' && depth == 0) continue;
    if (c == '{') ++depth;
    if (c == '}') --depth;
    balanced += c;
  }
  balanced.append(static_cast<size_t>(depth), '}');
  return balanced;
}

// A footnote mark or an index entry that opens a paragraph belongs to that
// paragraph: its start is written first, not inside the destination, where
// the converted text would otherwise put it.
void ToHorizontal() {
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
}

// Adds `open`, `name` and `close` to the field's text as one piece.
void AddFieldPiece(const char* open, const std::string& name, const char* close) {
  RtfPieces& out = S().field;
  out.Add(open);
  out.Add(name);
  out.Add(close);
  out.EndPiece();
}

// Whether WriteAuxText writes `text` as it stands: no byte it escapes,
// drops or translates.
bool IsPlainAuxText(std::string_view text) {
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80 || c == '\\' || c == '{' || c == '}' || c == '\n' || c == '\0') return false;
  }
  return true;
}

// The result of a field: `found` from LaTeX's files, else "?". What is added
// to the field's text before (its instruction) goes out with its start, and
// a result that needs no escaping (a number) with it, its end too.
void WriteFieldResult(const std::optional<std::string>& found) {
  RtfPieces& out = S().field;
  out.Add("{\\fldrslt{");
  out.EndPiece();
  const std::string_view result = found ? std::string_view(*found) : std::string_view("?");
  if (!IsPlainAuxText(result)) {
    out.Write();
    WriteAuxText(result);
    fprintRTF("}}}");
    return;
  }
  out.Add(result);
  out.EndPiece();
  out.Add("}}}");
  out.EndPiece();
  out.Write();
}

}  // namespace

namespace {

// Whether the .aux file is read; the first call reads it, and says once when
// there is none.
bool AuxLoaded() {
  if (S().g_aux_file_missing) return false;
  if (!S().g_aux_loaded) {
    if (InputRead read = LoadAux(); read != InputRead::kRead) {
      if (read == InputRead::kMissing)
        diagnostics(1, "No .aux file.  Run LaTeX to create %s\n", Flags().aux_name.c_str());
      S().g_aux_file_missing = 1;
      return false;
    }
    S().g_aux_loaded = true;
  }
  return true;
}

// "\token{reference}", as an .aux entry begins; made in the string of the
// last one, valid until the next.
const std::string& AuxPattern(const std::string& token, const std::string& reference) {
  std::string& pattern = S().aux_pattern;
  pattern.resize(token.size() + reference.size() + 3);
  char* at = pattern.data();
  *at++ = '\\';
  at = std::copy(token.begin(), token.end(), at);
  *at++ = '{';
  at = std::copy(reference.begin(), reference.end(), at);
  *at = '}';
  return pattern;
}

bool Holds(const std::string& text, char c) {
  return memchr(text.data(), c, text.size()) != nullptr;
}

}  // namespace

bool AuxHolds(const std::string& token, const std::string& reference) {
  return AuxLoaded() && S().g_aux_index.Find(AuxPattern(token, reference));
}

std::optional<std::string> ScanAux(const std::string& token, const std::string& reference,
                                   int code) {
  if (token.empty()) return std::nullopt;
  const std::string& pattern = AuxPattern(token, reference);
  diagnostics(4, "seeking <%s> in .aux file", pattern.c_str());
  if (!AuxLoaded()) return std::nullopt;

  if (!Holds(token, '{') && !Holds(reference, '}')) {
    const AuxPlace* place = S().g_aux_index.Find(pattern);
    if (!place) return std::nullopt;
    return ExtractAuxGroup(S().g_aux_lines[place->piece], place->at, pattern.size(), code);
  }
  // Patterns the index cannot hold are searched line by line.
  for (std::string_view line : S().g_aux_lines)
    if (size_t at = line.find(pattern); at != std::string_view::npos)
      return ExtractAuxGroup(line, at, pattern.size(), code);
  return std::nullopt;
}

namespace {

// The braced group that opens at `open` (an index of '{' in `text`), without
// its braces; it runs to the text's end when never closed.
std::string BalancedGroup(std::string_view text, size_t open) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '{') {
      ++depth;
    } else if (text[i] == '}' && --depth == 0) {
      return std::string(text.substr(open + 1, i - open - 1));
    }
  }
  return std::string(text.substr(open + 1));
}

}  // namespace

std::optional<std::string> ScanAuxArgument(const std::string& token,
                                           const std::string& reference) {
  if (!ScanAux(token, reference, 0)) return std::nullopt;  // loads and finds the line
  const std::string& pattern = AuxPattern(token, reference);
  const AuxPlace* place = S().g_aux_index.Find(pattern);
  for (size_t i = place ? place->piece : 0; i < S().g_aux_lines.size(); ++i) {
    std::string_view line = S().g_aux_lines[i];
    size_t at = line.find(pattern);
    if (at == std::string_view::npos) continue;
    size_t open = line.find('{', at + pattern.size());
    if (open == std::string_view::npos) return std::nullopt;
    return BalancedGroup(line, open);
  }
  return std::nullopt;
}

std::optional<std::string> ScanAuxFirst(const std::string& token) {
  ScanAux(token, "", 0);  // loads the file
  const std::string pattern = "\\" + token + "{";
  for (std::string_view line : S().g_aux_lines) {
    size_t at = line.find(pattern);
    if (at != std::string_view::npos) return BalancedGroup(line, at + pattern.size() - 1);
  }
  return std::nullopt;
}

namespace {

// Whether \label{key} stands in the document's text or the files it inputs.
bool LabelInText(const std::string& key) {
  XrefState& s = S();
  if (!s.labels_in_text) {
    s.labels_in_text.emplace();
    ScanTextCommands(DocumentText(),
                     [&s](const std::string& name, const std::string& text, size_t& at) {
                       if (name != "label") return true;
                       if (std::optional<std::string> key = NextTextGroup(text, at))
                         s.labels_in_text->insert(*key);
                       return true;
                     });
  }
  return s.labels_in_text->count(key) > 0;
}

// A reference to `key`: a REF field to its number's bookmark, with the
// number LaTeX gave it as the result. A label LaTeX's last run did not know
// and the document does not define LaTeX prints as "??": so do we, since a
// field would point to no bookmark and the word processor show an error.
// `tag` is the key as a bookmark name holds it (strdup_nobadchars).
void WriteLabelReference(const std::string& key, const std::string& tag) {
  const std::optional<std::string> number = ScanAux("newlabel", key, 1);
  if (!number && AuxLoaded() && !LabelInText(key)) {
    fprintRTF("{\\b ??}");
    return;
  }
  AddFieldPiece("{\\field{\\*\\fldinst{\\lang1024 REF LBL_", tag, "}}");
  WriteFieldResult(number);
}

}  // namespace

void CmdLabel(int code) {
  const int mode = GetTexMode();
  std::optional<std::string> note = getBracketParam();
  std::string text = getBraceParam();
  if (text.empty()) return;

  using namespace reference;
  if (code == kCite) {
    WriteClassicCitation(note, text);
    return;
  }
  const std::string label = strdup_nobadchars(text);
  switch (code) {
    case kLabel:
      // The number of a float or an equation carries the LBL_ bookmark (the
      // caption or the equation writes it); the page bookmark is still
      // written here, or \pageref to such a label would point nowhere.
      // Inside an EQ field a group would break the field instruction.
      if (mode == MODE_DISPLAYMATH && !Flags().processing_figure && !Flags().processing_table) {
        Flags().equation_label = label;
        if (Flags().processing_fields) break;
      }
      AddFieldPiece("{\\v{\\*\\bkmkstart PR_", label, "}");
      AddFieldPiece("{\\*\\bkmkend PR_", label, "}}");
      S().field.Write();
      break;

    case kCapitalRef:
    case kRef:
      WriteLabelReference(text, label);
      break;

    case kEqref:  // the number in parentheses, upright
      fprintRTF("{\\i0 (");
      WriteLabelReference(text, label);
      fprintRTF(")}");
      break;

    case kCapitalPageref:
    case kPageref:
      AddFieldPiece("{\\field{\\*\\fldinst{\\lang1024 PAGEREF PR_", label, "}}");
      S().field.Add("{\\fldrslt{}}}");
      S().field.EndPiece();
      S().field.Write();
      break;

    default: break;  // kCapitalCite
  }
}

void WriteClassicCitation(const std::optional<std::string>& note, const std::string& text) {
  RtfPieces& out = S().field;
  out.Add("[");
  out.EndPiece();
  const std::string keys = strdup_noblanks(text);
  size_t from = 0;
  for (;;) {
    size_t comma = keys.find(',', from);
    const std::string key =
        keys.substr(from, comma == std::string::npos ? comma : comma - from);
    AddFieldPiece("{\\field{\\*\\fldinst{\\lang1024 REF BIB_", strdup_nobadchars(key), "}}");
    WriteFieldResult(ScanAux("bibcite", key, 0));
    if (comma == std::string::npos) break;
    out.Add(",");
    out.EndPiece();
    from = comma + 1;
  }
  if (note) {
    fprintRTF(", ");
    ConvertString(*note);
  }
  fprintRTF("]");
}

namespace {

// cleveref's record of a label, "{[type][..][..]number}{..}": the type.
std::string CrefType(const std::string& label) {
  std::optional<std::string> record = ScanAux("newlabel", label + "@cref", 1);
  if (!record || record->size() < 2 || (*record)[0] != '[') return "";
  size_t close = record->find(']');
  return close == std::string::npos ? "" : record->substr(1, close - 1);
}

// The kind of what `label` names: cleveref's record, else the kind of
// hyperref's anchor ("equation.2.1" is an equation).
std::string LabelType(const std::string& label) {
  std::string type = CrefType(label);
  if (!type.empty()) return type;
  std::optional<std::string> record = ScanAuxArgument("newlabel", label);
  if (!record) return "";
  // {number}{page}{title}{anchor}{}: the anchor is the fourth group
  size_t at = 0;
  for (int group = 0; group < 3 && at != std::string::npos; ++group) {
    at = record->find('{', at);
    int depth = 0;
    for (; at != std::string::npos && at < record->size(); ++at) {
      if ((*record)[at] == '{') ++depth;
      if ((*record)[at] == '}' && --depth == 0) break;
    }
  }
  if (at == std::string::npos || at >= record->size()) return "";
  const size_t open = record->find('{', at);
  const size_t dot = record->find_first_of(".}", open);
  if (open == std::string::npos || dot == std::string::npos || (*record)[dot] != '.') return "";
  return record->substr(open + 1, dot - open - 1);
}

// The name of a kind in the document's language (EQUATIONNAME, ...), else
// the kind itself; capitalised or (\cref) in small letters.
void WriteTypeName(std::string type, bool capital) {
  std::string key;
  for (char c : type) key += static_cast<char>(toupper(static_cast<unsigned char>(c)));
  // the listings package counts its listings in "lstlisting" and names them
  // with the language's word for a listing
  if (key == "LSTLISTING") key = "LISTING";
  if (const char* name = SearchRtfCmd(key + "NAME", CFG_LANGUAGE)) {
    std::string text = name;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!capital && !text.empty() && isalpha(static_cast<unsigned char>(text[0])))
      text[0] = static_cast<char>(tolower(static_cast<unsigned char>(text[0])));
    ConvertString(text);
    return;
  }
  if (capital) type[0] = static_cast<char>(toupper(static_cast<unsigned char>(type[0])));
  for (char c : type) putRtfChar(c);
}

}  // namespace

void CmdCref(int code) {
  const std::string keys = strdup_noblanks(getBraceParam());
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
  size_t from = 0;
  for (bool first = true;; first = false) {
    size_t comma = keys.find(',', from);
    const std::string key = keys.substr(from, comma == std::string::npos ? comma : comma - from);
    if (!key.empty()) {
      if (!first) fprintRTF(comma == std::string::npos ? " and " : ", ");
      // the name of what is referred to, as cleveref writes it: "Lemma 1.2",
      // "Equation (3)"; \autoref (3) as hyperref: "Equation 3"
      const std::string type = LabelType(key);
      if (!type.empty()) {
        WriteTypeName(type, code != 1);
        fprintRTF("\\~");
      }
      const bool parenthesised = code != 3 && type == "equation";
      if (parenthesised) fprintRTF("(");
      WriteLabelReference(key, strdup_nobadchars(key));
      if (parenthesised) fprintRTF(")");
    }
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
}

void CmdFootNote(int code) {
  const int font = DefaultFontFamily();
  getBracketParam();  // the author's own footnote number
  const int size = CurrentFontSize();
  const int raise = static_cast<int>(size * 0.8);

  // the mark: its raised number, which the word processor counts
  RtfPieces& out = S().field;
  const auto AddMark = [&out, raise](const char* after) {
    out.Add("{\\up");
    out.AddNumber(raise);
    out.Add("\\chftn}");
    out.Add(after);
    out.EndPiece();
  };
  switch (code) {
    case 1:
    case 3:
      // \thanks too: a word processor numbers every footnote itself, and a
      // mark of our own would show beside its number
      ToHorizontal();
      AddMark("\n");
      break;
    case 2: break;  // \footnotetext: the mark is elsewhere
    default: return;
  }
  out.Add("{\\*\\footnote \\pard\\plain");
  out.EndPiece();
  out.Write();
  WriteParagraphStyle(ParagraphStyle::kFootnoteText);
  out.Add("\\f");
  out.AddNumber(font);
  out.Add("\\fs");
  out.AddNumber(size);
  out.AddChar(' ');
  out.EndPiece();
  if (code != 2) AddMark("");
  out.Write();
  PushParagraphStyle(ParagraphStyle::kFootnoteText);
  SuspendParagraphSkip(true);  // LaTeX sets a note's text as in a box
  Convert();
  SuspendParagraphSkip(false);
  PopParagraphStyle();
  // the text goes on after the note as the source has it: a blank of our
  // own would stand before the punctuation that follows a mark
  fprintRTF("}\n");
}

void CmdNoCite(int) { getBraceParam(); }

namespace {

// Whether the .bbl file holds a thebibliography list with text before it.
bool BblHasPreamble() {
  std::string text;
  if (!ReadSourceFile(HostPath(Flags().bbl_name), text)) return false;
  size_t list = text.find("\\begin{thebibliography}");
  return list != std::string::npos && text.find_first_not_of(" \t\r\n") < list;
}

}  // namespace

void CmdBibliography(int) {
  // The database names are BibTeX's business; LaTeX never prints them.
  getBraceParam();
  // biblatex's .bbl is data, read by \printbibliography
  if (Flags().bbl_name.empty() || BiblatexLoaded()) return;
  const int depth = SourceDepth();
  // An empty string below the .bbl file stops the conversion at the file's
  // end: the reader drops an exhausted file by itself and would otherwise
  // run on into the document.
  PushString("");
  if (!PushSource(Flags().bbl_name)) {
    PopSource();
    diagnostics(1, "Cannot open bibliography file.  Create %s using BibTeX",
                Flags().bbl_name.c_str());
    return;
  }
  if (BblHasPreamble()) {
    // BibTeX styles put definitions before the list (\providecommand{\url},
    // \expandafter\ifx... \fi): they are made, and what they would print
    // is no part of the bibliography.
    std::string preamble = getTexUntil("\\begin{thebibliography}", false);
    const int mode = GetTexMode();
    const int depth_before = RtfGroupDepth();
    const int groups_before = OpenGroupCount();
    const bool tabbing_before = TabbingOn();
    PushOutputCapture();
    ConvertString(preamble);
    // What the text opens ends with it: a tabbing or a group left open
    // would hold the list, or write into the capture after it is gone.
    for (int open = OpenGroupCount(); open > groups_before;) {
      const OpenGroupT& inner = *InnermostGroup();
      ConvertString(inner.kind == GroupKind::kEnvironment ? "\\end{" + inner.environment + "}"
                    : inner.kind == GroupKind::kMath      ? std::string("$")
                                                          : std::string("}"));
      if (OpenGroupCount() >= open) break;
      open = OpenGroupCount();
    }
    if (TabbingOn() && !tabbing_before) CmdTabbing(0);
    PopOutputCapture();
    // A group of the document that the text closed stays closed: the RTF
    // gets the braces its group count holds.
    for (int d = RtfGroupDepth(); d > depth_before; --d) WriteRtfRaw("{", 1);
    for (int d = RtfGroupDepth(); d < depth_before; ++d) WriteRtfRaw("}", 1);
    // a paragraph the discarded text started was never written
    if (mode == MODE_VERTICAL) SetTexMode(MODE_VERTICAL);
  }
  while (SourceDepth() > depth + 1) {
    if (!StillSource()) {
      PopSource();
      break;
    }
    Convert();
  }
  // Whichever way the file went, only the empty string is left to remove.
  while (SourceDepth() > depth) PopSource();
}

void WriteBibliographyHeading(const std::optional<std::string>& title) {
  CmdEndParagraph(0);
  CmdIndent(1);
  fprintRTF("{");
  CmdStartParagraph(0);
  fprintRTF("\\fs28\\b ");
  if (title)
    ConvertString(*title);
  else
    ConvertBabelName(DocumentType() == 1 ? "REFNAME" : "BIBNAME");
  CmdEndParagraph(0);
  fprintRTF("}");
}

void CmdThebibliography(int code) {
  if (!(code & ON)) {
    // the last entry ends with the list, in its style, before the group closes
    CmdEndParagraph(0);
    CmdIndent(2);
    return;
  }
  getBraceParam();  // the widest label
  WriteBibliographyHeading(std::nullopt);
  SkipBibliographyPreamble();
}

void StartBibliographyEntry() {
  CmdEndParagraph(0);
  S().bibitem_parindent = getLength("parindent");
  setLength("parindent", -450);
  PushParagraphStyle(ParagraphStyle::kBibliography);
  CmdStartParagraph(0);
  PopParagraphStyle();
  fprintRTF("\\li450 ");
}

void EndBibliographyLabel() {
  setLength("parindent", S().bibitem_parindent);
  // the line end after the key would start the text with a blank
  ungetTexChar(getNonBlank());
}

void CmdBibitem(int) {
  StartBibliographyEntry();
  std::optional<std::string> label = getBracketParam();
  const std::string key = getBraceParam();
  if (NatbibLoaded()) {
    WriteNatbibLabel(key);
    EndBibliographyLabel();
    return;
  }
  const std::string tag = strdup_nobadchars(key);
  fprintRTF("[");
  fprintRTF("{\\*\\bkmkstart BIB_%s}", tag.c_str());
  // The author's label stands in place of the number, as LaTeX prints it; it
  // is document text, converted like any other.
  if (label) {
    fprintRTF("{");
    ConvertString(BalanceGroups(*label));
    fprintRTF("}");
  } else {
    WriteAuxText(ScanAux("bibcite", key, 0).value_or(""));
  }
  fprintRTF("{\\*\\bkmkend BIB_%s}", tag.c_str());
  fprintRTF("]");

  fprintRTF("\\tab ");
  EndBibliographyLabel();
}

void CmdNewblock(int) {}

void CmdIndex(int) {
  getNonBlank();  // the opening brace
  const std::string text = getDelimitedText('{', '}', true);
  S().index_entries.push_back(text);
  ToHorizontal();
  fprintRTF("{\\xe{\\v ");
  size_t from = 0;
  for (;;) {
    size_t bang = text.find('!', from);
    std::string level = text.substr(from, bang == std::string::npos ? bang : bang - from);
    // sort key@display form: only the display form is shown
    size_t at = level.find('@');
    ConvertString(at == std::string::npos ? level : level.substr(at + 1));
    if (bang == std::string::npos) break;
    fprintRTF("\\:");
    from = bang + 1;
  }
  fprintRTF("}}");
}

void CmdPrintIndex(int) {
  CmdEndParagraph(0);
  if (DocumentType() == 1) fprintRTF("\\page ");
  WriteListHeading("INDEXNAME");
  // the stored result shows the index before fields are updated: makeindex's
  // when it ran, else the entries seen so far without their pages
  fprintRTF("{\\field{\\*\\fldinst{INDEX \\\\c 2}}{\\fldrslt{");
  SuspendParagraphSkip(true);  // the index's lines stand close, as in theindex
  if (auto ind = ReadCompanionFile("ind"))
    WriteIndexLines(ParseIndFile(*ind));
  else if (auto idx = ReadCompanionFile("idx"))  // LaTeX's entries with their pages
    WriteIndexLines(BuildIndex(ParseIdxFile(*idx)));
  else
    WriteIndexLines(BuildIndex(S().index_entries));
  SuspendParagraphSkip(false);
  fprintRTF("}}}");
}
