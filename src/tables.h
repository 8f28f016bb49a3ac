// Tables (tabular) and tabbing.
#pragma once

// Sets the count of characters since the last line feed.
void SetTabCounter(int count);
// Counts `n` more characters on the line.
void CountTabCharacters(int n);
// Current column of the tabular row.
int ActiveColumn();
void SetActiveColumn(int column);
// Whether a tabbing environment is open.
bool TabbingOn();
// Columns of the open tabular (0: none open).
int ColumnCount();
void SetColumnCount(int count);

// Alignment letter ('l', 'c', 'r') of a tabular column; 'l' for a column
// outside the open table's format (or when none is open).
char ColumnAlignment(int column);

// tabular and longtable (1): [position]{columns}; tabular* (2):
// {width}[position]{columns}; tabularx (3): {width}{columns}. The width
// is shared equally by the cells.
void CmdTabular(int code);
void CmdMultiCol(int code);
void CmdColsep(int code);
void CmdTabbing(int code);
void CmdTabset();
void CmdTabjump();
void CmdTabkill(int code);

// The line break inside a tabular, outside math: fills the rest of the row
// with empty cells, ends the row and opens the first cell of the next one
// (actCol back to 1).
void TabularRowEnd();

// The line break inside tabbing calls this after ending the paragraph: the
// line that \kill would remove starts here. The current tabbing line is kept
// in an output capture until it is complete, so \kill can drop it even when
// the output is standard output.
void TabbingNewLine();

// Writes out a tabbing line still held back (for closing the document in
// the middle of a tabbing environment, e.g. on a fatal error).
void FlushTabbingLine();
