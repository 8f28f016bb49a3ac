// Preamble commands, document options, the RTF header, headers and footers.
#pragma once
#include <string>

void CmdDocumentStyle(int code);
void CmdUsepackage(int code);
void CmdPreambleBeginEnd(int code);
void CmdTitle(int code);
void CmdHyphenation(int code);
void CmdMakeTitle(int code);
void CmdHeadFoot(int code);
void CmdThePage(int code);

void setPackageBabel(const std::string& language);
void setPackageInputenc(const std::string& encoding);

void WriteRtfHeader();
void WriteHeadFoot();

void ResetPreamble();
