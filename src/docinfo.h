// The document's properties (title, author, creation date), as word
// processors show them in their file properties.
#pragma once
#include <string>

// `latex` as the plain text a property holds: \thanks and footnotes left
// out, \and as a comma, line breaks and ties as blanks, commands dropped
// (the text of their arguments kept), braces removed, blanks squeezed.
std::string PropertyText(const std::string& latex);

// Writes the header's \info group: title and author from hyperref's
// pdftitle and pdfauthor, else from \title and \author; subject and
// keywords from pdfsubject and pdfkeywords; the date of the run as the
// creation time.
void WriteDocumentInfo();
