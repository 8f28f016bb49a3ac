// The letter document class.
#pragma once

void CmdLetter(int code);
void CmdOpening(int code);
void CmdClosing(int code);
void CmdAddress(int code);
void CmdSignature(int code);
void CmdPs(int code);
