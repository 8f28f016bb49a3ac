#include "tables.h"


// Stand-in: replaced by the real module.
int tabcounter = 0;
int actCol = 0;
bool tabbing_on = false;
int colCount = 0;
long pos_begin_kill = 0;


char ColumnAlignment(int) { return 'l'; }
void CmdTabular(int) {}
void CmdMultiCol(int) {}
void CmdColsep(int) {}
void CmdTabbing(int) {}
void CmdTabset() {}
void CmdTabjump() {}
void CmdTabkill(int) {}
void ResetTables() {}
