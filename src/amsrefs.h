// amsrefs: the bibliography written in the document itself, \bib{key}{type}
// {field={..},...} entries in a biblist inside a bibdiv, set in amsrefs'
// numeric style as a thebibliography list, so its entries are numbered,
// cited and styled as LaTeX's own.
#pragma once

#include <string>

// The bibdiv and biblist environments: at their \begin, the entries up to
// their \end are read and converted; the \end itself does nothing.
void CmdAmsrefsList(int code);

// One entry of amsrefs' fields as the text amsrefs prints ("A. Author and
// B. Author, Title, Publisher, Address, 1994."), in LaTeX; `previous_authors`
// is the authors of the entry before, which repeat as a rule. Exposed for
// the tests.
std::string AmsrefsEntryText(const std::string& type, const std::string& fields,
                             const std::string& previous_authors);
