// The layout of a tabular row: column widths (p, m, b and X columns), cell
// borders from the bars of the column format and from the rules between
// rows (\hline, \cline, booktabs' \toprule, \midrule, \bottomrule and
// \cmidrule), \multirow's vertically merged cells, and longtable's head
// rows repeated on every page.
//
// A table with any of these writes each row's definition at the row's end,
// just before \row, where every rule around the row is known: the rules
// after a line break are read ahead. A table with none keeps the one
// definition at its start.
#pragma once
#include <string>
#include <string_view>

// Called while the column format is scanned: a bar at column boundary
// `boundary` (0 before the first column), the width of column `column`
// (p{..}, m{..}, b{..}), an X column.
void NoteColumnBar(int boundary);
void NoteColumnWidth(int column, const std::string& width);
void NoteFlexibleColumn(int column);

// After the format: the columns' right edges for a table of `width` twips
// (`fixed`: tabular* or tabularx said so). Rules at the table's start are
// read here. True when the rows carry definitions of their own (always with
// `rows_first`); false when the caller writes the start definition (see
// TableCellEdges).
bool BeginTableLayout(int columns, int width, bool fixed, bool rows_first);
// The right edges written by a start definition: "\cellx..." for each column.
std::string TableCellEdges();

// At the end of a row: `cell_end` (its last cell's end) is written, then
// the rules that follow are read, then the row's definition when the table
// needs one and `row_end` (its \row and what follows) are written together.
// Both texts hold no brace, no byte of 0x80 and above and no control word
// that changes the font, and go out untracked (see WriteRtfInert).
void EndTableRow(std::string_view cell_end, std::string_view row_end);
// The table's end: the layout is forgotten.
void EndTableLayout();

// \hline (1), \toprule (2), \midrule (3), \bottomrule (4), \cline (5),
// \cmidrule (6), \addlinespace (7), \specialrule (8) where the text loop
// meets them (rules after a line break are read ahead instead).
void CmdTableRule(int code);
// \multirow[pos]{rows}[struts]{width}[move]{text}: the text, and the cell
// merged with the ones below it.
void CmdMultirow(int code);
// \endhead, \endfirsthead (1) and \endfoot, \endlastfoot (2).
void CmdLongtablePart(int code);
