#include "tablelayout.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "convert.h"
#include "converter.h"
#include "driver.h"
#include "graphics.h"
#include "parser.h"
#include "rtfpieces.h"
#include "tables.h"
#include "util.h"

namespace {

// Border widths in twips: a plain rule, booktabs' light and heavy rules, a bar.
constexpr int kRuleWidth = 8;
constexpr int kLightRule = 10;
constexpr int kHeavyRule = 16;
constexpr int kBarWidth = 8;
// The narrowest share a column gets when fixed columns take the width.
constexpr int kMinColumn = 360;
// An l, c or r column beside X columns: a guess at its natural width.
constexpr int kNaturalColumn = 1440;
// Limits against a document fault: columns, rows of a \multirow.
constexpr int kMaxColumns = 1000;
constexpr int kMaxMergedRows = 1000;

}  // namespace

// This module's part of a converter: the layout of the table being written.
// EndTableLayout puts each member back as it starts. The flags are chars,
// which a table's many small lists grow and read faster than bits.
struct TableLayout {
  int columns = 0;
  std::vector<int> widths;    // by column from 1; 0: takes a share
  std::vector<char> flexible; // X columns
  std::vector<char> bars;     // by boundary from 0
  std::vector<int> edges;     // right edges by column from 1
  // "\cellx<edge> " of each column in turn, and where each one ends
  std::string cell_edges;
  std::vector<size_t> cell_edge_ends;  // by column from 0, 0 before the first
  bool own_definitions = false;  // each row writes its definition at its end
  bool start_definition = false; // the table began with one shared definition
  int row = 1;
  std::vector<int> top, bottom;  // rule widths of the current row, by column
  std::vector<int> merge_left;   // rows still merged below, by column
  std::vector<char> merge_first; // a \multirow began here in this row
  bool header_row = false;
  RtfPieces row_end;  // a row's end, written in one piece; empty between rows
};

TableLayout* NewState(TableLayout*) { return new TableLayout(); }
void DeleteState(TableLayout* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
TableLayout& S() { return *ActiveConverter().tablelayout; }

void Grow(std::vector<int>& v, size_t n) {
  if (v.size() < n) v.resize(n, 0);
}

void SetRule(std::vector<int>& where, int first, int last, int width) {
  TableLayout& t = S();
  first = std::max(first, 1);
  last = std::min(last, t.columns);
  Grow(where, static_cast<size_t>(t.columns) + 1);
  for (int c = first; c <= last; ++c) where[c] = std::max(where[c], width);
}

// "2-3" of \cline and \cmidrule: the columns it spans.
void ParseSpan(const std::string& text, int& first, int& last) {
  first = std::atoi(text.c_str());
  size_t dash = text.find('-');
  last = dash == std::string::npos ? first : std::atoi(text.c_str() + dash + 1);
  if (first < 1) first = 1;
  if (last < first) last = first;
}

// The arguments of a rule, read from the input; the rule goes into `where`.
void ReadRule(int code, std::vector<int>& where) {
  const int all = S().columns;
  switch (code) {
    case 1:
      SetRule(where, 1, all, kRuleWidth);
      break;
    case 2:
    case 4:
      getBracketParam();
      SetRule(where, 1, all, kHeavyRule);
      break;
    case 3:
      getBracketParam();
      SetRule(where, 1, all, kLightRule);
      break;
    case 5:
    case 6: {
      if (code == 6) {
        getBracketParam();
        char c = getNonBlank();
        if (c == '(')
          while (c != ')' && c != '\0') c = getTexChar();
        else
          ungetTexChar(c);
      }
      int first, last;
      ParseSpan(getBraceParam(), first, last);
      SetRule(where, first, last, code == 5 ? kRuleWidth : kLightRule);
      break;
    }
    case 7:
      getBracketParam();  // space only
      break;
    case 8: {
      std::string width = getBraceParam();
      getBraceParam();
      getBraceParam();
      std::optional<double> twips = ParseGraphicsLength(width, 20);
      int w = twips ? static_cast<int>(*twips) : kHeavyRule;
      SetRule(where, 1, all, std::clamp(w, 2, 120));
      break;
    }
    default:
      break;
  }
}

int RuleCode(std::string_view name) {
  static constexpr std::string_view kRules[] = {"hline", "toprule",  "midrule",      "bottomrule",
                                                "cline", "cmidrule", "addlinespace", "specialrule"};
  for (int i = 0; i < 8; ++i)
    if (name == kRules[i]) return i + 1;
  return 0;
}

// A letter of a command name as the search reads it: ASCII ones at once,
// others as the C library's locale says.
bool IsNameByte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 0x80 ? static_cast<unsigned char>((u | 0x20) - 'a') < 26 : std::isalpha(u) != 0;
}

// What comes next in the source's text, seen without reading it: the
// blanks and line ends before it, and the name of the command there (empty
// when none). False when the reader would not take those characters as
// they stand, or might go past the text seen: something put back, a
// comment, ^^ notation, a tab, a carriage return or a NUL among them or
// right after them, the text's end, or each character traced.
struct Ahead {
  size_t blanks = 0;
  int line_ends = 0;
  std::string_view name;
};

bool SeeAhead(Ahead& ahead) {
  if (TraceShown(6)) return false;
  const std::string_view text = PeekSourceText();
  size_t at = 0;
  for (; at < text.size() && (text[at] == ' ' || text[at] == '\n'); ++at)
    if (text[at] == '\n') ++ahead.line_ends;
  if (at == text.size()) return false;
  ahead.blanks = at;
  char after = text[at];
  if (after == '\\') {
    size_t end = at + 1;
    while (end < text.size() && IsNameByte(text[end])) ++end;
    if (end == text.size()) return false;
    ahead.name = text.substr(at + 1, end - at - 1);
    after = text[end];
    // the character after a name is read as it stands and put back
    return after != '\t' && after != '\r' && after != '\0';
  }
  return after != '%' && after != '^' && after != '\t' && after != '\r' && after != '\0';
}

bool IsPartEnd(std::string_view name) { return name == "endhead" || name == "endfirsthead"; }

// The name of the rule or longtable part end that comes next, read with
// the blanks before it; empty, with all of it put back, when something else
// comes next. A name the search reads stands in `read`.
std::string_view TakeRuleName(std::string& read) {
  // Seen in the text, a rule's name is passed over and what is no rule left
  // unread, the reader as reading them one by one and putting back what
  // follows leaves it.
  if (Ahead ahead; SeeAhead(ahead)) {
    if (!ahead.name.empty() && (RuleCode(ahead.name) != 0 || IsPartEnd(ahead.name))) {
      SkipCountedSourceText(ahead.blanks, ahead.line_ends);
      getTexChar();  // the backslash
      SkipSourceText(ahead.name.size());
      return ahead.name;
    }
    ungetTexChar(getTexChar());  // the search's first step
    // a line end among the blanks that shows progress is left to the search
    if (ahead.line_ends == 0 || (CurrentLineNumber() & 63) + ahead.line_ends < 64) return {};
  }
  char c = getTexChar();
  while (c == ' ' || c == '\n' || c == '\t') {
    read += c;
    c = getTexChar();
  }
  std::string_view name;
  if (c == '\\') {
    read += c;
    const size_t letters = read.size();
    for (c = getRawTexChar(); IsNameByte(c); c = getRawTexChar())
      read += c;
    name = std::string_view(read).substr(letters);
  }
  if (RuleCode(name) == 0 && !IsPartEnd(name)) {
    // not a rule: all of it goes back
    if (c != '\0') ungetTexChar(c);
    for (size_t i = read.size(); i > 0; --i) ungetTexChar(read[i - 1]);
    return {};
  }
  if (c != '\0') ungetTexChar(c);
  return name;
}

// Reads the rules (and longtable's part ends) that come next in the input
// into `where`; everything after the last of them is left unread. True when
// one was found.
bool TakeRulesAhead(std::vector<int>& where) {
  bool found = false;
  for (std::string read;; read.clear()) {
    const std::string_view name = TakeRuleName(read);
    if (name.empty()) return found;
    found = true;
    if (IsPartEnd(name))
      S().header_row = true;
    else
      ReadRule(RuleCode(name), where);
  }
}

void ComputeEdges(int width, bool fixed) {
  TableLayout& t = S();
  int taken = 0, shares = 0, flexible = 0;
  for (int c = 1; c <= t.columns; ++c) {
    if (t.widths[c] > 0)
      taken += t.widths[c];
    else
      ++shares;
    if (t.flexible[c]) ++flexible;
  }
  // the columns' widths, made their right edges below
  std::vector<int>& w = t.edges;
  w.assign(static_cast<size_t>(t.columns) + 1, 0);
  if (taken == 0 && flexible == 0) {
    // equal shares, exactly as a plain table always had them
    for (int c = 1; c <= t.columns; ++c) w[c] = width / t.columns;
  } else {
    int natural = 0;
    if (flexible > 0) {
      // beside X columns an l, c or r column takes about its natural width
      natural = std::min(kNaturalColumn, std::max(kMinColumn, (width - taken) / std::max(shares, 1)));
      taken += natural * (shares - flexible);
      shares = flexible;
    }
    int share = shares > 0 ? (width - taken) / shares : 0;
    if (!fixed && flexible == 0 && shares > 0) share = std::max(share, 2 * kMinColumn);
    share = std::max(share, kMinColumn);
    for (int c = 1; c <= t.columns; ++c)
      w[c] = t.widths[c] > 0 ? t.widths[c] : (flexible > 0 && !t.flexible[c] ? natural : share);
  }
  // each row's definition ends its cells with these words, made once here
  t.cell_edges.clear();
  t.cell_edge_ends.assign(1, 0);
  int edge = 0;
  for (int c = 1; c <= t.columns; ++c) {
    edge = taken == 0 && flexible == 0 ? c * w[c] : edge + w[c];
    w[c] = edge;
    char word[24] = "\\cellx";
    char* end = std::to_chars(word + 6, word + sizeof word - 1, edge).ptr;
    *end++ = ' ';
    t.cell_edges.append(word, static_cast<size_t>(end - word));
    t.cell_edge_ends.push_back(t.cell_edges.size());
  }
}

// `border` is the control words of one side's border, its width to follow.
inline void AddBorder(RtfPieces& out, std::string_view border, int width) {
  if (width <= 0) return;
  out.Add(border);
  out.AddNumber(width);
  out.EndPiece();
}

// A bar's border, whose width is known: one piece as it stands.
inline void AddBar(RtfPieces& out, std::string_view border_and_width, bool bar) {
  if (!bar) return;
  out.Add(border_and_width);
  out.EndPiece();
}
static_assert(kBarWidth == 8, "the bars below are written with this width");

void AddRowDefinition(RtfPieces& out) {
  TableLayout& t = S();
  out.Add("\\trowd\\trqc\\trrh0");
  out.EndPiece();
  if (t.header_row) {
    out.Add("\\trhdr");
    out.EndPiece();
  }
  Grow(t.top, static_cast<size_t>(t.columns) + 1);
  Grow(t.bottom, static_cast<size_t>(t.columns) + 1);
  for (int c = 1; c <= t.columns; ++c) {
    if (t.merge_first[c] || t.merge_left[c] > 0) {
      out.Add(t.merge_first[c] ? "\\clvmgf" : "\\clvmrg");
      out.EndPiece();
    }
    AddBorder(out, "\\clbrdrt\\brdrs\\brdrw", t.top[c]);
    AddBar(out, "\\clbrdrl\\brdrs\\brdrw8", t.bars[c - 1]);
    AddBorder(out, "\\clbrdrb\\brdrs\\brdrw", t.bottom[c]);
    AddBar(out, "\\clbrdrr\\brdrs\\brdrw8", t.bars[c]);
    const size_t start = t.cell_edge_ends[c - 1];
    out.Add(std::string_view(t.cell_edges).substr(start, t.cell_edge_ends[c] - start));
    out.EndPiece();
  }
}

// `rules` as `n` rules of no width, in place when it has that many.
void ClearRules(std::vector<int>& rules, size_t n) {
  if (rules.size() == n)
    std::fill(rules.begin(), rules.end(), 0);
  else
    rules.assign(n, 0);
}

void NextRow() {
  TableLayout& t = S();
  for (int c = 1; c <= t.columns; ++c) {
    if (!t.merge_first[c] && t.merge_left[c] > 0) --t.merge_left[c];
    t.merge_first[c] = false;
  }
  ClearRules(t.top, static_cast<size_t>(t.columns) + 1);
  ClearRules(t.bottom, static_cast<size_t>(t.columns) + 1);
  t.header_row = false;
  ++t.row;
}

// The three lists by column grow together, by at least half, as a column
// format's letters and bars ask for one more each; what lies past the
// columns is never read.
void EnsureColumn(int column) {
  TableLayout& t = S();
  if (column < 1 || column > kMaxColumns + 1) return;  // the boundary after the last
  const size_t n = static_cast<size_t>(column) + 1;
  if (t.widths.size() >= n) return;
  const size_t grown =
      std::max(n, std::min(t.widths.size() + t.widths.size() / 2 + 8, size_t{kMaxColumns} + 2));
  t.widths.resize(grown, 0);
  t.flexible.resize(grown, false);
  t.bars.resize(grown, false);
}

}  // namespace

void NoteColumnBar(int boundary) {
  EnsureColumn(boundary + 1);
  if (boundary >= 0 && static_cast<size_t>(boundary) < S().bars.size()) S().bars[boundary] = true;
}

void NoteColumnWidth(int column, const std::string& width) {
  EnsureColumn(column);
  std::optional<double> twips = ParseGraphicsLength(width, 20);
  if (column >= 1 && static_cast<size_t>(column) < S().widths.size() && twips && *twips >= 1 &&
      *twips < 1e6)
    S().widths[column] = static_cast<int>(*twips);
}

void NoteFlexibleColumn(int column) {
  EnsureColumn(column);
  if (column >= 1 && static_cast<size_t>(column) < S().flexible.size()) S().flexible[column] = true;
}

bool BeginTableLayout(int columns, int width, bool fixed, bool rows_first) {
  TableLayout& t = S();
  t.columns = std::clamp(columns, 1, kMaxColumns);
  EnsureColumn(t.columns + 1);
  t.merge_left.assign(static_cast<size_t>(t.columns) + 1, 0);
  t.merge_first.assign(static_cast<size_t>(t.columns) + 1, false);
  t.top.assign(static_cast<size_t>(t.columns) + 1, 0);
  t.bottom.assign(static_cast<size_t>(t.columns) + 1, 0);
  t.row = 1;
  t.header_row = false;
  ComputeEdges(width, fixed);
  bool layout = TakeRulesAhead(t.top) || rows_first;
  for (int c = 1; c <= t.columns; ++c)
    if (t.widths[c] > 0 || t.flexible[c]) layout = true;
  for (int b = 0; b <= t.columns; ++b)
    if (t.bars[b]) layout = true;
  t.own_definitions = layout;
  t.start_definition = !layout;
  return layout;
}

std::string TableCellEdges() { return S().cell_edges; }

void EndTableRow(std::string_view cell_end, std::string_view row_end) {
  TableLayout& t = S();
  RtfPieces& out = t.row_end;
  out.Add(cell_end);
  out.EndPiece();
  out.WriteInert();
  bool definition = false;
  bool first_of_start_definition = false;
  if (t.columns > 0) {
    if (TakeRulesAhead(t.bottom)) t.own_definitions = true;
    for (int c = 1; c <= t.columns; ++c)
      if (t.merge_first[c] || t.merge_left[c] > 0) t.own_definitions = true;
    // the first row keeps the definition it began with
    first_of_start_definition = t.own_definitions && t.start_definition && t.row == 1;
    definition = t.own_definitions && !first_of_start_definition;
  }
  if (definition) AddRowDefinition(out);
  out.Add(row_end);
  out.EndPiece();
  out.WriteInert();
  if (t.columns == 0) return;
  if (first_of_start_definition) {
    // what the first row learnt about its rules shows as the top of the next
    std::vector<int> carried = t.bottom;
    std::vector<char> merges = t.merge_first;
    NextRow();
    t.top = carried;
    for (int c = 1; c <= t.columns; ++c)
      if (merges[c]) t.merge_left[c] = 0;
    return;
  }
  NextRow();
}

void EndTableLayout() {
  // as a new layout, the lists' memory kept for the next table
  TableLayout& t = S();
  for (std::vector<int>* list : {&t.widths, &t.edges, &t.top, &t.bottom, &t.merge_left})
    list->clear();
  t.cell_edges.clear();
  t.cell_edge_ends.clear();
  for (std::vector<char>* list : {&t.flexible, &t.bars, &t.merge_first}) list->clear();
  t.columns = 0;
  t.own_definitions = false;
  t.start_definition = false;
  t.row = 1;
  t.header_row = false;
}

void CmdTableRule(int code) {
  TableLayout& t = S();
  if (t.columns == 0 || !Flags().processing_tabular) {
    // outside a table a rule has nothing to rule
    if (code == 5 || code == 6) {
      std::vector<int> unused;
      ReadRule(code, unused);
    }
    return;
  }
  t.own_definitions = true;
  ReadRule(code, ActiveColumn() <= 1 ? t.top : t.bottom);
}

void CmdMultirow(int) {
  getBracketParam();
  const std::string rows = getBraceParam();
  getBracketParam();
  getBraceParam();  // the width
  getBracketParam();
  const std::string text = getBraceParam();
  TableLayout& t = S();
  const int n = std::min(std::abs(std::atoi(rows.c_str())), kMaxMergedRows);
  if (Flags().processing_tabular && t.columns > 0 && ActiveColumn() >= 1 && ActiveColumn() <= t.columns && n > 1) {
    t.merge_first[ActiveColumn()] = true;
    t.merge_left[ActiveColumn()] = n - 1;
    t.own_definitions = true;
  }
  ConvertString(text);
}

void CmdLongtablePart(int code) {
  if (code == 1 && Flags().processing_tabular) S().header_row = true;
}

