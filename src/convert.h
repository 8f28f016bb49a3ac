// The character loop and the TeX mode.
#pragma once
#include <cstddef>
#include <string>

enum TexMode {
  MODE_VERTICAL = 0,
  MODE_INTERNAL_VERTICAL = 1,
  MODE_HORIZONTAL = 2,
  MODE_RESTRICTED_HORIZONTAL = 3,
  MODE_MATH = 4,
  MODE_DISPLAYMATH = 5,
};

// The character loop: converts the innermost source until it ends, or
// until the loop's own group closes. A loop that a command's handler runs
// owns the first group opened at the depth where the command stood (the
// argument's braces, the environment \begin opened): the close of that
// group, or of one around it, ends the loop. The document's loop ends only
// with its source.
void Convert();
// Whether the innermost running loop has had its group closed and returns
// at its next step (false when no loop runs).
bool LoopEnded();
// How many character loops are running, one inside another.
int LoopDepth();
// What the prefix of every trace shows of the loops and groups.
struct TraceNesting {
  size_t loops;   // LoopDepth()
  size_t groups;  // OpenGroupCount()
};
// Both at once: every trace asks.
TraceNesting CurrentTraceNesting();

// The groups the document has open, innermost last: what a '}', a closing
// '$' or an \end{X} may close. A close with no opener of its kind is the
// document's fault, and TeX skips it.
enum class GroupKind { kBrace, kMath, kEnvironment };
struct OpenGroupT {
  GroupKind kind;
  std::string environment;  // the X of \begin{X}
  int line;                 // where it was opened, for the messages
  int rtf_depth;            // the RTF group depth with its own '{' written
};
// Records a group as open; its RTF '{' is written first.
void OpenGroup(GroupKind kind, const std::string& environment = std::string());
// Forgets the innermost group, and ends the loops that owned it or a group
// inside it.
void CloseGroup();
// Writes a '}' for each RTF group opened inside the innermost group and
// still open (a \left with no \right, a field cut short), so that a fault
// inside stays inside; false when the group's own RTF group is closed
// already.
bool CloseRtfInsideInnermost();
// Closes the innermost group: the RTF groups still open inside it, then
// its own '}' when that is still to be written.
void CloseInnermostGroup();
// The innermost open group, or null when none is open.
const OpenGroupT* InnermostGroup();
// How many groups are open, and the one at `index` (0 is the outermost).
int OpenGroupCount();
const OpenGroupT& OpenGroupAt(int index);
// Forgets every open group: those the preamble left open are not the body's.
void ForgetOpenGroups();
// A '}' closes the innermost group when that is a brace group (true); any
// other '}' is skipped with a warning (false).
bool CloseBraceGroup();
// The close of a formula: ends its group and the groups still open in it;
// nothing when no formula group is open.
void CloseMathGroup();
// Converts `text` as a source of its own whose lines count from
// `first_line` (the current line when 0).
void ConvertString(const std::string& text, int first_line = 0);
void ConvertAllttString(const std::string& text);
void SetTexMode(int mode);
int GetTexMode();

// \DeclareUnicodeCharacter: where character `c` stands in UTF-8 text, `text`
// is converted instead.
void DeclareCharacter(char32_t c, const std::string& text);
