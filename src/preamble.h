// Preamble commands, document options, the RTF header, headers and footers.
//
// The preamble is converted with its output diverted, so the commands here
// only record what the header and the body use later: the class, options,
// packages, title data, page lengths and running header and footer texts.
#pragma once
#include <optional>
#include <string>

#include "pagestyle.h"  // the running heads the RTF header holds

// Document class: 1 article (start value), 2 report, 3 book, 4 slides, 5 letter.
int DocumentType();
void SetDocumentType(int type);

// Class options seen (0 or 1); read by the header and \maketitle.
struct ClassOptions {
  int twoside = 0;
  int twocolumn = 0;
  int titlepage = 0;
  int landscape = 0;
};
// The options of \documentclass seen so far.
ClassOptions DocumentClassOptions();

// \documentclass and \documentstyle.
void CmdDocumentStyle(int code);
void CmdUsepackage(int code);
// \begin while the preamble table is the innermost one: only "document".
void CmdPreambleBeginEnd(int code);
// The text a \begin{X} before \begin{document} took to start the body with
// ("" when there was none), and its first line; it is handed out once.
std::string TakeEarlyBody(int& line);
// \title (1), \author (2), \date (3): the raw text is kept for \maketitle.
void CmdTitle(int code);
void CmdHyphenation(int code);
// \PassOptionsToPackage{options}{package} and \PassOptionsToClass: read and
// dropped, as the packages they name are read by their names alone.
void CmdPassOptions(int code);
// \KOMAoptions{list} (0) and \KOMAoption{key}{value} (1): the paragraph
// spacing they choose is set, the other options are read and dropped.
void CmdKomaOptions(int code);
// \input and \include in the preamble: german.sty and french.sty select the
// language mode, any other file is read at that place.
void CmdPreambleInput(int code);
void CmdMakeTitle(int code);

// Option interpreters; each takes one option or name.
void setPointSize(const std::string& size);           // "10pt", "11pt", else 12pt
void setPaperSize(const std::string& paper);
void setPackageBabel(const std::string& language);
void setPackageInputenc(const std::string& encoding);
// Whether -i may name `language`: one that setPackageBabel selects, or english.
bool BabelLanguageKnown(const std::string& language);
// Whether `encoding` is an input encoding that setPackageInputenc selects.
bool InputEncodingKnown(const std::string& encoding);

// The stored raw texts (none when never given).
const std::optional<std::string>& PreambleTitle();
const std::optional<std::string>& PreambleAuthor();
const std::optional<std::string>& PreambleDate();
// hyperref's document properties given as its package options or with
// \hypersetup: "pdftitle", "pdfauthor", "pdfsubject" or "pdfkeywords" (none
// when never given).
std::optional<std::string> PreamblePdfInfo(const std::string& key);
// \hypersetup{key=value,...}: keeps the pdf properties among the keys.
void CmdHypersetup(int code);

// The whole RTF header; opens the document group, which stays open.
void WriteRtfHeader();
void WriteFontHeader();
void WritePageSize();
