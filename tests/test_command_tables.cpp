// Every command table holds exactly the entries, handlers and parameters
// that the converter's commands are documented with: nothing missing, nothing
// extra, no name twice, no entry without a handler.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "biblatex.h"
#include "chars.h"
#include "citations.h"
#include "colors.h"
#include "commands.h"
#include "counters.h"
#include "definitions.h"
#include "equation.h"
#include "fonts.h"
#include "funct1.h"
#include "graphics.h"
#include "lengths.h"
#include "letterformat.h"
#include "links.h"
#include "parser.h"
#include "preamble.h"
#include "tablelayout.h"
#include "tables.h"
#include "theorems.h"
#include "xref.h"

namespace {

// One row a command table should hold. The lists below restate the converter's tables by hand
// instead of deriving them, so a command that is added, dropped or renumbered there must be
// changed here as well, or the test fails.
struct Expected {
  // The name as written after the backslash, or between the braces of \begin for an environment. A
  // star belongs to the name, so section and section* are separate rows.
  const char* name;
  // Many names share one handler, so the right function alone does not prove a row correct; the
  // parameter tells the names apart.
  void (*func)(int);
  // Its meaning belongs to the handler. CmdSection takes 3 for section and 13 for section*, ten
  // more for the star. CmdCite takes a base style with flags added: citep is 2, citep* is 2 | 0x10
  // = 18, Citep is 2 | 0x20 = 34 and Citep* is 2 | 0x30 = 50. Font handlers use runs of four:
  // rmfamily 1, rm 2, textrm 3, and 4 for the rmfamily environment.
  int param;
};

// The general table of the body.
const Expected kCommands[] = {
    {"begin", CmdBeginEnd, 1},
    {"end", CmdBeginEnd, 2},
    {"today", CmdToday, 0},
    {"footnote", CmdFootNote, 1},
    {"thanks", CmdFootNote, 3},
    {"rmfamily", CmdFontFamily, 1},
    {"rm", CmdFontFamily, 2},
    {"mathrm", CmdFontFamily, 3},
    {"textrm", CmdFontFamily, 3},
    {"sffamily", CmdFontFamily, 5},
    {"sf", CmdFontFamily, 6},
    {"mathsf", CmdFontFamily, 7},
    {"textsf", CmdFontFamily, 7},
    {"ttfamily", CmdFontFamily, 9},
    {"tt", CmdFontFamily, 10},
    {"mathtt", CmdFontFamily, 11},
    {"texttt", CmdFontFamily, 11},
    {"cal", CmdFontFamily, 14},
    {"mathcal", CmdFontFamily, 15},
    {"bfseries", CmdFontSeries, 5},
    {"bf", CmdFontSeries, 6},
    {"textbf", CmdFontSeries, 7},
    {"mathbf", CmdFontSeries, 7},
    {"mdseries", CmdFontSeries, 1},
    {"textmd", CmdFontSeries, 3},
    {"mathmd", CmdFontSeries, 3},
    {"itshape", CmdFontShape, 5},
    {"it", CmdFontShape, 6},
    {"mit", CmdFontShape, 6},
    {"textit", CmdFontShape, 7},
    {"mathit", CmdFontShape, 7},
    {"upshape", CmdFontShape, 13},
    {"textup", CmdFontShape, 15},
    {"mathup", CmdFontShape, 15},
    {"scfamily", CmdFontShape, 9},
    {"scshape", CmdFontShape, 9},
    {"sc", CmdFontShape, 10},
    {"textsc", CmdFontShape, 11},
    {"mathsc", CmdFontShape, 11},
    {"slshape", CmdFontShape, 1},
    {"sl", CmdFontShape, 2},
    {"textsl", CmdFontShape, 3},
    {"mathsl", CmdFontShape, 3},
    {"tiny", CmdFontSize, 10},
    {"ssmall", CmdFontSize, 12},
    {"scriptsize", CmdFontSize, 14},
    {"footnotesize", CmdFontSize, 16},
    {"small", CmdFontSize, 18},
    {"normalsize", CmdFontSize, 20},
    {"large", CmdFontSize, 24},
    {"Large", CmdFontSize, 28},
    {"LARGE", CmdFontSize, 34},
    {"huge", CmdFontSize, 40},
    {"Huge", CmdFontSize, 50},
    {"HUGE", CmdFontSize, 60},
    {"em", CmdEmphasize, 2},
    {"emph", CmdEmphasize, 3},
    {"underline", CmdUnderline, 0},
    {"textnormal", CmdTextNormal, 3},
    {"normalfont", CmdTextNormal, 3},
    {"mathnormal", CmdTextNormal, 4},
    {"centerline", CmdAlign, 4},
    {"vcenter", CmdAlign, 5},
    {"LaTeX", CmdLogo, 2},
    {"LaTeXe", CmdLogo, 5},
    {"TeX", CmdLogo, 1},
    {"SLiTeX", CmdLogo, 3},
    {"BibTeX", CmdLogo, 4},
    {"AmSTeX", CmdLogo, 6},
    {"AmSLaTeX", CmdLogo, 7},
    {"hat", CmdHatChar, 0},
    {"check", CmdHacekChar, 0},
    {"v", CmdHacekChar, 0},
    {"breve", CmdBreveChar, 0},
    {"u", CmdBreveChar, 0},
    {"acute", CmdRApostrophChar, 0},
    {"grave", CmdLApostrophChar, 0},
    {"tilde", CmdTildeChar, 0},
    {"bar", CmdMacronChar, 0},
    {"vec", CmdVecChar, 0},
    {"dot", CmdDotChar, 0},
    {"ddot", CmdUmlauteChar, 0},
    {"d", CmdUnderdotChar, 0},
    {"r", CmdOaccentChar, 0},
    {"b", CmdUnderbarChar, 0},
    {"c", CmdCedillaChar, 0},
    {"i", CmdDotlessChar, 0},
    {"j", CmdDotlessChar, 1},
    {"part", CmdSection, 1},
    {"part*", CmdSection, 11},
    {"chapter", CmdSection, 2},
    {"chapter*", CmdSection, 12},
    {"section", CmdSection, 3},
    {"section*", CmdSection, 13},
    {"subsection", CmdSection, 4},
    {"subsection*", CmdSection, 14},
    {"subsubsection", CmdSection, 5},
    {"subsubsection*", CmdSection, 15},
    {"paragraph", CmdSection, 6},
    {"paragraph*", CmdSection, 16},
    {"subparagraph", CmdSection, 7},
    {"subparagraph*", CmdSection, 17},
    {"ldots", CmdLdots, 0},
    {"maketitle", CmdMakeTitle, 0},
    {"par", CmdEndParagraph, 0},
    {"noindent", CmdIndent, 1},
    {"indent", CmdIndent, 3},
    {"caption", CmdCaption, 0},
    {"appendix", CmdIgnore, 0},
    {"frontmatter", CmdMatter, 1},
    {"mainmatter", CmdMatter, 2},
    {"backmatter", CmdMatter, 3},
    {"protect", CmdIgnore, 0},
    {"frenchspacing", CmdIgnore, 0},
    {"nonfrenchspacing", CmdIgnore, 0},
    {"samepage", CmdIgnore, 0},
    {"clearpage", CmdNewPage, 1},
    {"cleardoublepage", CmdNewPage, 1},
    {"newpage", CmdNewPage, 2},
    {"pagebreak", CmdNewPage, 1},
    {"mbox", CmdBox, 0},
    {"hbox", CmdBox, 0},
    {"vbox", CmdBox, 0},
    {"include", CmdIgnoreParameter, 1},
    {"input", CmdIgnoreParameter, 1},
    {"footnotemark", CmdIgnoreParameter, 10},
    {"newsavebox", CmdIgnoreParameter, 1},
    {"usebox", CmdIgnoreParameter, 1},
    {"fbox", CmdBoxArguments, 1},
    {"hspace", CmdIgnoreParameter, 1},
    {"hspace*", CmdIgnoreParameter, 1},
    {"addvspace", CmdIgnoreParameter, 1},
    {"addcontentsline", CmdIgnoreParameter, 3},
    {"addcontents", CmdIgnoreParameter, 2},
    {"numberline", CmdIgnoreParameter, 2},
    {"stretch", CmdIgnoreParameter, 1},
    {"typeaout", CmdIgnoreParameter, 1},
    {"indexentry", CmdIgnoreParameter, 2},
    {"glossary", CmdIgnoreParameter, 1},
    {"glossaryentry", CmdIgnoreParameter, 2},
    {"typeout", CmdIgnoreParameter, 1},
    {"Typein", CmdIgnoreParameter, 11},
    {"includeonly", CmdIgnoreParameter, 1},
    {"stepcounter", CmdCounter, 5},
    {"refstepcounter", CmdCounter, 5},
    {"fnsymbol", CmdCounterValue, 5},
    {"Alph", CmdCounterValue, 2},
    {"alph", CmdCounterValue, 1},
    {"Roman", CmdCounterValue, 4},
    {"roman", CmdCounterValue, 3},
    {"arabic", CmdCounterValue, 0},
    {"makebox", CmdBoxArguments, 2},
    {"framebox", CmdBoxArguments, 2},
    {"sbox", CmdIgnoreParameter, 2},
    {"savebox", CmdIgnoreParameter, 22},
    {"parbox", CmdBoxArguments, 3},
    {"rule", CmdIgnoreParameter, 12},
    {"raisebox", CmdBoxArguments, 4},
    {"newfont", CmdIgnoreParameter, 2},
    {"settowidth", CmdIgnoreParameter, 2},
    {"nopagebreak", CmdIgnoreParameter, 10},
    {"linebreak", CmdIgnoreParameter, 10},
    {"nolinebreak", CmdIgnoreParameter, 10},
    {"typein", CmdIgnoreParameter, 11},
    {"marginpar", CmdIgnoreParameter, 11},
    {"bibliographystyle", CmdIgnoreParameter, 1},
    {"cline", CmdTableRule, 5},
    {"hline", CmdTableRule, 1},
    {"toprule", CmdTableRule, 2},
    {"midrule", CmdTableRule, 3},
    {"bottomrule", CmdTableRule, 4},
    {"cmidrule", CmdTableRule, 6},
    {"addlinespace", CmdTableRule, 7},
    {"specialrule", CmdTableRule, 8},
    {"multirow", CmdMultirow, 0},
    {"endhead", CmdLongtablePart, 1},
    {"endfirsthead", CmdLongtablePart, 1},
    {"endfoot", CmdLongtablePart, 2},
    {"endlastfoot", CmdLongtablePart, 2},
    {"verb", CmdVerb, 1},
    {"verb*", CmdVerb, 2},
    {"lstinline", CmdVerb, 4},
    {"url", CmdUrl, 0},
    {"nolinkurl", CmdUrl, 1},
    {"href", CmdHref, 0},
    {"hyperref", CmdHyperref, 0},
    {"hyperlink", CmdHyperlink, 0},
    {"hypertarget", CmdHyperlink, 1},
    {"textcolor", CmdTextColor, 0},
    {"color", CmdColor, 0},
    {"colorbox", CmdColorBox, 0},
    {"fcolorbox", CmdColorBox, 1},
    {"onecolumn", CmdColumn, 1},
    {"twocolumn", CmdColumn, 2},
    {"includegraphics", CmdIncludeGraphics, 0},
    {"includegraphics*", CmdIncludeGraphics, 1},
    {"moveleft", CmdLength, 0},
    {"moveright", CmdLength, 0},
    {"label", CmdLabel, 1},
    {"ref", CmdLabel, 3},
    {"pageref", CmdLabel, 7},
    {"cref", CmdCref, 1},
    {"Cref", CmdCref, 2},
    {"cite", CmdCite, 0},
    {"Cite", CmdCite, 0x20},
    {"citet", CmdCite, 1},
    {"citet*", CmdCite, 1 | 0x10},
    {"Citet", CmdCite, 1 | 0x20},
    {"Citet*", CmdCite, 1 | 0x30},
    {"citep", CmdCite, 2},
    {"citep*", CmdCite, 2 | 0x10},
    {"Citep", CmdCite, 2 | 0x20},
    {"Citep*", CmdCite, 2 | 0x30},
    {"citealt", CmdCite, 3},
    {"citealt*", CmdCite, 3 | 0x10},
    {"Citealt", CmdCite, 3 | 0x20},
    {"citealp", CmdCite, 4},
    {"citealp*", CmdCite, 4 | 0x10},
    {"Citealp", CmdCite, 4 | 0x20},
    {"citeauthor", CmdCite, 5},
    {"citeauthor*", CmdCite, 5 | 0x10},
    {"Citeauthor", CmdCite, 5 | 0x20},
    {"Citeauthor*", CmdCite, 5 | 0x30},
    {"citeyear", CmdCite, 6},
    {"citeyear*", CmdCite, 6},
    {"citeyearpar", CmdCite, 7},
    {"citenum", CmdCite, 8},
    {"citetext", CmdCite, 9},
    {"parencite", CmdCite, 10},
    {"Parencite", CmdCite, 10 | 0x20},
    {"parencite*", CmdCite, 10},
    {"textcite", CmdCite, 11},
    {"Textcite", CmdCite, 11 | 0x20},
    {"autocite", CmdCite, 12},
    {"Autocite", CmdCite, 12 | 0x20},
    {"footcite", CmdCite, 13},
    {"supercite", CmdCite, 14},
    {"citetitle", CmdCite, 15},
    {"citetitle*", CmdCite, 15},
    {"citeurl", CmdCite, 15 | 0x40},
    {"harvarditem", CmdHarvarditem, 0},
    {"natexlab", CmdNatexlab, 0},
    {"printbibliography", CmdPrintBibliography, 0},
    {"addbibresource", CmdBiblatexResource, 0},
    {"setcitestyle", CmdCiteStyle, 1},
    {"citestyle", CmdCiteStyle, 2},
    {"bibpunct", CmdCiteStyle, 3},
    {"bibliography", CmdBibliography, 0},
    {"bibitem", CmdBibitem, 0},
    {"newblock", CmdNewblock, 0},
    {"quad", CmdQuad, 1},
    {"qquad", CmdQuad, 2},
    {"textsuperscript", CmdSuperscript, 0},
    {"vspace", CmdVspace, 0},
    {"vspace*", CmdVspace, 0},
    {"vskip", CmdVspace, -1},
    {"smallskip", CmdVspace, 1},
    {"medskip", CmdVspace, 2},
    {"bigskip", CmdVspace, 3},
    {"index", CmdIndex, 0},
    {"printindex", CmdPrintIndex, 0},
    {"nocite", CmdNoCite, 1},
    {"newcount", CmdIgnoreDef, 0},
    {"output", CmdIgnoreDef, 0},
    {"value", CmdCounter, 4},
    {"baselineskip", Cmd_OptParam_Without_braces, 0},
    {"lineskip", Cmd_OptParam_Without_braces, 0},
    {"vsize", Cmd_OptParam_Without_braces, 0},
    {"setbox", Cmd_OptParam_Without_braces, 0},
    {"let", CmdIgnoreLet, 0},
    {"multicolumn", CmdMultiCol, 0},
    {"frac", CmdFraction, 0},
    {"Frac", CmdFraction, 0},
    {"sqrt", CmdRoot, 0},
    {"int", CmdIntegral, 0},
    {"sum", CmdIntegral, 1},
    {"prod", CmdIntegral, 2},
    {"left", CmdLeftRight, 0},
    {"right", CmdLeftRight, 1},
    {"nonumber", CmdNonumber, 15},
    {"char", CmdChar, 0},
    {"symbol", CmdSymbol, 0},
};
// The preamble table.
const Expected kPreamble[] = {
    {"documentclass", CmdDocumentStyle, 0},
    {"documentstyle", CmdDocumentStyle, 0},
    {"usepackage", CmdUsepackage, 0},
    {"begin", CmdPreambleBeginEnd, 1},
    {"title", CmdTitle, 1},
    {"author", CmdTitle, 2},
    {"date", CmdTitle, 3},
    {"flushbottom", CmdBottom, 0},
    {"raggedbottom", CmdBottom, 0},
    {"addtolength", CmdLength, 3},
    {"setlength", CmdLength, 2},
    {"newlength", CmdLength, 1},
    {"newcounter", CmdCounter, 1},
    {"setcounter", CmdCounter, 2},
    {"addtocounter", CmdCounter, 3},
    {"cfoot", CmdHeadFoot, 1},
    {"rfoot", CmdHeadFoot, 3},
    {"lfoot", CmdHeadFoot, 2},
    {"chead", CmdHeadFoot, 5},
    {"rhead", CmdHeadFoot, 6},
    {"lhead", CmdHeadFoot, 4},
    {"thepage", CmdThePage, 0},
    {"hyphenation", CmdHyphenation, 0},
    // The splitter splices \input files in the body only.
    {"input", CmdPreambleInput, 0},
    {"include", CmdPreambleInput, 0},
    {"def", CmdNewDef, 3},
    {"newcommand", CmdNewDef, 1},
    {"makeatletter", CmdMakeAt, 1},
    {"makeatother", CmdMakeAt, 0},
    {"@gobble", CmdIgnoreParameter, 1},
    {"@gobbletwo", CmdIgnoreParameter, 2},
    {"renewcommand", CmdNewDef, 2},
    {"providecommand", CmdNewDef, 4},
    {"newenvironment", CmdNewEnvironment, 1},
    {"renewenvironment", CmdNewEnvironment, 2},
    {"newtheorem", CmdNewTheorem, 1},
    {"newtheorem*", CmdNewTheorem, 2},
    {"renewtheorem", CmdNewTheorem, 1},
    {"theoremstyle", CmdTheoremStyle, 0},
    {"newtheoremstyle", CmdIgnoreParameter, 9},
    {"lstdefinelanguage", CmdIgnoreParameter, 22},
    {"lstdefinestyle", CmdIgnoreParameter, 2},
    {"numberwithin", CmdNumberWithin, 0},
    {"pagestyle", CmdIgnoreParameter, 1},
    {"thispagestyle", CmdIgnoreParameter, 1},
    {"pagenumbering", CmdIgnoreParameter, 1},
    {"markboth", CmdIgnoreParameter, 2},
    {"markright", CmdIgnoreParameter, 1},
    {"makeindex", CmdIgnoreParameter, 0},
    {"makeglossary", CmdIgnoreParameter, 0},
    {"listoffiles", CmdIgnoreParameter, 0},
    {"nofiles", CmdIgnoreParameter, 0},
    {"makelabels", CmdIgnoreParameter, 0},
    {"verbositylevel", CmdVerbosityLevel, 0},
    {"hoffset", CmdSetTexLength, 1},
    {"voffset", CmdSetTexLength, 2},
    {"parindent", CmdSetTexLength, 3},
    {"parskip", CmdSetTexLength, 4},
    {"baselineskip", CmdSetTexLength, 5},
    {"topmargin", CmdSetTexLength, 6},
    {"textheight", CmdSetTexLength, 7},
    {"headheight", CmdSetTexLength, 8},
    {"headsep", CmdSetTexLength, 9},
    {"textwidth", CmdSetTexLength, 10},
    {"oddsidemargin", CmdSetTexLength, 11},
    {"evensidemargin", CmdSetTexLength, 12},
    {"footnotetext", CmdFootNote, 2},
    {"setcitestyle", CmdCiteStyle, 1},
    {"citestyle", CmdCiteStyle, 2},
    {"bibpunct", CmdCiteStyle, 3},
    {"addbibresource", CmdBiblatexResource, 0},
    {"bibliography", CmdBiblatexResource, 1},
    // Letters give the sender's address and signature in the preamble; they
    // are only stored, so the preamble may hold them too.
    {"address", CmdAddress, 0},
    {"signature", CmdSignature, 0},
    {"graphicspath", CmdGraphicsPath, 0},
    {"DeclareGraphicsExtensions", CmdDeclareGraphicsExtensions, 0},
    {"definecolor", CmdDefineColor, 0},
    {"providecolor", CmdDefineColor, 1},
    {"colorlet", CmdDefineColor, 2},
    {"DeclareUnicodeCharacter", CmdDeclareUnicodeCharacter, 0},
};
// The three \item tables differ in nothing but the parameter, so that number is what shows a
// mix-up between them. It equals the one CmdList gets for the environment in kParams: 3 for
// itemize.
const Expected kItemizeCommands[] = {
    {"item", CmdItem, 3},
};
// 4 is also the CmdList parameter of the enumerate environment; the two have to change together.
const Expected kEnumerateCommands[] = {
    {"item", CmdItem, 4},
};
// 5 matches the description environment in the same way.
const Expected kDescriptionCommands[] = {
    {"item", CmdItem, 5},
};
// caption repeats its row of the general table, and center has the handler and parameter of the
// center environment in kParams. Repeats between tables are fine, since names need to be unique
// only within one table.
const Expected kFigureCommands[] = {
    {"caption", CmdCaption, 0},
    {"center", CmdAlign, 1},
};
// A table of a single command still needs its end marker, which the test looks for after this row.
const Expected kTabbingCommands[] = {
    {"kill", CmdTabkill, 0},
};
// address and signature stand in the preamble list too, with the same handlers and parameters, so
// a change to either belongs in both places. ps, cc and encl share CmdPs and are told apart by 1,
// 2 and 3.
const Expected kLetterCommands[] = {
    {"opening", CmdOpening, 0},
    {"closing", CmdClosing, 0},
    {"address", CmdAddress, 0},
    {"signature", CmdSignature, 0},
    {"ps", CmdPs, 1},
    {"cc", CmdPs, 2},
    {"encl", CmdPs, 3},
};
// GermanPrint serves the whole table, so two swapped numbers would print the wrong characters
// while the handler check still passed; the parameter check is the one that notices.
const Expected kGermanModeCommands[] = {
    {"ck", GermanPrint, 1},
    {"glqq", GermanPrint, 2},
    {"glq", GermanPrint, 3},
    {"grq", GermanPrint, 4},
    {"grqq", GermanPrint, 5},
};
// The parameters skip 7, going from iemes at 6 to numero at 8. They are compared one by one with
// the real table, so closing the gap here alone would make the rows from numero on fail.
const Expected kFrenchModeCommands[] = {
    {"ier", CmdFrenchAbbrev, 1},
    {"iere", CmdFrenchAbbrev, 2},
    {"iers", CmdFrenchAbbrev, 3},
    {"ieres", CmdFrenchAbbrev, 4},
    {"ieme", CmdFrenchAbbrev, 5},
    {"iemes", CmdFrenchAbbrev, 6},
    {"numero", CmdFrenchAbbrev, 8},
    {"numeros", CmdFrenchAbbrev, 9},
    {"Numero", CmdFrenchAbbrev, 10},
    {"Numeros", CmdFrenchAbbrev, 11},
    {"primo", CmdFrenchAbbrev, 12},
    {"secundo", CmdFrenchAbbrev, 13},
    {"tertio", CmdFrenchAbbrev, 14},
    {"quarto", CmdFrenchAbbrev, 15},
    {"fup", CmdFrenchAbbrev, 16},
};
// CmdLabel also serves label, ref and pageref in the general table, with 1, 3 and 7; the rows here
// use 4, 2 and 6. Cite is in the general table as well, but there it goes to CmdCite, so the same
// name may have different handlers in different tables.
const Expected khyperlatex[] = {
    {"link", CmdLink, 0},
    {"xlink", CmdLink, 0},
    {"Cite", CmdLabel, 4},
    {"Ref", CmdLabel, 2},
    {"Pageref", CmdLabel, 6},
    {"S", CmdColsep, 0},
};
// The environments.
const Expected kParams[] = {
    {"center", CmdAlign, 1},
    {"flushright", CmdAlign, 2},
    {"flushleft", CmdAlign, 3},
    {"document", Environment, 2},
    {"tabbing", CmdTabbing, 6},
    {"figure", CmdFigure, 1},
    {"figure*", CmdFigure, 5},
    {"picture", CmdIgnoreEnviron, 2},
    {"htmlonly", CmdIgnoreEnviron, 1},
    {"rawhtml", CmdIgnoreEnviron, 4},
    {"tikzpicture", CmdIgnoreEnviron, 5},
    {"pspicture", CmdIgnoreEnviron, 6},
    {"comment", CmdIgnoreEnviron, 7},
    {"theindex", CmdIgnoreEnviron, 0},
    {"minipage", CmdMinipage, 0},
    {"quote", CmdQuote, 1},
    {"quotation", CmdQuote, 2},
    {"enumerate", CmdList, 4},
    {"list", CmdList, 3},
    {"itemize", CmdList, 3},
    {"description", CmdList, 5},
    {"verbatim", CmdVerbatim, 1},
    {"Verbatim", CmdVerbatim, 2},
    {"alltt", CmdVerbatim, 3},
    {"lstlisting", CmdVerbatim, 4},
    {"verse", CmdVerse, 0},
    {"tabular", CmdTabular, 1},
    {"tabular*", CmdTabular, 2},
    {"tabularx", CmdTabular, 3},
    {"longtable", CmdTabular, 4},
    {"longtable*", CmdTabular, 2},
    {"array", CmdArray, 1},
    {"multicolumn", CmdMultiCol, 0},
    {"displaymath", CmdDisplayMath, 13},
    {"equation", CmdDisplayMath, 10},
    {"equation*", CmdDisplayMath, 11},
    {"eqnarray*", CmdDisplayMath, 9},
    {"eqnarray", CmdDisplayMath, 8},
    {"letter", CmdLetter, 8},
    {"table", CmdTable, 2},
    {"table*", CmdTable, 3},
    {"thebibliography", CmdThebibliography, 0},
    {"abstract", CmdAbstract, 0},
    {"proof", CmdProof, 0},
    {"titlepage", CmdTitlepage, 0},
    {"math", CmdMath, 12},
    {"em", CmdEmphasize, 4},
    {"rmfamily", CmdFontFamily, 4},
    {"sffamily", CmdFontFamily, 8},
    {"ttfamily", CmdFontFamily, 12},
    {"sf", CmdFontFamily, 17},
    {"tt", CmdFontFamily, 18},
    {"rm", CmdFontFamily, 19},
    {"bfseries", CmdFontSeries, 8},
    {"mdseries", CmdFontSeries, 4},
    {"bf", CmdFontSeries, 9},
    {"itshape", CmdFontShape, 8},
    {"scshape", CmdFontShape, 12},
    {"slshape", CmdFontShape, 4},
    {"it", CmdFontShape, 18},
    {"sc", CmdFontShape, 19},
    {"sl", CmdFontShape, 17},
    {"latexonly", CmdIgnore, 0},
};

// Pairs one of the converter's tables with the list it must match. Both are borrowed pointers to
// arrays that outlive the test, so a case is cheap to copy.
struct TableCase {
  // Shown with a failure to say which table it came from.
  const char* label;
  // Points at the first entry and carries no length; the test finds the end by the marker.
  const CommandArray* table;
  // The expected rows have no end marker, so they can be read only together with count.
  const Expected* expected;
  // Number of expected rows, which the real table must have exactly, its end marker not counted.
  size_t count;
};

// Taking the list by reference to an array lets the compiler work out N, so a row added to a list
// needs no count changed elsewhere. With a plain pointer the length would be lost.
template <size_t N>
TableCase Case(const char* label, const CommandArray* table, const Expected (&expected)[N]) {
  // The array turns into a pointer here, so N has to be stored beside it.
  return {label, table, expected, N};
}

// Walks each table once to its end marker, gathering the entries by name, and then compares in
// both directions: expected names that the table lacks, and table names that nobody expects. Most
// checks are EXPECTs, so one run can report many differences; the ASSERTs guard what the later
// steps rely on.
TEST(CommandTables, HoldExactlyTheDocumentedEntries) {
  // A table is checked only if it is listed here, so a new command table needs its own expected
  // list and a row. The same name may appear in several tables with different meanings:
  // baselineskip has one handler in the body and another in the preamble.
  const TableCase cases[] = {
      Case("commands", commands, kCommands),
      Case("PreambleCommands", PreambleCommands, kPreamble),
      Case("ItemizeCommands", ItemizeCommands, kItemizeCommands),
      Case("EnumerateCommands", EnumerateCommands, kEnumerateCommands),
      Case("DescriptionCommands", DescriptionCommands, kDescriptionCommands),
      Case("FigureCommands", FigureCommands, kFigureCommands),
      Case("TabbingCommands", TabbingCommands, kTabbingCommands),
      Case("LetterCommands", LetterCommands, kLetterCommands),
      Case("GermanModeCommands", GermanModeCommands, kGermanModeCommands),
      Case("FrenchModeCommands", FrenchModeCommands, kFrenchModeCommands),
      Case("hyperlatex", hyperlatex, khyperlatex),
      Case("params", params, kParams),
  };
  for (const TableCase& c : cases) {
    // Adds the table's label to failures within this turn of the loop. Without it "item is
    // missing" could mean any of three list tables.
    SCOPED_TRACE(c.label);
    // Keyed by std::string so that names compare by their text; const char* keys would compare
    // addresses. The values point into the table itself, which stays in place. The map starts
    // empty for each table, so names shared between tables do not clash.
    std::map<std::string, const CommandArray*> actual;
    // Declared outside the loop because it is needed afterwards, both as the number of entries and
    // as the index of the end marker.
    size_t n = 0;
    // A table ends at the first empty name; guard against a missing end marker.
    for (; n < 1000 && c.table[n].cpCommand && c.table[n].cpCommand[0]; ++n) {
      // Bound by reference because its address is kept in the map; the address of a local copy
      // would dangle after this turn.
      const CommandArray& entry = c.table[n];
      // Tells of the missing handler and goes on, so that the entry still counts and its name is
      // still compared.
      EXPECT_NE(entry.func, nullptr) << entry.cpCommand << " has no handler";
      // emplace keeps the first entry of a name and returns false for a repeat. With two item rows
      // n reaches 2 while the map holds one, and the later comparison looks at the first of them.
      EXPECT_TRUE(actual.emplace(entry.cpCommand, &entry).second)
          << entry.cpCommand << " occurs twice";
    }
    // Has to come before the marker is read: if n reached 1000, table[n] would be no marker. It
    // also means a table must stay below 1000 entries. A failure here ends the whole test, so the
    // tables after it are not checked.
    ASSERT_LT(n, 1000u) << "no end marker";
    // The loop ends at either a null or an empty name, and in both cases the marker must have a
    // null handler.
    EXPECT_EQ(c.table[n].func, nullptr) << "the end marker has a handler";
    // The count alone is not enough: a renamed command leaves n unchanged and shows up only below,
    // once as missing and once as undocumented. It does add to the name checks when a name is
    // repeated, since the map folds the repeats into one.
    EXPECT_EQ(n, c.count);

    // Filled while the expected rows are checked, then used for the opposite direction at the end.
    std::set<std::string> expected_names;
    for (size_t i = 0; i < c.count; ++i) {
      const Expected& e = c.expected[i];
      // A repeated expected row is a mistake in the lists above and would make count too high, so
      // the test stops instead of blaming the converter. insert returns false in second when the
      // name is already there.
      ASSERT_TRUE(expected_names.insert(e.name).second) << "expectation lists " << e.name << " twice";
      auto it = actual.find(e.name);
      // A missing name has no entry to compare, and reading through end() is undefined, so the
      // failure is noted and the row skipped.
      if (it == actual.end()) {
        ADD_FAILURE() << e.name << " is missing";
        continue;
      }
      // Compares function addresses. Handler and parameter are checked apart, so a row with both
      // wrong gives two messages.
      EXPECT_EQ(it->second->func, e.func) << e.name << " has the wrong handler";
      // Catches a row that reaches the right handler with the wrong number, such as ref with 1 in
      // place of 3, which would make CmdLabel treat it as label.
      EXPECT_EQ(it->second->param, e.param) << e.name << " has the wrong parameter";
    }
    // The opposite direction: finds entries in the table that no expected row names. It must
    // follow the loop above, which completes expected_names; run earlier, it would report names
    // that are in fact expected.
    for (const auto& [name, entry] : actual)
      EXPECT_TRUE(expected_names.count(name)) << name << " is not a documented entry";
  }
}

}  // namespace
