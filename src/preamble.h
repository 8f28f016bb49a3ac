// Preamble commands, document options, the RTF header, headers and footers.
#pragma once
#include <string>

// Document class: 1 article (start value), 2 report, 3 book, 4 slides, 5 letter.
extern int g_document_type;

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
