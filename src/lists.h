// Lists and quotations: itemize, enumerate and description with their
// items, quote, quotation and verse.
#pragma once
#include <string>

// itemize and list (3), enumerate (4), description (5), with the on flag
// at \begin: the list's command table, indent and options.
void CmdList(int code);
// \item[label]: ends the item before, writes the label of the list (code
// 3 to 5) and converts the item's text; code 0 restarts the numbering.
void CmdItem(int code);
// quote (1) and quotation (2), with the on flag at \begin: indented text.
void CmdQuote(int code);
// The verse environment, with the on flag at \begin: hanging lines.
void CmdVerse(int code);
// Lower-case roman form of `n` (only x, v and i; 0 gives "").
std::string roman_item(int n);
