// Mathematics: math modes, displayed equations and EQ fields.
#pragma once

void CmdMath(int code);
void CmdDisplayMath(int code);
void CmdNonumber(int code);
void CmdArray(int code);
void CmdFraction(int code);
void CmdRoot(int code);
void CmdIntegral(int code);
void CmdLeftRight(int code);
void CmdSuperscript(int code);
void CmdSubscript(int code);

void ResetEquation();
