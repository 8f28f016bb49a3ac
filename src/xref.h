// Labels, references, citations, footnotes, bibliography and index.
#pragma once
#include <optional>
#include <string>

void CmdLabel(int code);
std::optional<std::string> ScanAux(const std::string& token, const std::string& reference,
                                   int code);
void CmdFootNote(int code);
void CmdNoCite(int code);
void CmdBibliography(int code);
void CmdThebibliography(int code);
void CmdBibitem(int code);
void CmdNewblock(int code);
void CmdIndex(int code);
void CmdPrintIndex(int code);

void ResetXref();
