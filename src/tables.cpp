#include "tables.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "driver.h"
#include "graphics.h"
#include "paragraphs.h"
#include "parser.h"
#include "runreport.h"
#include "tablelayout.h"
#include "util.h"

namespace {

// Full width of a table in twips; the cells share it equally.
constexpr int kTableWidth = 7236;
constexpr int kMaxTabStops = 100;
// A \multicolumn span wider than this is a document fault; the count stops
// growing here rather than overflowing.
constexpr int kMaxSpan = 9999;
// The end of a row's last cell.
constexpr std::string_view kCellEnd = "\\cell\\pard\\intbl";

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct TablesState {
  int tabcounter = 0;
  int actCol = 0;
  bool tabbing_on = false;
  int colCount = 0;
  // Set by a row end; the ink count then tells whether the row it opened got
  // anything.
  bool after_row_end = false;
  unsigned long long row_end_ink = 0;
  // Position 0 holds a blank, positions 1..colCount the column letters; the
  // string grows with the format, so wide tables need no fixed room.
  std::optional<std::string> colFmt;
  bool multicolumn_warned = false;
  int tabstoparray[kMaxTabStops];
  int number_of_tabstops = 0;
  // The current tabbing line is held in an output capture so that \kill can
  // take it back; line_start_mode is the mode in which the line began.
  bool line_held = false;
  int line_start_mode = MODE_VERTICAL;
  // Tables opened inside a cell and not yet ended.
  int nested_tables = 0;
};

TablesState* NewState(TablesState*) { return new TablesState(); }
void DeleteState(TablesState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
TablesState& S() { return *ActiveConverter().tables; }

}  // namespace

void SetTabCounter(int count) { S().tabcounter = count; }
void CountTabCharacters(int n) { S().tabcounter += n; }
int ActiveColumn() { return S().actCol; }
void SetActiveColumn(int column) { S().actCol = column; }
bool TabbingOn() { return S().tabbing_on; }
int ColumnCount() { return S().colCount; }
void SetColumnCount(int count) { S().colCount = count; }

namespace {

void HoldTabbingLine() {
  PushOutputCapture();
  S().line_held = true;
  S().line_start_mode = GetTexMode();
}

// The held text was tracked (groups, fonts) when it was written, so it goes
// out untouched.
void ReleaseTabbingLine() {
  if (!S().line_held) return;
  S().line_held = false;
  std::string line = PopOutputCapture();
  WriteRtfRaw(line.data(), line.size());
}

// The group braces of `rtf` that it does not close itself: the closing ones
// first (they end groups opened before it), then the opening ones.
std::string UnmatchedBraces(const std::string& rtf) {
  int closing = 0;
  int opening = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\') {
      ++i;  // an escaped brace is a character
    } else if (rtf[i] == '{') {
      ++opening;
    } else if (rtf[i] == '}') {
      if (opening > 0)
        --opening;
      else
        ++closing;
    }
  }
  return std::string(static_cast<size_t>(closing), '}') +
         std::string(static_cast<size_t>(opening), '{');
}

// The braced group that starts at the first non-blank at or after `at`,
// without its braces; `at` moves past it. None when no group starts there.
std::optional<std::string> TakeGroup(const std::string& format, size_t& at) {
  size_t i = at;
  while (i < format.size() && (format[i] == ' ' || format[i] == '\n')) ++i;
  if (i >= format.size() || format[i] != '{') return std::nullopt;
  int depth = 0;
  for (size_t j = i; j < format.size(); ++j) {
    if (format[j] == '\\') {
      ++j;
    } else if (format[j] == '{') {
      ++depth;
    } else if (format[j] == '}' && --depth == 0) {
      at = j + 1;
      return format.substr(i + 1, j - i - 1);
    }
  }
  at = format.size();
  return format.substr(i + 1);
}

// A repetition *{n}{cols} wider than this is a document fault.
constexpr int kMaxRepeat = 100;

// The alignment letters of a column format. The width of p{...} (and of
// the array package's m and b) and the text of @{...}, !{...}, >{...} and
// <{...} are not columns, whatever letters they hold; *{n}{cols} gives its
// columns n times.
void AppendColumns(const std::string& format, std::string& letters, int depth) {
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    size_t next = i + 1;
    switch (c) {
      case 'l':
      case 'c':
      case 'r':
        letters += c;
        break;
      case 'X':  // tabularx's column of the width that is left
        letters += 'l';
        NoteFlexibleColumn(static_cast<int>(letters.size()) - 1);
        break;
      case 'S':  // siunitx's number column, its options in brackets
      case 's': {
        letters += c == 'S' ? 'c' : 'l';
        size_t j = next;
        while (j < format.size() && format[j] == ' ') ++j;
        if (j < format.size() && format[j] == '[') {
          size_t close = format.find(']', j);
          i = close == std::string::npos ? format.size() : close;
        }
        break;
      }
      case '|':
        NoteColumnBar(static_cast<int>(letters.size()) - 1);
        break;
      case 'p':
      case 'm':
      case 'b':
        letters += 'l';
        if (c == 'p' && NoteSkipped(Skipped::kColumnFormat, "p{width}"))
          diagnostics(1, " 'p{width}' not fully supported");
        if (std::optional<std::string> width = TakeGroup(format, next))
          NoteColumnWidth(static_cast<int>(letters.size()) - 1, *width);
        i = next - 1;
        break;
      case '@':
      case '!':
      case '>':
      case '<':
        if (c == '@' && NoteSkipped(Skipped::kColumnFormat, "@{text}"))
          diagnostics(1, " '@{text}' not supported.\n");
        TakeGroup(format, next);
        i = next - 1;
        break;
      case '*': {
        std::optional<std::string> count = TakeGroup(format, next);
        std::optional<std::string> cols = TakeGroup(format, next);
        i = next - 1;
        if (!count || !cols || depth > 4) break;
        int n = 0;
        for (char d : *count)
          if (d >= '0' && d <= '9' && n < kMaxRepeat) n = n * 10 + (d - '0');
        if (n > kMaxRepeat) n = kMaxRepeat;
        for (int k = 0; k < n; ++k) AppendColumns(*cols, letters, depth + 1);
        break;
      }
      default:
        break;
    }
  }
}

// A table inside a table's cell: RTF rows cannot nest here, so its cells
// are written as text of the outer cell, separated by blanks.
void ConvertNestedTable(int kind) {
  const OpenGroupT* group = InnermostGroup();
  const std::string name = group ? group->environment : "tabular";
  if (kind == 2 || kind == 3) getBraceParam();  // the width
  if (kind != 3) getBracketParam();
  getBraceParam();  // the columns
  const int line = CurrentLineNumber();
  std::string raw = getEnvironmentText(name);
  std::string text;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      if (raw[i + 1] == '\\') {
        text += ' ';  // a row end
      } else {
        text += raw.substr(i, 2);  // \& is an ampersand
      }
      ++i;
    } else {
      text += raw[i] == '&' ? ' ' : raw[i];
    }
  }
  ++S().nested_tables;
  Flags().processing_tabular = 0;
  ConvertString(text, line);
  Flags().processing_tabular = 1;
}

void WriteEmptyCell() {
  fprintRTF(" \\cell \\pard \\intbl ");
  ++S().actCol;
}

}  // namespace

char ColumnAlignment(int column) {
  if (!S().colFmt || column < 1 || column > S().colCount) return 'l';
  return (*S().colFmt)[static_cast<size_t>(column)];
}

void CmdTabular(int code) {
  if (code & ON) {
    if (Flags().processing_tabular) {
      ConvertNestedTable(code & ~ON);
      return;
    }
    Flags().processing_tabular = 1;
    S().after_row_end = false;
    // tabular* and tabularx give the width first: it is a length, and none
    // of its letters is a column
    int table_width = kTableWidth;
    const int kind = code & ~ON;
    if (kind == 2 || kind == 3) {
      std::string width = getBraceParam();
      std::optional<double> twips = ParseGraphicsLength(width, 20);
      if (twips && *twips >= 1 && *twips < 1e6) table_width = static_cast<int>(*twips);
    }
    if (kind != 3) getBracketParam();
    std::string format = getBraceParam();
    try {
      S().colFmt = std::string(" ");
      S().colFmt->reserve(20);
    } catch (const std::bad_alloc&) {
      diagnostics(0, " malloc error -> out of memory!\n");
    }
    AppendColumns(format, *S().colFmt, 0);
    S().colCount = static_cast<int>(S().colFmt->size()) - 1;
    // A format of rules only still makes a table: one left-aligned column.
    if (S().colCount == 0) {
      *S().colFmt += 'l';
      S().colCount = 1;
    }
    S().actCol = 1;
    diagnostics(4, "Tabular with %d columns <%s>", S().colCount, S().colFmt->c_str() + 1);

    // Started here, the paragraph cannot start inside the first cell and
    // override that cell's alignment.
    if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
    // a longtable's head rows are known only at their end
    const bool own_definitions =
        BeginTableLayout(S().colCount, table_width, kind == 2 || kind == 3, kind == 4);
    fprintRTF("\\par");
    if (!own_definitions) fprintRTF("\\trowd\\trqc\\trrh0%s", TableCellEdges().c_str());
    fprintRTF("\n\\pard\\intbl\\q%c ", ColumnAlignment(1));
    return;
  }

  if (S().nested_tables > 0) {
    --S().nested_tables;  // its text is written already
    return;
  }
  if (!S().colFmt) {
    // Nothing was opened, so there is no row to close.
    diagnostics(1, "\\end{tabular} without \\begin{tabular} ignored");
    return;
  }
  Flags().processing_tabular = 0;
  // A last line ended by \\ has opened a row that nothing was written into;
  // closing it would leave an empty row under every such table.
  const bool empty_last_row =
      S().after_row_end && S().actCol == 1 && RtfInkCount() == S().row_end_ink;
  if (!empty_last_row) {
    for (int k = S().actCol; k < S().colCount; ++k) fprintRTF("\\cell\\pard\\intbl ");
    // the cell's end written before the rules ahead are read, whose open
    // argument at the end of the text would be a fatal error
    EndTableRow(kCellEnd, "\\row\n");
  }
  EndTableLayout();
  S().after_row_end = false;
  fprintRTF("\n\\pard\\par\\pard\\q%c\n", Alignment());
  S().colFmt.reset();
  S().colCount = 0;
}

void TabularRowEnd() {
  for (int k = S().actCol; k < S().colCount; ++k) fprintRTF("\\cell\\pard\\intbl");
  S().actCol = 1;
  char row_end[] = "\\row\n\\pard\\intbl\\ql ";
  row_end[sizeof row_end - 3] = ColumnAlignment(1);  // the next row's first cell
  EndTableRow(kCellEnd, std::string_view(row_end, sizeof row_end - 1));
  S().after_row_end = true;
  S().row_end_ink = RtfInkCount();
}

void CmdMultiCol(int) {
  if (!S().multicolumn_warned) {
    diagnostics(1, "Multicolumn: Cells must be merged by hand!");
    S().multicolumn_warned = true;
  }

  int span = 0;
  bool digits = false;
  for (char c = getTexChar(); c != '\0'; c = getTexChar()) {
    if (c >= '0' && c <= '9') {
      digits = true;
      span = span * 10 + (c - '0');
      if (span > kMaxSpan) span = kMaxSpan;
    }
    if (c == '}') break;
  }
  if (!digits) {
    // a count given by a macro: one column is the best guess
    diagnostics(1, " multicolumn: argument num invalid\n");
    span = 1;
  }

  // The format is read to its matching brace, so p{2cm} does not leave a
  // stray brace behind to close the enclosing group.
  char align = '\0';
  int depth = 0;
  for (char c = getTexChar(); c != '\0'; c = getTexChar()) {
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth <= 0) break;
    } else if (!align && depth == 1 && (c == 'c' || c == 'l' || c == 'r')) {
      align = c;
    } else if (!align && depth == 1 && (c == 'p' || c == 'm' || c == 'b')) {
      align = 'l';  // a paragraph column; its width is in the braces after it
    }
  }
  if (!align) align = 'l';
  diagnostics(4, "Multicolumn %d cells, alignment %c", span, align);

  int text_cell = 1;
  if (align == 'c')
    text_cell = (span + 1) / 2;
  else if (align == 'r')
    text_cell = span;

  for (int k = 1; k < text_cell; ++k) WriteEmptyCell();
  fprintRTF("\\q%c ", align);
  Convert();
  for (int k = text_cell + 1; k <= span && S().actCol < S().colCount; ++k) WriteEmptyCell();
}

void CmdColsep(int) {
  if (!Flags().processing_tabular) {
    fprintRTF("{\\'a7}");
    return;
  }
  ++S().actCol;
  if (GetTexMode() == MODE_DISPLAYMATH) {
    fprintRTF("\\tab ");
    return;
  }
  fprintRTF(" \\cell \\pard \\intbl ");
  if (S().colFmt)
    fprintRTF("\\q%c ", ColumnAlignment(S().actCol));
  else
    diagnostics(1, "Fatal, Fatal! CmdColsep called whith colFmt == NULL.");
}

void CmdTabbing(int code) {
  if (code & ON) {
    // A tabbing inside a tabbing pushes no second table: its end pops the
    // one table and ends tabbing for both.
    if (!S().tabbing_on) PushEnvironment(TABBING);
    S().tabbing_on = true;
    S().number_of_tabstops = 0;
    fprintRTF("\\par\\line ");
    ReleaseTabbingLine();
    HoldTabbingLine();
    return;
  }
  ReleaseTabbingLine();
  if (S().tabbing_on) PopEnvironment();
  S().tabbing_on = false;
  fprintRTF("\\par\\pard\\line\\q%c ", Alignment());
}

void CmdTabset() {
  const int position = (S().tabcounter / 6) * 567;
  if (S().number_of_tabstops < kMaxTabStops) S().tabstoparray[S().number_of_tabstops++] = position;
  fprintRTF("\\tx%d ", position);
}

void CmdTabjump() { fprintRTF("\\tab "); }

void TabbingNewLine() {
  if (!S().tabbing_on) return;
  ReleaseTabbingLine();
  HoldTabbingLine();
}

void CmdTabkill(int) {
  if (!S().tabbing_on || !S().line_held) return;
  diagnostics(4, "Killing tabbing line, %d tab stops", S().number_of_tabstops);
  std::string killed = PopOutputCapture();
  S().line_held = false;
  // The line never happened: back to the mode it began in, keeping only
  // the tab stops it set and the group braces that other text still
  // pairs with (already tracked when written, so they go out raw).
  SetTexMode(S().line_start_mode);
  HoldTabbingLine();
  std::string braces = UnmatchedBraces(killed);
  size_t openers = braces.find('{');
  if (openers == std::string::npos) openers = braces.size();
  WriteRtfRaw(braces.data(), openers);
  for (int i = 0; i < S().number_of_tabstops; ++i) fprintRTF("\\tx%d ", S().tabstoparray[i]);
  WriteRtfRaw(braces.data() + openers, braces.size() - openers);
  S().number_of_tabstops = 0;
  S().tabcounter = 0;
}

void FlushTabbingLine() { ReleaseTabbingLine(); }
