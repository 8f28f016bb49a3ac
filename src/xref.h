// Labels, references, citations, footnotes, bibliography and index.
//
// \label in displaymath records its label in g_equation_label (driver.h) for
// the equation number to carry; floats' labels are written by their captions
// (g_processing_figure, g_processing_table, also in driver.h).
#pragma once
#include <optional>
#include <string>

// The codes of the label and reference commands' table entries.
namespace reference {
enum Code : int {
  kLabel = 1, kCapitalRef, kRef, kCapitalCite, kCite, kCapitalPageref, kPageref, kEqref,
};
}  // namespace reference
// \label, \ref, \eqref, \pageref (and the capital forms), \cite, by
// reference::Code: bookmarks and REF/PAGEREF fields with results from the .aux.
void CmdLabel(int code);

// cleveref's \cref (1) and \Cref (2), hyperref's \autoref (3): for each
// label of the list its kind from the .aux file, named in the document's
// language ("Equation", in small letters by \cref), and a REF field.
void CmdCref(int code);

// The entry of "\token{reference}" in the .aux file, from the first line that
// holds it: code 1 the first group of the second argument, 0 the whole
// second argument. None when absent or when there is no .aux file (reported
// once per run).
std::optional<std::string> ScanAux(const std::string& token, const std::string& reference,
                                   int code);

// Whether the .aux file holds "\token{reference}" (\acronymused{key}).
bool AuxHolds(const std::string& token, const std::string& reference);

// The whole second argument of "\token{reference}" in the .aux file, nested
// groups kept (natbib's \bibcite{key}{{1}{1984}{{Knuth}}{{}}}); none when
// absent.
std::optional<std::string> ScanAuxArgument(const std::string& token,
                                           const std::string& reference);
// The argument of the first "\token{...}" in the .aux file (\bibstyle).
std::optional<std::string> ScanAuxFirst(const std::string& token);

// \footnote (1), \footnotetext (2), \thanks (3, a footnote like \footnote).
void CmdFootNote(int code);
void CmdNoCite(int code);
// Converts the .bbl file in place; the database names are dropped.
void CmdBibliography(int code);
void CmdThebibliography(int code);
// The bold heading of a bibliography: `title` (LaTeX), else the language's
// name for the references of an article or the bibliography of a book.
void WriteBibliographyHeading(const std::optional<std::string>& title);
// One entry with its BIB_ bookmark and a hanging indent.
void CmdBibitem(int code);
// The parts of an entry around its label: the paragraph with the hanging
// indent, then the return to the document's indent.
void StartBibliographyEntry();
void EndBibliographyLabel();
// The classic \cite[note]{keys}: "[1,2, note]", each number a REF field.
void WriteClassicCitation(const std::optional<std::string>& note, const std::string& keys);
void CmdNewblock(int code);
// An index entry: levels split at '!', the display form after '@'.
void CmdIndex(int code);
void CmdPrintIndex(int code);
