// Headings, captions and floats: numbered sectioning commands with their
// bookmarks, figure and table floats with their captions, the abstract,
// the title page and minipages.
#pragma once

// \part (1) to \subparagraph (7), starred 10 more: the heading, numbered
// as LaTeX numbers it, with the bookmark of its label.
void CmdSection(int code);
// \@startsection{name}{level}{indent}{before}{after}{style}, with the star,
// the short title and the title that follow it: the heading of LaTeX's
// command `name` (a section for a name of its own).
void CmdStartSection(int code);
// \frontmatter (1), \mainmatter (2), \backmatter (3): chapters unnumbered
// or numbered, a page break, and the front matter's roman page numbers.
void CmdMatter(int code);
// \caption{text}: the float's number, with its label's bookmark, and text.
void CmdCaption(int code);
// The figure float (the on flag at \begin): its text converted apart.
void CmdFigure(int code);
// \centering: the rest of a figure or table float is centred.
void CmdCentering(int code);
// The table float (the on flag at \begin): its text converted apart.
void CmdTable(int code);
// The abstract environment: its heading, then indented text.
void CmdAbstract(int code);
// The titlepage environment: a page of its own, after which one-sided pages
// are numbered from 1 again.
void CmdTitlepage(int code);
// The minipage environment: its position and width are read and dropped.
void CmdMinipage(int code);
// \appendix: chapters (sections in an article) lettered from A, under the
// language's appendix word.
void CmdAppendix(int code);
