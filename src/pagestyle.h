// Page styles: the running heads and feet of \pagestyle and \thispagestyle,
// \markboth and \markright, the AMS classes' running heads and fancyhdr's
// fields, written as the header and footer groups of the RTF header.
#pragma once
#include <string>

#include <optional>

// \pagestyle (0) and \thispagestyle (1): the style's name is kept; in the
// body \pagestyle holds from the next section break, and \thispagestyle
// counts where a break reads it ahead.
void CmdPageStyle(int code);
// \pagenumbering{style}: the page numbers restart at 1 in that style from
// the next section break (in the first section where the body begins).
void CmdPageNumbering(int code);
// The same for a style given by name (\frontmatter's roman, ...).
void SetPageNumbering(const std::string& style);
// A page break (\clearpage, \newpage, the title's page): none on a page
// still blank or before a chapter, which breaks it; a new section where the
// heads or the numbering change, else \page.
void WritePageBreak();
// A chapter or part of a class with chapters: ends the paragraph and starts
// a new section on a new page, its first page plain (or as a
// \thispagestyle right after the heading says), whose heads hold `title`
// and the chapter's first section title for word processors that keep
// fields' stored results; nothing where the body opens with it.
void StartChapterSection(const std::optional<std::string>& title);
// The end of \maketitle's text, or of the titlepage environment when
// `own_page`: where the title has a page of its own (titlepage, report,
// book, the environment), a page break, after which one-sided pages are
// numbered from 1 again.
void EndTitlePage(bool own_page);
// Marks the body's start: what comes before anything is written there
// belongs to the first section.
void NoteBodyStart();
// The last section's properties ("" when there are none to repeat), to be
// written where the document's groups have closed.
std::string LastSectionProperties();
// \markboth (2) and \markright (1): myheadings' head texts.
void CmdMark(int code);
// \cfoot (1), \lfoot (2), \rfoot (3), \lhead (4), \chead (5), \rhead (6):
// the field on even and odd pages alike; in the body the groups are
// written again there.
void CmdHeadFoot(int code);
// The codes of KOMA-Script's head and foot commands (scrlayer-scrpage): the
// inner, centre and outer field of both pages (\ihead, \chead, \ohead), or
// of the even or odd pages alone (\lehead ... \rohead); kFoot added for the
// feet (\ifoot ...).
namespace scrlayer {
enum Code : int {
  kInner = 1, kCentre, kOuter, kLeftEven, kCentreEven, kRightEven, kLeftOdd, kCentreOdd, kRightOdd,
  kClearAll,  // \clearpairofpagestyles, \clearscrheadfoot
};
inline constexpr int kFoot = 0x10;
}  // namespace scrlayer
// KOMA-Script's fields by scrlayer::Code, the text of its scrheadings style
// (the bracketed text of the plain style is read and dropped).
void CmdScrlayerHeadFoot(int code);
// Records scrlayer-scrpage's (or scrpage2's) loading: its default fields,
// the mark in the outer head and the page number in the outer foot.
void NoteScrlayer();
// \fancyhead (1), \fancyfoot (2), \fancyhf (3): the fields named by the
// bracketed letters (L, C, R, E, O, H, F), all of them when none is given.
void CmdFancyHeadFoot(int code);
// \thepage: the RTF page-number symbol.
void CmdThePage(int code);
// \leftmark (1), \rightmark (2): the current chapter or section title, a
// STYLEREF field to its heading style, or the \markboth text.
void CmdMarkText(int code);
// Records the document class's name, which picks the AMS running heads.
void NotePageStyleClass(const std::string& name);
// Records fancyhdr's loading: its default fields are in force from here.
void NoteFancyhdr();
// Records the short title (1) or short author list (2) of \title[..], \author[..].
void NoteShortTitle(int code, const std::string& text);
// Writes the header and footer groups of the page style in force (nothing
// for the empty style), with \titlepg and first-page groups when the title
// page has its own style.
void WriteHeadFoot();
