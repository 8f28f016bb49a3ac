#include "chars.h"


// Stand-in: replaced by the real module.

void CmdUmlauteChar(int) {}
void CmdLApostrophChar(int) {}
void CmdRApostrophChar(int) {}
void CmdMacronChar(int) {}
void CmdHatChar(int) {}
void CmdOaccentChar(int) {}
void CmdTildeChar(int) {}
void CmdCedillaChar(int) {}
void CmdVecChar(int) {}
void CmdBreveChar(int) {}
void CmdUnderdotChar(int) {}
void CmdHacekChar(int) {}
void CmdDotChar(int) {}
void CmdUnderbarChar(int) {}
void CmdDotlessChar(int) {}
void CmdChar(int) {}
void CmdLogo(int) {}
void CmdFrenchAbbrev(int) {}
void TeXlogo() {}
void LaTeXlogo() {}
void ResetChars() {}
