// Brace and recursion levels: which Convert call owns which group.
#pragma once
#include <string>

// The depth of nested Convert calls, the brace depth of the text being
// converted, and how many Convert calls are still to return because a group
// they belong to has closed. Read and changed by the reader loop and the
// commands that end groups.
int& RecursionLevel();
int& BraceLevel();
int& LevelsToUnwind();

void InitializeStack();
void PushLevels();
void PushBrace();
int PopBrace();
void CleanStack();
// Drops the pairs of Convert calls deeper than `recursion`, which have ended.
void DropFinishedLevels(int recursion);

// The groups the document has open, innermost last: what a '}', a closing
// '$' or an \end{X} may close. A close with no opener of its kind is the
// document's fault, and TeX skips it; the stack of levels must not see it.
enum class GroupKind { kBrace, kMath, kEnvironment };
struct OpenGroupT {
  GroupKind kind;
  std::string environment;  // the X of \begin{X}
  int line;                 // where it was opened, for the messages
  int rtf_depth;            // the RTF group depth with its own '{' written
};
// PushBrace, and the group recorded as open; its RTF '{' is written first.
void OpenGroup(GroupKind kind, const std::string& environment = std::string());
// PopBrace for the innermost group, which is forgotten; returns the number of
// Convert calls to unwind (the value for `ret`).
int CloseGroup();
// Writes a '}' for each RTF group opened inside the innermost group and
// still open (a \left with no \right, a field cut short), so that a fault
// inside stays inside; false when the group's own RTF group is closed
// already.
bool CloseRtfInsideInnermost();
// The innermost open group, or null when none is open.
const OpenGroupT* InnermostGroup();
// How many groups are open, and the one at `index` (0 is the outermost).
int OpenGroupCount();
const OpenGroupT& OpenGroupAt(int index);

void ResetStack();
