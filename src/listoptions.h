// The options of a list: enumitem's keys (label=, start=, resume, the
// spacing keys, \setlist defaults) and the enumerate package's short labels
// such as [(a)], read after \begin{enumerate} and never printed; inline
// lists (enumerate*, itemize*) whose items run on in the paragraph.
#pragma once
#include <string>

// After \begin of a list of `kind` (3 itemize, 4 enumerate, 5 description):
// reads the optional [options]; `number` is the enumerate counter, set to
// the start the options give.
void BeginListOptions(int kind, int& number);
// At the list's \end: `number` is the counter's next value, kept for a later
// list's resume.
void EndListOptions(int number);

// The label the options give the current list's item, with its number;
// false when they give none and the usual label is written.
bool WriteListLabel(int number);

// Whether the current list is an inline one; its items are written by
// WriteInlineItem instead of starting paragraphs.
bool InlineListActive();
void WriteInlineItem(int number);
// \begin{enumerate*} (4) and \begin{itemize*} (3), with ON; without, their end.
void CmdInlineList(int code);

// \setlist[names]{options}: defaults for the lists named (all when none).
void CmdSetList(int code);
