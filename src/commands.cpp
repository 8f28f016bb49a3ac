#include "commands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "acronyms.h"
#include "amsrefs.h"
#include "body.h"
#include "cfg.h"

#include "biblatex.h"
#include "chars.h"
#include "citations.h"
#include "colors.h"
#include "conditionals.h"
#include "convert.h"
#include "converter.h"
#include "csquotes.h"
#include "counters.h"
#include "definitions.h"
#include "direct.h"
#include "equation.h"
#include "fonts.h"
#include "graphics.h"
#include "headings.h"
#include "ignore.h"
#include "lengths.h"
#include "letterformat.h"
#include "listoptions.h"
#include "links.h"
#include "lists.h"
#include "paragraphs.h"
#include "parser.h"
#include "preamble.h"
#include "runreport.h"
#include "siunitx.h"
#include "tablelayout.h"
#include "tables.h"
#include "theorems.h"
#include "toc.h"
#include "util.h"
#include "verbatim.h"
#include "xref.h"

// The general table of the document body.
const CommandArray commands[] = {
    {"begin", CmdBeginEnd, 1},
    {"end", CmdBeginEnd, 2},
    {"today", CmdToday, 0},
    {"footnote", CmdFootNote, 1},
    {"thanks", CmdFootNote, 3},
    {"rmfamily", CmdFontFamily, font_family::kRomanSwitch},
    {"rm", CmdFontFamily, font_family::kRomanOld},
    {"mathrm", CmdFontFamily, font_family::kRomanArgument},
    {"textrm", CmdFontFamily, font_family::kRomanArgument},
    {"sffamily", CmdFontFamily, font_family::kSansSerifSwitch},
    {"sf", CmdFontFamily, font_family::kSansSerifOld},
    {"mathsf", CmdFontFamily, font_family::kSansSerifArgument},
    {"textsf", CmdFontFamily, font_family::kSansSerifArgument},
    {"ttfamily", CmdFontFamily, font_family::kTypewriterSwitch},
    {"tt", CmdFontFamily, font_family::kTypewriterOld},
    {"mathtt", CmdFontFamily, font_family::kTypewriterArgument},
    {"texttt", CmdFontFamily, font_family::kTypewriterArgument},
    {"cal", CmdFontFamily, font_family::kCalligraphicOld},
    {"mathcal", CmdFontFamily, font_family::kCalligraphicArgument},
    {"bfseries", CmdFontSeries, font_series::kBoldSwitch},
    {"bf", CmdFontSeries, font_series::kBoldOld},
    {"textbf", CmdFontSeries, font_series::kBoldArgument},
    {"mathbf", CmdFontSeries, font_series::kBoldArgument},
    {"mdseries", CmdFontSeries, font_series::kMediumSwitch},
    {"textmd", CmdFontSeries, font_series::kMediumArgument},
    {"mathmd", CmdFontSeries, font_series::kMediumArgument},
    {"itshape", CmdFontShape, font_shape::kItalicSwitch},
    {"it", CmdFontShape, font_shape::kItalicOld},
    {"mit", CmdFontShape, font_shape::kItalicOld},
    {"textit", CmdFontShape, font_shape::kItalicArgument},
    {"mathit", CmdFontShape, font_shape::kItalicArgument},
    {"upshape", CmdFontShape, font_shape::kUprightSwitch},
    {"textup", CmdFontShape, font_shape::kUprightArgument},
    {"mathup", CmdFontShape, font_shape::kUprightArgument},
    {"scfamily", CmdFontShape, font_shape::kSmallCapsSwitch},
    {"scshape", CmdFontShape, font_shape::kSmallCapsSwitch},
    {"sc", CmdFontShape, font_shape::kSmallCapsOld},
    {"textsc", CmdFontShape, font_shape::kSmallCapsArgument},
    {"mathsc", CmdFontShape, font_shape::kSmallCapsArgument},
    {"slshape", CmdFontShape, font_shape::kSlantedSwitch},
    {"sl", CmdFontShape, font_shape::kSlantedOld},
    {"textsl", CmdFontShape, font_shape::kSlantedArgument},
    {"mathsl", CmdFontShape, font_shape::kSlantedArgument},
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
    {"fontsize", CmdSelectFont, nfss::kSize},
    {"fontfamily", CmdSelectFont, nfss::kFamily},
    {"fontseries", CmdSelectFont, nfss::kSeries},
    {"fontshape", CmdSelectFont, nfss::kShape},
    {"fontencoding", CmdSelectFont, nfss::kEncoding},
    {"usefont", CmdSelectFont, nfss::kUse},
    {"em", CmdEmphasize, emphasis::kSwitch},
    {"emph", CmdEmphasize, emphasis::kArgument},
    {"underline", CmdUnderline, 0},
    {"textnormal", CmdTextNormal, 3},
    {"normalfont", CmdTextNormal, 3},
    {"mathnormal", CmdTextNormal, 4},
    {"centerline", CmdAlign, 4},
    {"vcenter", CmdAlign, 5},
    {"LaTeX", CmdLogo, logo::kLaTeX},
    {"LaTeXe", CmdLogo, logo::kLaTeXe},
    {"TeX", CmdLogo, logo::kTeX},
    {"SLiTeX", CmdLogo, logo::kSliTeX},
    {"BibTeX", CmdLogo, logo::kBibTeX},
    {"AmSTeX", CmdLogo, logo::kAmSTeX},
    {"AmSLaTeX", CmdLogo, logo::kAmSLaTeX},
    {"hat", CmdHatChar, 0},
    {"check", CmdHacekChar, 0},
    {"v", CmdHacekChar, 0},
    {"H", CmdCombiningAccentChar, 0},
    {"k", CmdCombiningAccentChar, 1},
    {"breve", CmdBreveChar, 0},
    {"u", CmdBreveChar, 0},
    {"acute", CmdRApostrophChar, 0},
    {"grave", CmdLApostrophChar, 0},
    {"tilde", CmdTildeChar, 0},
    {"bar", CmdMacronChar, 0},
    {"vec", CmdVecChar, 0},
    {"dot", CmdDotChar, 0},
    {"ddot", CmdUmlauteChar, 0},
    {"Hat", CmdHatChar, 0},
    {"Check", CmdHacekChar, 0},
    {"Breve", CmdBreveChar, 0},
    {"Acute", CmdRApostrophChar, 0},
    {"Grave", CmdLApostrophChar, 0},
    {"Tilde", CmdTildeChar, 0},
    {"Bar", CmdMacronChar, 0},
    {"Vec", CmdVecChar, 0},
    {"Dot", CmdDotChar, 0},
    {"Ddot", CmdUmlauteChar, 0},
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
    {"centering", CmdCentering, 0},
    {"appendix", CmdAppendix, 0},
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
    {"text", CmdBox, 0},
    {"operatorname", CmdBox, 0},
    {"vbox", CmdBox, 0},
    {"footnotemark", CmdIgnoreParameter, 10},
    {"newsavebox", CmdIgnoreParameter, 1},
    {"usebox", CmdIgnoreParameter, 1},
    {"fbox", CmdBoxArguments, 1},
    {"hspace", CmdHspace, 0},
    {"hspace*", CmdHspace, 0},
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
    {"label", CmdLabel, reference::kLabel},
    {"ref", CmdLabel, reference::kRef},
    {"eqref", CmdLabel, reference::kEqref},
    {"pageref", CmdLabel, reference::kPageref},
    {"cref", CmdCref, 1},
    {"Cref", CmdCref, 2},
    {"autoref", CmdCref, 3},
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
    {"num", CmdSiunitx, si::kNumber},
    {"tablenum", CmdSiunitx, si::kNumber},
    {"si", CmdSiunitx, si::kUnit},
    {"unit", CmdSiunitx, si::kUnit},
    {"SI", CmdSiunitx, si::kQuantity},
    {"qty", CmdSiunitx, si::kQuantity},
    {"numrange", CmdSiunitx, si::kNumberRange},
    {"SIrange", CmdSiunitx, si::kQuantityRange},
    {"qtyrange", CmdSiunitx, si::kQuantityRange},
    {"numlist", CmdSiunitx, si::kNumberList},
    {"SIlist", CmdSiunitx, si::kQuantityList},
    {"qtylist", CmdSiunitx, si::kQuantityList},
    {"ang", CmdSiunitx, si::kAngle},
    // acronym, acro and glossaries
    {"ac", CmdAcronym, acronym::kAsUsed},
    {"ac*", CmdAcronym, acronym::kAsUsed | acronym::kStarred},
    {"acp", CmdAcronym, acronym::kAsUsed | acronym::kPlural},
    {"acp*", CmdAcronym, acronym::kAsUsed | acronym::kPlural | acronym::kStarred},
    {"Ac", CmdAcronym, acronym::kAsUsed | acronym::kCapital},
    {"Acp", CmdAcronym, acronym::kAsUsed | acronym::kPlural | acronym::kCapital},
    {"acf", CmdAcronym, acronym::kFull},
    {"acf*", CmdAcronym, acronym::kFull | acronym::kStarred},
    {"acfp", CmdAcronym, acronym::kFull | acronym::kPlural},
    {"acfp*", CmdAcronym, acronym::kFull | acronym::kPlural | acronym::kStarred},
    {"Acf", CmdAcronym, acronym::kFull | acronym::kCapital},
    {"Acfp", CmdAcronym, acronym::kFull | acronym::kPlural | acronym::kCapital},
    {"acs", CmdAcronym, acronym::kShort},
    {"acs*", CmdAcronym, acronym::kShort | acronym::kStarred},
    {"acsp", CmdAcronym, acronym::kShort | acronym::kPlural},
    {"acsp*", CmdAcronym, acronym::kShort | acronym::kPlural | acronym::kStarred},
    {"Acs", CmdAcronym, acronym::kShort | acronym::kCapital},
    {"Acsp", CmdAcronym, acronym::kShort | acronym::kPlural | acronym::kCapital},
    {"acl", CmdAcronym, acronym::kLong},
    {"acl*", CmdAcronym, acronym::kLong | acronym::kStarred},
    {"aclp", CmdAcronym, acronym::kLong | acronym::kPlural},
    {"aclp*", CmdAcronym, acronym::kLong | acronym::kPlural | acronym::kStarred},
    {"Acl", CmdAcronym, acronym::kLong | acronym::kCapital},
    {"Aclp", CmdAcronym, acronym::kLong | acronym::kPlural | acronym::kCapital},
    {"acfi", CmdAcronym, acronym::kFull},
    {"acsu", CmdAcronym, acronym::kShortUsed},
    {"acsu*", CmdAcronym, acronym::kShortUsed | acronym::kStarred},
    {"aclu", CmdAcronym, acronym::kLongUsed},
    {"aclu*", CmdAcronym, acronym::kLongUsed | acronym::kStarred},
    {"gls", CmdAcronym, acronym::kGlossary},
    {"glspl", CmdAcronym, acronym::kGlossary | acronym::kPlural},
    {"Gls", CmdAcronym, acronym::kGlossary | acronym::kCapital},
    {"Glspl", CmdAcronym, acronym::kGlossary | acronym::kPlural | acronym::kCapital},
    {"acrshort", CmdAcronym, acronym::kShort | acronym::kStarred},
    {"acrshortpl", CmdAcronym, acronym::kShort | acronym::kPlural | acronym::kStarred},
    {"Acrshort", CmdAcronym, acronym::kShort | acronym::kStarred | acronym::kCapital},
    {"acrlong", CmdAcronym, acronym::kLong | acronym::kStarred},
    {"acrlongpl", CmdAcronym, acronym::kLong | acronym::kPlural | acronym::kStarred},
    {"Acrlong", CmdAcronym, acronym::kLong | acronym::kStarred | acronym::kCapital},
    {"acrfull", CmdAcronym, acronym::kFull | acronym::kStarred},
    {"acrfullpl", CmdAcronym, acronym::kFull | acronym::kPlural | acronym::kStarred},
    {"Acrfull", CmdAcronym, acronym::kFull | acronym::kStarred | acronym::kCapital},
    {"glsentryshort", CmdAcronym, acronym::kShort | acronym::kStarred},
    {"glsentrylong", CmdAcronym, acronym::kLong | acronym::kStarred},
    {"glsentryname", CmdAcronym, acronym::kShort | acronym::kStarred},
    {"glsentrytext", CmdAcronym, acronym::kShort | acronym::kStarred},
    {"glsentrydesc", CmdAcronym, acronym::kLong | acronym::kStarred},
    {"acro", CmdAcronymDefinition, acronym::kAcro},
    {"acrodef", CmdAcronymDefinition, acronym::kAcro},
    {"newacro", CmdAcronymDefinition, acronym::kAcro},
    {"acroplural", CmdAcronymDefinition, acronym::kAcroPlural},
    {"acrodefplural", CmdAcronymDefinition, acronym::kAcroPlural},
    {"newacroplural", CmdAcronymDefinition, acronym::kAcroPlural},
    {"DeclareAcronym", CmdAcronymDefinition, acronym::kDeclareAcronym},
    {"newacronym", CmdAcronymDefinition, acronym::kNewAcronym},
    {"newglossaryentry", CmdAcronymDefinition, acronym::kGlossaryEntry},
    {"acused", CmdAcronymOther, acronym::kMarkUsed},
    {"acuse", CmdAcronymOther, acronym::kMarkUsed},
    {"acresetall", CmdAcronymOther, acronym::kResetAll},
    {"glsresetall", CmdAcronymOther, acronym::kResetAll},
    {"acreset", CmdAcronymOther, acronym::kReset},
    {"glsreset", CmdAcronymOther, acronym::kReset},
    {"printacronyms", CmdAcronymOther, acronym::kPrintList},
    {"printglossary", CmdAcronymOther, acronym::kPrintList},
    {"printglossaries", CmdAcronymOther, acronym::kPrintList},
    {"acsetup", CmdAcronymOther, acronym::kSetup},
    {"setacronymstyle", CmdAcronymOther, acronym::kSetup},
    {"makeglossaries", CmdAcronymOther, acronym::kNothing},
    {"glsaddall", CmdAcronymOther, acronym::kNothing},
    {"enquote", CmdEnquote, 1},
    {"enquote*", CmdEnquote, 2},
    {"textquote", CmdEnquote, 3},
    {"textquote*", CmdEnquote, 3},
    {"blockquote", CmdEnquote, 3},
    {"foreignquote", CmdEnquote, 4},
    {"hyphenquote", CmdEnquote, 4},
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
    {"KOMAoptions", CmdKomaOptions, 0},
    {"KOMAoption", CmdKomaOptions, 1},
    {"index", CmdIndex, 0},
    {"printindex", CmdPrintIndex, 0},
    {"tableofcontents", CmdTableOfContents, 0},
    {"listoffigures", CmdTableOfContents, 1},
    {"listoftables", CmdTableOfContents, 2},
    {"nocite", CmdNoCite, 1},
    {"newcount", CmdIgnoreDef, 0},
    {"output", CmdIgnoreDef, 0},
    {"value", CmdCounter, 4},
    {"baselineskip", Cmd_OptParam_Without_braces, 0},
    {"lineskip", Cmd_OptParam_Without_braces, 0},
    {"vsize", Cmd_OptParam_Without_braces, 0},
    {"setbox", Cmd_OptParam_Without_braces, 0},
    {"multicolumn", CmdMultiCol, 0},
    {"frac", CmdFraction, 0},
    {"Frac", CmdFraction, 0},
    {"dfrac", CmdFraction, 1},
    {"tfrac", CmdFraction, 2},
    {"cfrac", CmdFraction, 3},
    {"binom", CmdMathConstruct, 1},
    {"dbinom", CmdMathConstruct, 1},
    {"tbinom", CmdMathConstruct, 1},
    {"genfrac", CmdMathConstruct, 2},
    {"boxed", CmdMathConstruct, 3},
    {"overset", CmdMathConstruct, 4},
    {"stackrel", CmdMathConstruct, 4},
    {"underset", CmdMathConstruct, 5},
    {"xrightarrow", CmdMathConstruct, 6},
    {"xleftarrow", CmdMathConstruct, 7},
    {"substack", CmdMathConstruct, 8},
    {"mathinner", CmdMathConstruct, 9},
    {"smash", CmdMathConstruct, 9},
    {"not", CmdMathConstruct, 10},
    {"hdotsfor", CmdMathConstruct, 11},
    {"sideset", CmdMathConstruct, 12},
    {"pmod", CmdMathConstruct, 13},
    {"pod", CmdMathConstruct, 14},
    {"xymatrix", CmdMathConstruct, 15},
    {"sqrt", CmdRoot, 0},
    {"int", CmdIntegral, 0},
    {"sum", CmdIntegral, 1},
    {"prod", CmdIntegral, 2},
    {"left", CmdLeftRight, 0},
    {"right", CmdLeftRight, 1},
    {"nonumber", CmdNonumber, 15},
    {"tag", CmdTag, 0},
    {"tag*", CmdTag, 1},
    {"char", CmdChar, 0},
    {"symbol", CmdSymbol, 0},
    {"", nullptr, 0},
};

// Active while the preamble is read, and below the body's table afterwards.
const CommandArray PreambleCommands[] = {
    {"acro", CmdAcronymDefinition, acronym::kAcro},
    {"acrodef", CmdAcronymDefinition, acronym::kAcro},
    {"newacro", CmdAcronymDefinition, acronym::kAcro},
    {"acroplural", CmdAcronymDefinition, acronym::kAcroPlural},
    {"acrodefplural", CmdAcronymDefinition, acronym::kAcroPlural},
    {"newacroplural", CmdAcronymDefinition, acronym::kAcroPlural},
    {"DeclareAcronym", CmdAcronymDefinition, acronym::kDeclareAcronym},
    {"newacronym", CmdAcronymDefinition, acronym::kNewAcronym},
    {"newglossaryentry", CmdAcronymDefinition, acronym::kGlossaryEntry},
    {"acsetup", CmdAcronymOther, acronym::kSetup},
    {"setacronymstyle", CmdAcronymOther, acronym::kSetup},
    {"makeglossaries", CmdAcronymOther, acronym::kNothing},
    {"documentclass", CmdDocumentStyle, 0},
    {"documentstyle", CmdDocumentStyle, 0},
    {"usepackage", CmdUsepackage, 0},
    {"begin", CmdPreambleBeginEnd, 1},
    {"title", CmdTitle, 1},
    {"author", CmdTitle, 2},
    {"date", CmdTitle, 3},
    {"hypersetup", CmdHypersetup, 0},
    // options for packages loaded later, which are ours to read or not
    {"PassOptionsToPackage", CmdPassOptions, 0},
    {"PassOptionsToClass", CmdPassOptions, 0},
    {"KOMAoptions", CmdKomaOptions, 0},
    {"KOMAoption", CmdKomaOptions, 1},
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
    {"fancyhead", CmdFancyHeadFoot, 1},
    {"fancyfoot", CmdFancyHeadFoot, 2},
    {"fancyhf", CmdFancyHeadFoot, 3},
    {"leftmark", CmdMarkText, 1},
    {"rightmark", CmdMarkText, 2},
    {"ihead", CmdScrlayerHeadFoot, scrlayer::kInner},
    {"ohead", CmdScrlayerHeadFoot, scrlayer::kOuter},
    {"lehead", CmdScrlayerHeadFoot, scrlayer::kLeftEven},
    {"cehead", CmdScrlayerHeadFoot, scrlayer::kCentreEven},
    {"rehead", CmdScrlayerHeadFoot, scrlayer::kRightEven},
    {"lohead", CmdScrlayerHeadFoot, scrlayer::kLeftOdd},
    {"cohead", CmdScrlayerHeadFoot, scrlayer::kCentreOdd},
    {"rohead", CmdScrlayerHeadFoot, scrlayer::kRightOdd},
    {"ifoot", CmdScrlayerHeadFoot, scrlayer::kInner | scrlayer::kFoot},
    {"ofoot", CmdScrlayerHeadFoot, scrlayer::kOuter | scrlayer::kFoot},
    {"lefoot", CmdScrlayerHeadFoot, scrlayer::kLeftEven | scrlayer::kFoot},
    {"cefoot", CmdScrlayerHeadFoot, scrlayer::kCentreEven | scrlayer::kFoot},
    {"refoot", CmdScrlayerHeadFoot, scrlayer::kRightEven | scrlayer::kFoot},
    {"lofoot", CmdScrlayerHeadFoot, scrlayer::kLeftOdd | scrlayer::kFoot},
    {"cofoot", CmdScrlayerHeadFoot, scrlayer::kCentreOdd | scrlayer::kFoot},
    {"rofoot", CmdScrlayerHeadFoot, scrlayer::kRightOdd | scrlayer::kFoot},
    {"clearpairofpagestyles", CmdScrlayerHeadFoot, scrlayer::kClearAll},
    {"clearscrheadfoot", CmdScrlayerHeadFoot, scrlayer::kClearAll},
    {"clearscrheadings", CmdScrlayerHeadFoot, scrlayer::kClearAll},
    {"pagemark", CmdThePage, 0},
    {"headmark", CmdMarkText, 2},
    {"hyphenation", CmdHyphenation, 0},
    {"input", CmdPreambleInput, 0},
    {"include", CmdPreambleInput, 0},
    {"def", CmdNewDef, 3},
    {"newcommand", CmdNewDef, 1},
    {"let", CmdLet, 0},
    {"chardef", CmdChardef, 0},
    {"MakeShortVerb", CmdShortVerb, 1},
    {"MakeShortVerb*", CmdShortVerb, 1},
    {"DeleteShortVerb", CmdShortVerb, 0},
    {"makeatletter", CmdMakeAt, 1},
    {"makeatother", CmdMakeAt, 0},
    {"@gobble", CmdIgnoreParameter, 1},
    {"@gobbletwo", CmdIgnoreParameter, 2},
    {"iftrue", CmdIf, condition::kTrue},
    {"iffalse", CmdIf, condition::kFalse},
    {"ifx", CmdIf, condition::kSameMeaning},
    {"if", CmdIf, condition::kSameCharacter},
    {"ifcat", CmdIf, condition::kSameCharacter},
    {"ifnum", CmdIf, condition::kNumber},
    {"ifdim", CmdIf, condition::kDimension},
    {"ifodd", CmdIf, condition::kOdd},
    {"ifmmode", CmdIf, condition::kMathMode},
    {"ifvmode", CmdIf, condition::kVerticalMode},
    {"ifhmode", CmdIf, condition::kHorizontalMode},
    {"ifinner", CmdIf, condition::kInnerMode},
    {"ifdefined", CmdIf, condition::kDefined},
    {"ifcsname", CmdIf, condition::kDefinedName},
    {"ifcase", CmdIf, condition::kCase},
    {"ifvoid", CmdIf, condition::kBoxOrFile},
    {"ifhbox", CmdIf, condition::kBoxOrFile},
    {"ifvbox", CmdIf, condition::kBoxOrFile},
    {"ifeof", CmdIf, condition::kBoxOrFile},
    {"else", CmdElseFi, 1},
    {"fi", CmdElseFi, 2},
    {"or", CmdElseFi, 3},
    {"newif", CmdNewIf, 0},
    {"ifthenelse", CmdIfThenElse, 0},
    {"newboolean", CmdBoolean, 1},
    {"provideboolean", CmdBoolean, 1},
    {"setboolean", CmdBoolean, 2},
    {"@startsection", CmdStartSection, 0},
    {"@ifundefined", CmdAtIf, 1},
    {"@ifnextchar", CmdAtIf, 2},
    {"@ifstar", CmdAtIf, 3},
    {"renewcommand", CmdNewDef, 2},
    {"providecommand", CmdNewDef, 4},
    {"newcommand*", CmdNewDef, 1},
    {"renewcommand*", CmdNewDef, 2},
    {"providecommand*", CmdNewDef, 4},
    {"DeclareRobustCommand", CmdNewDef, 5},
    {"DeclareRobustCommand*", CmdNewDef, 5},
    {"DeclareMathOperator", CmdDeclareMathOperator, 0},
    {"DeclareMathOperator*", CmdDeclareMathOperator, 1},
    {"newenvironment", CmdNewEnvironment, 1},
    {"renewenvironment", CmdNewEnvironment, 2},
    {"newenvironment*", CmdNewEnvironment, 1},
    {"renewenvironment*", CmdNewEnvironment, 2},
    {"newtheorem", CmdNewTheorem, 1},
    {"newtheorem*", CmdNewTheorem, 2},
    {"renewtheorem", CmdNewTheorem, 1},
    {"theoremstyle", CmdTheoremStyle, 0},
    {"newtheoremstyle", CmdNewTheoremStyle, 0},
    {"declaretheoremstyle", CmdDeclareTheoremStyle, 0},
    {"declaretheorem", CmdDeclareTheorem, 0},
    {"lstdefinelanguage", CmdIgnoreParameter, 22},
    {"lstdefinestyle", CmdIgnoreParameter, 2},
    {"numberwithin", CmdNumberWithin, 0},
    {"pagestyle", CmdPageStyle, 0},
    {"thispagestyle", CmdPageStyle, 1},
    {"pagenumbering", CmdPageNumbering, 0},
    {"markboth", CmdMark, 2},
    {"markright", CmdMark, 1},
    // the index is made from the .ind file or the \index entries: nothing lost
    {"makeindex", CmdIgnore, 0},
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
    {"setlist", CmdSetList, 0},
    {"sisetup", CmdSisetup, 0},
    {"DeclareSIUnit", CmdDeclareSIUnit, 0},
    // Letters give the sender's address and signature in the preamble; the
    // handlers only store them, so they are safe here.
    {"address", CmdAddress, 0},
    {"signature", CmdSignature, 0},
    {"graphicspath", CmdGraphicsPath, 0},
    {"DeclareGraphicsExtensions", CmdDeclareGraphicsExtensions, 0},
    {"definecolor", CmdDefineColor, 0},
    {"providecolor", CmdDefineColor, 1},
    {"colorlet", CmdDefineColor, 2},
    {"DeclareUnicodeCharacter", CmdDeclareUnicodeCharacter, 0},
    {"", nullptr, 0},
};

const CommandArray ItemizeCommands[] = {{"item", CmdItem, 3}, {"", nullptr, 0}};
const CommandArray EnumerateCommands[] = {{"item", CmdItem, 4}, {"", nullptr, 0}};
const CommandArray DescriptionCommands[] = {{"item", CmdItem, 5}, {"", nullptr, 0}};
const CommandArray FigureCommands[] = {
    {"caption", CmdCaption, 0}, {"center", CmdAlign, 1}, {"", nullptr, 0}};
const CommandArray TabbingCommands[] = {{"kill", CmdTabkill, 0}, {"", nullptr, 0}};
const CommandArray LetterCommands[] = {
    {"opening", CmdOpening, 0},     {"closing", CmdClosing, 0}, {"address", CmdAddress, 0},
    {"signature", CmdSignature, 0}, {"ps", CmdPs, 1},           {"cc", CmdPs, 2},
    {"encl", CmdPs, 3},             {"", nullptr, 0},
};
const CommandArray GermanModeCommands[] = {
    {"ck", GermanPrint, 1},   {"glqq", GermanPrint, 2}, {"glq", GermanPrint, 3},
    {"grq", GermanPrint, 4},  {"grqq", GermanPrint, 5}, {"", nullptr, 0},
};
const CommandArray FrenchModeCommands[] = {
    {"ier", CmdFrenchAbbrev, french_abbreviation::kIer},
    {"iere", CmdFrenchAbbrev, french_abbreviation::kIere},
    {"iers", CmdFrenchAbbrev, french_abbreviation::kIers},
    {"ieres", CmdFrenchAbbrev, french_abbreviation::kIeres},
    {"ieme", CmdFrenchAbbrev, french_abbreviation::kIeme},
    {"iemes", CmdFrenchAbbrev, french_abbreviation::kIemes},
    {"numero", CmdFrenchAbbrev, french_abbreviation::kNumero},
    {"numeros", CmdFrenchAbbrev, french_abbreviation::kNumeros},
    {"Numero", CmdFrenchAbbrev, french_abbreviation::kCapitalNumero},
    {"Numeros", CmdFrenchAbbrev, french_abbreviation::kCapitalNumeros},
    {"primo", CmdFrenchAbbrev, french_abbreviation::kPrimo},
    {"secundo", CmdFrenchAbbrev, french_abbreviation::kSecundo},
    {"tertio", CmdFrenchAbbrev, french_abbreviation::kTertio},
    {"quarto", CmdFrenchAbbrev, french_abbreviation::kQuarto},
    {"fup", CmdFrenchAbbrev, french_abbreviation::kFup},
    {"", nullptr, 0},
};
const CommandArray hyperlatex[] = {
    {"link", CmdLink, 0},
    {"xlink", CmdLink, 0},
    {"Cite", CmdLabel, reference::kCapitalCite},
    {"Ref", CmdLabel, reference::kCapitalRef},
    {"Pageref", CmdLabel, reference::kCapitalPageref},
    {"S", CmdColsep, 0},
    {"", nullptr, 0},
};

// The environments, dispatched by \begin and \end.
const CommandArray params[] = {
    {"center", CmdAlign, 1},
    {"flushright", CmdAlign, 2},
    {"flushleft", CmdAlign, 3},
    {"raggedright", CmdAlign, 3},
    {"raggedleft", CmdAlign, 2},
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
    {"displayquote", CmdDisplayQuote, 0},
    {"acronym", CmdAcronymEnvironment, 0},
    {"enumerate", CmdList, 4},
    {"enumerate*", CmdInlineList, 4},
    {"itemize*", CmdInlineList, 3},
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
    {"matrix", CmdMathEnvironment, 0},
    {"pmatrix", CmdMathEnvironment, 1},
    {"bmatrix", CmdMathEnvironment, 2},
    {"Bmatrix", CmdMathEnvironment, 3},
    {"vmatrix", CmdMathEnvironment, 4},
    {"Vmatrix", CmdMathEnvironment, 5},
    {"smallmatrix", CmdMathEnvironment, 6},
    {"subarray", CmdMathEnvironment, 7},
    {"cases", CmdMathEnvironment, 8},
    {"dcases", CmdMathEnvironment, 9},
    {"rcases", CmdMathEnvironment, 10},
    {"split", CmdMathEnvironment, 11},
    {"aligned", CmdMathEnvironment, 12},
    {"alignedat", CmdMathEnvironment, 13},
    {"gathered", CmdMathEnvironment, 14},
    {"subequations", CmdSubequations, 0},
    {"multicolumn", CmdMultiCol, 0},
    {"displaymath", CmdDisplayMath, 13},
    {"equation", CmdDisplayMath, 10},
    {"equation*", CmdDisplayMath, 11},
    {"eqnarray*", CmdDisplayMath, 9},
    {"eqnarray", CmdDisplayMath, 8},
    {"align", CmdAmsDisplay, 20},
    {"align*", CmdAmsDisplay, 21},
    {"flalign", CmdAmsDisplay, 22},
    {"flalign*", CmdAmsDisplay, 23},
    {"alignat", CmdAmsDisplay, 24},
    {"alignat*", CmdAmsDisplay, 25},
    {"gather", CmdAmsDisplay, 26},
    {"gather*", CmdAmsDisplay, 27},
    {"multline", CmdAmsDisplay, 28},
    {"multline*", CmdAmsDisplay, 29},
    {"letter", CmdLetter, 8},
    {"table", CmdTable, 2},
    {"table*", CmdTable, 3},
    {"thebibliography", CmdThebibliography, 0},
    {"bibdiv", CmdAmsrefsList, 1},
    {"biblist", CmdAmsrefsList, 2},
    {"abstract", CmdAbstract, 0},
    {"proof", CmdProof, 0},
    {"titlepage", CmdTitlepage, 0},
    {"math", CmdMath, 12},
    {"em", CmdEmphasize, emphasis::kEnvironment},
    {"rmfamily", CmdFontFamily, font_family::kRomanEnvironment},
    {"sffamily", CmdFontFamily, font_family::kSansSerifEnvironment},
    {"ttfamily", CmdFontFamily, font_family::kTypewriterEnvironment},
    {"sf", CmdFontFamily, font_family::kSansSerifOldEnvironment},
    {"tt", CmdFontFamily, font_family::kTypewriterOldEnvironment},
    {"rm", CmdFontFamily, font_family::kRomanOldEnvironment},
    {"bfseries", CmdFontSeries, font_series::kBoldEnvironment},
    {"mdseries", CmdFontSeries, font_series::kMediumEnvironment},
    {"bf", CmdFontSeries, font_series::kBoldOldEnvironment},
    {"itshape", CmdFontShape, font_shape::kItalicEnvironment},
    {"scshape", CmdFontShape, font_shape::kSmallCapsEnvironment},
    {"slshape", CmdFontShape, font_shape::kSlantedEnvironment},
    {"it", CmdFontShape, font_shape::kItalicOldEnvironment},
    {"sc", CmdFontShape, font_shape::kSmallCapsOldEnvironment},
    {"sl", CmdFontShape, font_shape::kSlantedOldEnvironment},
    {"latexonly", CmdIgnore, 0},
    {"", nullptr, 0},
};

namespace {

constexpr int kMaxEnvironments = 100;

// Every table a command is looked up in; a table's place here is its id.
constexpr const CommandArray* kTables[] = {
    commands,         PreambleCommands,   ItemizeCommands,    EnumerateCommands,
    DescriptionCommands, FigureCommands,  TabbingCommands,    LetterCommands,
    GermanModeCommands,  FrenchModeCommands, hyperlatex,      params,
};
constexpr size_t kTableCount = sizeof kTables / sizeof kTables[0];
// The environments' table, which every \\begin and \\end looks in.
constexpr size_t kParamsTable = kTableCount - 1;
static_assert(kTables[kParamsTable] == params);

// A name's entry in each table (null where a table lacks it).
struct CommandRow {
  const CommandArray* in[kTableCount] = {};
};

// Two words and the length that tell names of up to 16 bytes apart: the
// first and the last 8 bytes of a name of 8 or more (they overlap below
// 16), the first and the last 4 of one of 4 to 7, and the first, middle and
// last byte of a shorter one. A longer name compares its whole text too.
// Each word is read in one load, and a few steps mix them into a slot.
struct NameKey {
  uint64_t word[2] = {0, 0};
  size_t length = 0;

  explicit NameKey(std::string_view name) : length(name.size()) {
    const char* text = name.data();
    if (length >= 8) {
      std::memcpy(&word[0], text, 8);
      std::memcpy(&word[1], text + length - 8, 8);
    } else if (length >= 4) {
      uint32_t first, last;
      std::memcpy(&first, text, 4);
      std::memcpy(&last, text + length - 4, 4);
      word[0] = first;
      word[1] = last;
    } else if (length > 0) {
      word[0] = static_cast<unsigned char>(text[0]) |
                static_cast<uint64_t>(static_cast<unsigned char>(text[length / 2])) << 8 |
                static_cast<uint64_t>(static_cast<unsigned char>(text[length - 1])) << 16;
    }
  }
  uint64_t Hash() const {
    const uint64_t mixed = (word[0] ^ (word[1] * 0x9e3779b97f4a7c15ull) ^ length) * 0xff51afd7ed558ccdull;
    return mixed ^ (mixed >> 32);
  }
};

// The names of all the tables, open-addressed: a slot holds a name's key
// (length 0 when free) and its row.
struct CommandIndex {
  struct Slot {
    uint64_t word[2] = {0, 0};
    const char* name = nullptr;
    uint32_t length = 0;
    uint32_t row = 0;
  };
  std::vector<Slot> slots;  // a power of two of them, at most half used
  size_t mask = 0;
  std::vector<CommandRow> rows;

  __attribute__((noinline, cold)) void Build() {
    size_t names = 0;
    for (const CommandArray* table : kTables)
      for (const CommandArray* entry = table; entry->cpCommand[0]; ++entry) ++names;
    size_t size = 16;
    while (size < 2 * names) size *= 2;
    slots.assign(size, Slot());
    mask = size - 1;
    for (size_t id = 0; id < kTableCount; ++id)
      for (const CommandArray* entry = kTables[id]; entry->cpCommand[0]; ++entry) {
        const std::string_view name = entry->cpCommand;
        const NameKey key(name);
        Slot& slot = SlotOf<true>(key, name.data());
        if (slot.length == 0) {
          std::copy_n(key.word, 2, slot.word);
          slot.length = static_cast<uint32_t>(key.length);
          slot.name = entry->cpCommand;
          slot.row = static_cast<uint32_t>(rows.size());
          rows.emplace_back();
        }
        const CommandArray*& in = rows[slot.row].in[id];
        if (!in) in = entry;
      }
  }

  // The slot of the name `text` whose key is `key`, or the free one where
  // it would go. A name of more than 16 bytes wants `kLong`, which compares
  // the text as well.
  template <bool kLong>
  Slot& SlotOf(const NameKey& key, const char* text) {
    for (size_t at = static_cast<size_t>(key.Hash()) & mask;; at = (at + 1) & mask) {
      Slot& slot = slots[at];
      if (slot.length == 0) return slot;
      if (slot.length == key.length && slot.word[0] == key.word[0] && slot.word[1] == key.word[1] &&
          (!kLong || key.length <= 16 || std::memcmp(slot.name, text, key.length) == 0))
        return slot;
    }
  }

  // The row of `name`, if a table has it.
  const CommandRow* RowOf(std::string_view name) {
    const Slot& slot = SlotOf<false>(NameKey(name), name.data());
    return slot.length == 0 ? nullptr : &rows[slot.row];
  }
  // RowOf for a name of more than 16 bytes: out of line, so that the short
  // ones call nothing.
  __attribute__((noinline)) const CommandRow* LongRowOf(std::string_view name) {
    const Slot& slot = SlotOf<true>(NameKey(name), name.data());
    return slot.length == 0 ? nullptr : &rows[slot.row];
  }
};

size_t TableId(const CommandArray* table) {
  size_t id = 0;
  while (id < kTableCount && kTables[id] != table) ++id;
  return id;
}

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct CommandsState {
  const CommandArray* Environments[kMaxEnvironments];
  size_t environment_ids[kMaxEnvironments];  // the id of each table above
  int iEnvCount = 0;

  // What was left out, for the caller's summary: each time it is met.
  int unknown_commands = 0;
  int skipped_environments = 0;

  // Name to its entries in all the tables, made with the state: every
  // command read is looked up, in each environment's table until one has
  // it, and one lookup of the name answers for them all.
  CommandIndex g_command_index;

  CommandsState() { g_command_index.Build(); }
};

CommandsState* NewState(CommandsState*) { return new CommandsState(); }
void DeleteState(CommandsState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
CommandsState& S() { return *ActiveConverter().commands; }

struct EnvironmentKind {
  const CommandArray* table;
  const char* name;
};

// The entries of `name` in the tables, the first one of a table where a name
// repeats there; null when no table has it (an empty name's key matches no
// name's, and finds a free slot). Inline: every command dispatched asks.
inline __attribute__((always_inline)) const CommandRow* FindCommandRow(std::string_view name) {
  CommandIndex& index = S().g_command_index;
  return name.size() > 16 ? index.LongRowOf(name) : index.RowOf(name);
}

// The entry of `name` in `table`, the first one where a name repeats.
const CommandArray* FindCommand(const CommandArray* table, std::string_view name) {
  const CommandRow* row = FindCommandRow(name);
  const size_t id = TableId(table);
  return row && id < kTableCount ? row->in[id] : nullptr;
}

EnvironmentKind KindOf(int code) {
  switch (code) {
    case PREAMBLE: return {PreambleCommands, "preamble"};
    case DOCUMENT: return {commands, "document"};
    case ITEMIZE: return {ItemizeCommands, "itemize"};
    case ENUMERATE: return {EnumerateCommands, "enumerate"};
    case DESCRIPTION: return {DescriptionCommands, "description"};
    case TABBING: return {TabbingCommands, "tabbing"};
    case LETTER: return {LetterCommands, "letter"};
    case IGN_ENV_CMD: return {commands, "*lorvane ignored*"};
    case HYPERLATEX: return {hyperlatex, "hyperlatex"};
    case FIGURE_ENV: return {FigureCommands, "figure"};
    case GERMAN_MODE: return {GermanModeCommands, "german"};
    case FRENCH_MODE: return {FrenchModeCommands, "french"};
    default: return {nullptr, nullptr};
  }
}


void ToHorizontal(int mode) {
  if (mode == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
}

// The one-character commands; returns false when `c` starts a name.
bool TranslateOneCharacter(char c, int mode) {
  switch (c) {
    case '{': case '}': case '#': case '$': case '&': case '_':
      ToHorizontal(mode);
      if (c == '{' || c == '}')
        fprintRTF("\\%c", c);
      else
        fprintRTF("%c", c);
      return true;
    case '%':
      ToHorizontal(mode);
      fprintRTF("%%");
      return true;
    case '\\':
      CmdSlashSlash(0);
      return true;
    case ' ':
      ToHorizontal(mode);
      fprintRTF(" ");
      skipSpaces();
      return true;
    case '-':
      ToHorizontal(mode);
      if (!TabbingOn()) fprintRTF("\\-");
      return true;
    case '+': case '<':
      ToHorizontal(mode);
      return true;
    case '>':
      ToHorizontal(mode);
      if (TabbingOn()) {
        CmdTabjump();
      } else {
        CmdSpace(0.5f);
      }
      return true;
    case '`':
    case '\'':
      ToHorizontal(mode);
      if (TabbingOn()) {
        // a tab stop command: nothing is written for it
      } else if (c == '`') {
        CmdLApostrophChar(0);
      } else {
        CmdRApostrophChar(0);
      }
      return true;
    case '=':
      ToHorizontal(mode);
      if (TabbingOn()) {
        CmdTabset();
      } else {
        CmdMacronChar(0);
      }
      return true;
    case '~': ToHorizontal(mode); CmdTildeChar(0); return true;
    case '^': ToHorizontal(mode); CmdHatChar(0); return true;
    case '.': ToHorizontal(mode); CmdDotChar(0); return true;
    case '"': ToHorizontal(mode); CmdUmlauteChar(0); return true;
    case '(':
      CmdMath(3);
      OpenGroup(GroupKind::kMath);
      return true;
    case '[':
      CmdDisplayMath(4);
      OpenGroup(GroupKind::kMath);
      return true;
    case ')':
    case ']':
      // Outside mathematics there is no formula group to close: closing one
      // would end an enclosing group, in the RTF and in the levels alike.
      if (mode != MODE_MATH && mode != MODE_DISPLAYMATH) {
        diagnostics(1, "\\%c outside mathematics ignored", c);
        return true;
      }
      if (c == ')')
        CmdMath(5);
      else
        CmdDisplayMath(6);
      CloseMathGroup();
      return true;
    case '@':
      if (AtLetter()) return false;  // a name such as \@gobble
      CmdIgnore(0);
      return true;
    case '/': case '!':
      CmdIgnore(0);
      return true;
    case ',':
      ToHorizontal(mode);
      CmdSpace(0.33f);
      return true;
    case ';':
      ToHorizontal(mode);
      CmdSpace(0.75f);
      return true;
    case '3':
      ToHorizontal(mode);
      fprintRTF("{\\'df}");
      return true;
    default:
      return false;
  }
}

// CallCommandFunc with the index of the user's definition of `name` known
// already (kLookUp when it is still to be looked up). `name` is read
// only until a handler or an expansion runs.
constexpr int kLookUp = -2;
int CallCommand(std::string_view name, int definition);

// Blanks and at most one line feed after a command name are TeX's to drop.
void SkipAfterName(char c) {
  if (c == '%') {
    ungetTexChar(c);
    c = getTexChar();
  }
  while (c == ' ') c = getTexChar();
  if (c == '\n') {
    c = getTexChar();
    while (c == ' ') c = getTexChar();
  }
  ungetTexChar(c);
}

bool IsAsciiLetter(char c) {
  const char lower = static_cast<char>(c | 0x20);
  return lower >= 'a' && lower <= 'z';
}

// The bytes of a name that stand for themselves, whatever the mode: the
// letters and '*' ('@' is one only between \makeatletter and \makeatother).
constexpr struct NameBytes {
  bool in[256] = {};
  constexpr NameBytes() {
    for (int c = 'a'; c <= 'z'; ++c) in[c] = in[c - 'a' + 'A'] = true;
    in[static_cast<unsigned char>('*')] = true;
  }
} kNameBytes;

// Whether `c`, read after a command name or after the blanks that follow
// it, is left to be read as it stands: SkipAfterName would read it and
// put it back unchanged. A blank or line end goes on being skipped, a
// comment or ^^ notation is read by getTexChar in its own way, a tab or
// carriage return is read as another character, and a NUL is not put back.
bool LeftAfterName(char c, bool after_blanks) {
  switch (c) {
    case ' ': case '\n': case '\r': case '\t': case '%': case '\0': return false;
    case '^': return !after_blanks;  // read raw right after the name, by getTexChar after blanks
    default: return true;
  }
}

// A name that stands whole in the source, with what ends it.
struct NameAhead {
  size_t end = 0;         // where its letters end
  size_t blanks = 0;      // the blanks and line end after them that SkipAfterName drops
  bool line_end = false;  // whether those hold a line end
};

// Whether a name stands whole in `ahead`, its first `from` letters read
// already, and SkipAfterName would leave what follows it in place; then
// `name` says where it ends. Otherwise (and at an '@', which may be a
// letter) the reader's own path reads it, a character at a time.
inline __attribute__((always_inline)) bool NameInPlace(std::string_view ahead, size_t from,
                                                      NameAhead& name) {
  const char* text = ahead.data();
  const size_t size = ahead.size();
  size_t end = from;
  while (end < size && kNameBytes.in[static_cast<unsigned char>(text[end])]) ++end;
  if (end >= size || text[end] == '@') return false;
  name.end = end;
  if (LeftAfterName(text[end], false)) return true;
  size_t at = end;
  while (at < size && text[at] == ' ') ++at;
  name.line_end = at < size && text[at] == '\n';
  if (name.line_end)
    for (++at; at < size && text[at] == ' ';) ++at;
  if (at == end || at >= size || !LeftAfterName(text[at], true)) return false;
  name.blanks = at - end;
  return true;
}

constexpr size_t kMaxNameLength = 100;  // what a name keeps of longer ones

// The name a command's first letter `first` begins, at most 100 characters
// of it; the blanks and line end after it are read too.
std::string ReadCommandName(char first) {
  // Nearly every name stands whole in the source: it is taken at once,
  // with the blanks after it. A trace of every character read wants the
  // reader's own path.
  if (!TraceShown(6)) {
    const std::string_view ahead = PeekSourceText();
    if (NameAhead in_place; NameInPlace(ahead, 0, in_place)) {
      std::string name(1, first);
      name.append(ahead.data(), std::min(in_place.end, kMaxNameLength - 1));
      SkipCountedSourceText(in_place.end + in_place.blanks, in_place.line_end ? 1 : 0);
      return name;
    }
  }
  char letters[kMaxNameLength];
  size_t length = 0;
  letters[length++] = first;
  char c;
  for (;;) {
    // the letters that stand in the source as they are, at once
    const std::string_view ahead = PeekSourceText();
    size_t n = 0;
    while (n < ahead.size() && (IsNameLetter(ahead[n]) || ahead[n] == '*')) ++n;
    if (n > 0) {
      const size_t take = std::min(n, sizeof letters - length);
      std::copy_n(ahead.data(), take, letters + length);
      length += take;
      SkipCountedSourceText(n, 0);
    }
    c = getRawTexChar();
    if (!(IsNameLetter(c) || c == '*')) break;
    if (length < sizeof letters) letters[length++] = c;
  }
  SkipAfterName(c);
  return std::string(letters, length);
}

void DispatchUnknown(std::string_view name, int mode);

// Converts the command `name`, read in TeX mode `mode`: a user definition,
// a table entry, and then the rest TranslateCommand names. `name` may be a
// view of the source text it was read from: passing over a name that does
// not end the text leaves that text in place, and nothing reads on before
// a handler runs.
void DispatchName(std::string_view name, int mode) {
  if (TraceShown(5)) Trace(5, "TranslateCommand() <", TraceText{name.data(), name.size()}, ">");
  // The one lookup of the user's definitions serves the call too, unless
  // each lookup is traced.
  int definition = existsDefinition(name);
  if (definition < 0) {
    if (const std::string* meaning = LetAlias(name)) {
      name = *meaning;
      definition = kLookUp;
    }
  }
  if (TraceShown(6)) definition = kLookUp;

  if (CallCommand(name, definition)) return;
  DispatchUnknown(name, mode);
}

// DispatchName for a name that is no definition and in no table at hand:
// out of line, so that the common case keeps a small frame.
__attribute__((noinline)) void DispatchUnknown(std::string_view name, int mode) {
  const std::string command(name);
  if (TryDirectConvert(command)) return;
  if (TryVariableIgnore(command)) return;
  if (TryConditionalName(command)) return;
  if (TryEnvironmentCommand(command)) return;
  // \thesection, \thetheorem ...: the printed value of a counter
  if (command.size() > 3 && command.compare(0, 3, "the") == 0 && CounterExists(command.substr(3))) {
    ToHorizontal(mode);
    fprintRTF("%s", CounterText(command.substr(3)).c_str());
    return;
  }
  ++S().unknown_commands;
  if (NoteSkipped(Skipped::kUnknownCommand, "\\" + command))
    diagnostics(1, "Command \\%s not found - ignored", command.c_str());
}

}  // namespace

namespace {

// TranslateCommand a character at a time, as the reader reads: a one-
// character command, or a name that does not stand whole in the source.
// Out of line, since its frame is larger than the common case needs.
__attribute__((noinline)) void TranslateCommandSlowly() {
  char c = getTexChar();
  const int mode = GetTexMode();
  Trace(5, "Beginning TranslateCommand() \\", c);

  if (TranslateOneCharacter(c, mode)) return;

  if (!IsNameLetter(c) && c != '*') {
    // \1 reads as 1: the character stays for the loop.
    SkipAfterName(c);
    return;
  }
  // where the name's first letter stands (nothing was read since)
  const int line = CurrentLineNumber();
  const unsigned long source = SourceSerial();
  std::string name = ReadCommandName(c);
  // the line end after the name is skipped, but the command stands before it
  PinLineNumber(line, source);
  DispatchName(name, mode);
}

}  // namespace

void TranslateCommand() {
  // A name of letters that stands whole in the source, with what ends it,
  // is taken at once; the traces of each step want the reader's path.
  if (!TraceShown(5)) {
    const std::string_view ahead = PeekSourceText();
    NameAhead in_place;
    if (!ahead.empty() && IsAsciiLetter(ahead[0]) && NameInPlace(ahead, 1, in_place)) {
      const std::string_view name = ahead.substr(0, std::min(in_place.end, kMaxNameLength));
      SkipCountedSourceText(in_place.end + in_place.blanks, in_place.line_end ? 1 : 0);
      // the command stands on the line of its name, before the line end
      // among the blanks after it
      PinLineNumber(CurrentLineNumber() - (in_place.line_end ? 1 : 0), SourceSerial());
      DispatchName(name, GetTexMode());
      return;
    }
  }
  TranslateCommandSlowly();
}

void CountSkippedEnvironment() { ++S().skipped_environments; }
int UnknownCommandCount() { return S().unknown_commands; }
int SkippedEnvironmentCount() { return S().skipped_environments; }

bool IsKnownEnvironment(const std::string& name) {
  return existsEnvironment(name) >= 0 || FindCommand(params, name.c_str()) != nullptr;
}

bool IsKnownCommand(const std::string& name) {
  if (existsDefinition(name) >= 0) return true;
  for (const CommandArray* table : {commands, PreambleCommands})
    if (FindCommand(table, name)) return true;
  return SearchRtfCmd("\\" + name, CFG_DIRECT) != nullptr;
}

namespace {

// Inline: it is the last step of every command dispatched.
inline __attribute__((always_inline)) int CallCommand(std::string_view name, int definition) {
  if (TraceShown(5))
    Trace(5, "CallCommandFunc <", TraceText{name.data(), name.size()}, ">, iEnvCount = ",
          S().iEnvCount);
  const int index = definition == kLookUp ? existsDefinition(name) : definition;
  if (index >= 0) {
    expandDefinition(index);
    return 1;
  }
  const CommandRow* row = S().iEnvCount > 0 ? FindCommandRow(name) : nullptr;
  if (!row) return 0;
  for (int i = S().iEnvCount - 1; i >= 0; --i) {
    if (const CommandArray* entry = row->in[S().environment_ids[i]]) {
      if (entry->func == CmdIgnoreParameter || TraceShown(5)) {
        const std::string command(name);
        if (entry->func == CmdIgnoreParameter &&
            NoteSkipped(Skipped::kIgnoredCommand, "\\" + command))
          diagnostics(1, "Command \\%s ignored", command.c_str());
        diagnostics(5, "CallCommandFunc Found %s iEnvCount=%d number=%d", command.c_str(),
                    S().iEnvCount, entry->param);
      }
      entry->func(entry->param);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int CallCommandFunc(const char* name) { return CallCommand(name, kLookUp); }

namespace {


// An environment no table knows: one that ignore.cfg lists as ENVIRONMENT
// holds no text (pictures, comments) and is skipped; any other is taken for
// text, since dropping a theorem or a package's box loses the document.
void BeginUnknownEnvironment(const std::string& name) {
  const char* type = SearchRtfCmd("\\" + name, CFG_IGNORE);
  if (type && strcmp(type, "ENVIRONMENT") == 0) {
    CountSkippedEnvironment();
    diagnostics(1, "Environment <%s> holds no text: skipped", name.c_str());
    getEnvironmentText(name);
    return;
  }
  if (NoteSkipped(Skipped::kUnknownEnvironment, name))
    diagnostics(1, "Environment <%s> unknown: its text is converted", name.c_str());
}

}  // namespace

int CallParamFunc(const std::string& name, int code) {
  const CommandRow* row = FindCommandRow(name);
  if (const CommandArray* entry = row ? row->in[kParamsTable] : nullptr) {
    entry->func(code | entry->param);
    return 1;
  }
  if (code == ON) BeginUnknownEnvironment(name);
  return 0;
}

void PushEnvironment(int code) {
  EnvironmentKind kind = KindOf(code);
  if (!kind.table) diagnostics(0, "assertion failed at function PushEnvironment");
  // A runaway of environments is a document fault, not ours to crash on.
  if (S().iEnvCount >= kMaxEnvironments) diagnostics(0, "Too many nested environments");
  S().environment_ids[S().iEnvCount] = TableId(kind.table);
  S().Environments[S().iEnvCount++] = kind.table;
  diagnostics(3, "Entered %s environment, iEnvCount now = %d", kind.name, S().iEnvCount);
}

void PopEnvironment() {
  if (S().iEnvCount <= 0) {
    diagnostics(1, "Environment stack is already empty");
    return;
  }
  S().Environments[--S().iEnvCount] = nullptr;
  diagnostics(3, "Exited environment, iEnvCount now = %d", S().iEnvCount);
}

int CurrentEnvironmentCount() { return S().iEnvCount; }
