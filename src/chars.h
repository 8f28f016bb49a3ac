// Accents, special characters and logos.
#pragma once

void CmdUmlauteChar(int code);
void CmdLApostrophChar(int code);
void CmdRApostrophChar(int code);
void CmdMacronChar(int code);
void CmdHatChar(int code);
void CmdOaccentChar(int code);
void CmdTildeChar(int code);
void CmdCedillaChar(int code);
void CmdVecChar(int code);
void CmdBreveChar(int code);
void CmdUnderdotChar(int code);
void CmdHacekChar(int code);
void CmdDotChar(int code);
void CmdUnderbarChar(int code);
void CmdDotlessChar(int code);
void CmdChar(int code);
void CmdLogo(int code);
void CmdFrenchAbbrev(int code);
void TeXlogo();
void LaTeXlogo();

void ResetChars();
