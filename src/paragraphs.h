// Paragraphs: their start and end with the alignment and the indents of
// the moment, vertical and horizontal space, breaks and columns.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "styles.h"

// The letter after "\q" at each paragraph start: j, c, l or r.
char Alignment();
// Makes `letter` the alignment of the paragraphs started from now on.
void SetAlignment(char letter);
// The left indent of every paragraph started, in twips.
int LeftIndent();
// Makes `twips` the left indent of the paragraphs started from now on.
void SetLeftIndent(int twips);
// Moves the left indent of the paragraphs started from now on by `twips`.
void MoveLeftIndent(int twips);
// Moves the right indent of the paragraphs started from now on by `twips`.
void MoveRightIndent(int twips);

// Puts the paragraphs started from now on into `style` (quotations,
// footnotes, the bibliography ...) until the matching PopParagraphStyle;
// kNormal: they write no style of their own, the one around them holds.
void PushParagraphStyle(ParagraphStyle style);
// Returns the paragraphs started from now on to the style before the last
// PushParagraphStyle; nothing when there is none.
void PopParagraphStyle();

// Starts (true) or ends (false) a place whose paragraphs get no \parskip:
// a footnote, a box, the index. Places nest.
void SuspendParagraphSkip(bool suspend);

// Starts a paragraph, which enters horizontal mode: its style, alignment,
// indents, the first-line indent (none after \noindent or a heading) and the
// \parskip before it.
void CmdStartParagraph(int code);
// Ends the paragraph open, if any, which leaves vertical mode.
void CmdEndParagraph(int code);
// The first-line indent of the next paragraph: none for \noindent (1),
// none after a heading or an environment (2), the usual one for \indent (3).
void CmdIndent(int code);
// \vspace (0), \vskip (-1), \smallskip (1), \medskip (2), \bigskip (3):
// space after the paragraph, which ends.
void CmdVspace(int code);
// \\ and \\*: a row end in tables and eqnarray, a separator in arrays,
// elsewhere the paragraph ends and the next starts without indent.
void CmdSlashSlash(int code);
// center (1), flushright (2), flushleft (3) with the on flag at \begin;
// \centerline{text} (4); \vcenter{text} (5), whose text is dropped.
void CmdAlign(int code);
// \clearpage and \pagebreak (1): a page break; \newpage (2): a column
// break in two columns, else a page break.
void CmdNewPage(int code);
// \onecolumn (1) and \twocolumn (2): a new section of one or two columns.
void CmdColumn(int code);
// \quad (1) and \qquad (2): that many em spaces.
void CmdQuad(int code);
// \hspace{..} and \hspace*{..}: a blank in text, nothing elsewhere.
void CmdHspace(int code);
// A blank `kk` times the current font size wide.
void CmdSpace(float kk);
// A TeX parameter set without braces (\baselineskip 12pt): its value is
// read and dropped.
void Cmd_OptParam_Without_braces(int code);
// \flushbottom and \raggedbottom: nothing to write.
void CmdBottom(int code);

// Plain text: letters, digits, blanks, colons and periods, which the
// character loop writes as they stand or nearly. Writes `open`, then what
// converting the text of `text` up to the first `end` writes, then that
// `end` (for '\0': all of `text`, and nothing after it), in one piece, when
// the text is plain and the loop would convert it here only by writing it,
// tracing nothing: in a paragraph or a box, or where text starts one (then
// after `open`, and not with a blank), with no short verbatim character, no
// false branch pending, and the loops and sources far from their limits.
// Returns the length of the text converted; nothing, with nothing written,
// otherwise (also when no `end` comes).
std::optional<size_t> WritePlainText(std::string_view open, std::string_view text, char end);
