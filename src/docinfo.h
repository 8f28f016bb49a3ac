// The document's properties (title, author, creation date), as word
// processors show them in their file properties.
#pragma once
#include <ctime>
#include <optional>
#include <string>

// `latex` as the plain ASCII text a property holds: \thanks and footnotes
// left out, \and as a comma, line breaks and ties as blanks, accented
// letters as their letter, logos (\TeX, \LaTeX) and letters (\ss, \o) by
// name, other commands dropped (the text of their arguments kept), braces
// removed, blanks squeezed. Bytes beyond ASCII are kept as they are. (The
// \info group writes accents, dashes and quotes as their characters.)
std::string PropertyText(const std::string& latex);

// PropertyText for an author: the marks that tie names to affiliations and
// notes (\inst, \footnotemark, \textsuperscript, ^{..}, \affil, \email,
// \IEEEauthorblockA) left out as well, \And and \AND as commas.
std::string AuthorPropertyText(const std::string& latex);

// The date a \date text names: 2024-03-01, 1.3.2024, March 1, 2024,
// 1 March 2024, 1. März 2024, 1er mars 2024 (month names in English, German
// and French, in full or short), a month and year alone as the month's
// first day. None when the text is no such date.
std::optional<struct tm> DateFromText(const std::string& latex);

// Writes the header's \info group: title and author from hyperref's
// pdftitle and pdfauthor, else (or when they are empty) from \title and
// \author, the user's commands without arguments expanded; subject and
// keywords from pdfsubject and pdfkeywords; the creation time from \date
// when it reads as a date, else the date of the run.
void WriteDocumentInfo();
