// biblatex: the .bbl that biber writes (\entry ... \endentry records) read
// as data, the citation commands, and \printbibliography in a numeric,
// alphabetic or author-year layout chosen by the package's style option.
#pragma once
#include <string>

// \usepackage[options]{biblatex}.
void UseBiblatex(const std::string& options);
bool BiblatexLoaded();

// A citation command under biblatex; `code` as for CmdCite (citations.h).
void CmdBiblatexCite(int code);
// \printbibliography[options]: every entry of the .bbl.
void CmdPrintBibliography(int code);
// \addbibresource[options]{file} (0) and \bibliography{files} (1) under
// biblatex: names of databases, never printed.
void CmdBiblatexResource(int code);
