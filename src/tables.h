// Tables (tabular) and tabbing.
#pragma once

extern int tabcounter;  // characters since the last line feed
extern int actCol;      // current column of the tabular row
extern bool tabbing_on;
extern int colCount;         // columns of the current tabular
extern long pos_begin_kill;  // output position where the current tabbing line began

// Alignment letter ('l', 'c', 'r') of a tabular column.
char ColumnAlignment(int column);

void CmdTabular(int code);
void CmdMultiCol(int code);
void CmdColsep(int code);
void CmdTabbing(int code);
void CmdTabset();
void CmdTabjump();
void CmdTabkill(int code);

void ResetTables();
