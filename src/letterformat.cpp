#include "letterformat.h"


// Stand-in: replaced by the real module.

void CmdLetter(int) {}
void CmdOpening(int) {}
void CmdClosing(int) {}
void CmdAddress(int) {}
void CmdSignature(int) {}
void CmdPs(int) {}
void ResetLetterformat() {}
