// Author-year and numeric citations: natbib's commands, options and
// bibliography entries, the definitions at the head of a .bbl file, and the
// writer of one citation (a REF field to the entry's bookmark showing the
// text pdflatex prints).
#pragma once
#include <string>
#include <vector>

// \usepackage[options]{natbib}: the punctuation and the mode they choose.
void UseNatbib(const std::string& options);
bool NatbibLoaded();

// \setcitestyle{keys} (1), \citestyle{name} (2), \bibpunct[note]{..}x6 (3).
void CmdCiteStyle(int code);

// \cite and natbib's citation commands; the codes are in citations.cpp.
// Under biblatex they go to its citations instead.
void CmdCite(int code);

// The visible label of a \bibitem under natbib: "[n]" with its BIB_
// bookmark in numeric mode, the bookmark alone in author-year mode.
void WriteNatbibLabel(const std::string& key);
// \harvarditem[short]{long}{year}{key}: an entry like \bibitem.
void CmdHarvarditem(int code);

// At the start of thebibliography: the text before its first entry holds
// only definitions (natbib's \providecommand lines, \ifx tests); they are
// made and nothing of it is printed.
void SkipBibliographyPreamble();

// Writes `text` (LaTeX) as the result of a REF field to the bookmark of
// bibliography entry `key`.
void WriteCitationField(const std::string& key, const std::string& text);

// The text of the braced groups at the top level of `text`, in order
// ("{1}{1984}{{Knuth}}" gives "1", "1984", "{Knuth}").
std::vector<std::string> TopLevelGroups(const std::string& text);

// \natexlab{a}: the extra label of a year, shown in author-year mode only.
void CmdNatexlab(int code);
