#include "xref.h"


// Stand-in: replaced by the real module.

void CmdLabel(int) {}
void CmdFootNote(int) {}
void CmdNoCite(int) {}
void CmdBibliography(int) {}
void CmdThebibliography(int) {}
void CmdBibitem(int) {}
void CmdNewblock(int) {}
void CmdIndex(int) {}
void CmdPrintIndex(int) {}
void ResetXref() {}
