// Verbatim text and boxes: the verbatim, Verbatim, alltt and lstlisting
// environments, \verb and short verbatim, \mbox and the boxes with
// arguments.
#pragma once

// verbatim (1), Verbatim (2), alltt (3), lstlisting (4), with the on flag
// at \begin: the text up to the environment's end, in typewriter.
void CmdVerbatim(int code);
// \verb (1), \verb* (2), \lstinline (4): the text up to the delimiter.
void CmdVerb(int code);
// \MakeShortVerb{\c} (code 1) makes c...c verbatim text; \DeleteShortVerb
// (0) ends that.
void CmdShortVerb(int code);
// Makes `c` delimit short verbatim text (`on`), or a character again.
void SetShortVerb(char c, bool on);
// Whether `c` delimits short verbatim text now.
bool IsShortVerb(char c);
// Whether any character delimits short verbatim text now.
bool AnyShortVerb();
// The characters that delimit short verbatim text now, by byte, and how
// many there are.
struct ShortVerbChars {
  bool is[256] = {};
  int count = 0;
};
// What IsShortVerb and AnyShortVerb read, for a loop that asks of every
// character: it follows \MakeShortVerb, and is valid while the conversion
// lasts.
const ShortVerbChars& ShortVerbs();
// The verbatim text after a short verbatim character, up to the next one.
void ConvertShortVerb(char delimiter);
// \mbox, \hbox, \text ...: the braced text, in restricted horizontal mode
// and upright inside a formula.
void CmdBox(int code);
// The boxes with arguments before their text: \fbox (1), \makebox and
// \framebox (2), \parbox (3), \raisebox (4). The arguments are read, the text
// converted.
void CmdBoxArguments(int code);
