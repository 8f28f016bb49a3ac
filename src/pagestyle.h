// Page styles: the running heads and feet of \pagestyle and \thispagestyle,
// \markboth and \markright, the AMS classes' running heads and fancyhdr's
// fields, written as the header and footer groups of the RTF header.
#pragma once
#include <string>

// \pagestyle (0) and \thispagestyle (1): the style's name is kept; in the
// body they take no effect, since the heads are written once ahead of it.
void CmdPageStyle(int code);
// \markboth (2) and \markright (1): myheadings' head texts.
void CmdMark(int code);
// \cfoot (1), \lfoot (2), \rfoot (3), \lhead (4), \chead (5), \rhead (6):
// the field on even and odd pages alike; in the body the groups are
// written again there.
void CmdHeadFoot(int code);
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
