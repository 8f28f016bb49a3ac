// TeX's conditionals: one branch is converted, never both. A test that can
// be decided (\iffalse, a \newif switch, \ifx of two known meanings, a
// comparison of numbers, the mode) chooses its branch; any other takes the
// first, with one warning in the document.
#pragma once
#include <string>

// The codes of the primitive conditionals' table entries; the tests of
// boxes and files (\ifvoid, \ifhbox, \ifvbox, \ifeof) take one token and
// are not decided.
namespace condition {
enum Code : int {
  kTrue = 1, kFalse, kSameMeaning, kSameCharacter, kNumber, kDimension, kOdd,
  kMathMode, kVerticalMode, kHorizontalMode, kInnerMode, kDefined, kDefinedName, kCase,
  kBoxOrFile,
};
}  // namespace condition
// \iftrue, \iffalse, \ifx, \if and \ifcat, \ifnum, \ifdim, \ifodd, the
// mode tests, \ifdefined, \ifcsname, \ifcase and the box and file tests,
// by condition::Code.
void CmdIf(int code);
// \else (1), \fi (2), \or (3) met in a branch being converted.
void CmdElseFi(int code);
// \newif\iffoo: the switch, false, with \footrue and \foofalse.
void CmdNewIf(int code);
// ifthen: \ifthenelse{test}{then}{else}, \newboolean (1), \setboolean (2).
void CmdIfThenElse(int code);
void CmdBoolean(int code);
// \@ifundefined{name}{then}{else} (1), \@ifnextchar c{then}{else} (2),
// \@ifstar{then}{else} (3).
void CmdAtIf(int code);

// A command name no table knows: a \newif switch (\iffoo, \footrue,
// \foofalse) or another \if name, which takes its first branch. False when
// the name is none of these.
bool TryConditionalName(const std::string& name);

// A false branch may run past the end of the text it began in (a macro
// expansion, a section of the document): its skipping goes on in the text
// read next.
bool ConditionalSkipPending();
// Where ConditionalSkipPending() reads its answer, for a loop that asks at
// every character: valid while the conversion lasts.
const bool& ConditionalSkipPendingFlag();
void ResumeConditionalSkip();
