/*
 * Keeps pairs of recursion and brace level on a stack, from which the closing of a group works out
 * how many nested Convert calls must return. InitializeStack lays the bottom pair; opening a group
 * pushes the current pair and raises the brace level, and closing one pops back to the lowest
 * recursion level found at that depth or deeper. A separate list holds the open groups themselves,
 * and both belong to the conversion active on this thread.
 */
#include "stack.h"

#include <vector>

#include "converter.h"
#include "parser.h"
#include "util.h"

namespace {

constexpr int kStackSize = 300;
}  // namespace

// This module's part of a converter: what one conversion changes here.
struct StackState {
  int RecursionLevel = 0;
  int BraceLevel = 0;
  int ret = 0;
  int stack[kStackSize];
  // Index of the last slot in use; Push increments first, so slot 0 stays empty.
  int top = 0;
  std::vector<OpenGroupT> open_groups;
};

StackState* NewState(StackState*) { return new StackState(); }
void DeleteState(StackState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
StackState& S() { return *ActiveConverter().stack; }

}  // namespace

int& RecursionLevel() { return S().RecursionLevel; }
int& BraceLevel() { return S().BraceLevel; }
int& LevelsToUnwind() { return S().ret; }

namespace {

void Push(int recursion, int brace) {
  if (S().top + 2 >= kStackSize)
    diagnostics(0, "Nesting too deep.  lorvane bug, if file TeXs properly");
  S().stack[++S().top] = recursion;
  S().stack[++S().top] = brace;
}

void Pop(int& recursion, int& brace) {
  if (S().top < 2) diagnostics(0, "Nesting problem.  lorvane bug, if file TeXs properly");
  brace = S().stack[S().top--];
  recursion = S().stack[S().top--];
}

}  // namespace

void InitializeStack() {
  S().BraceLevel = 0;
  S().RecursionLevel = 1;
  // This pair (1, 0) ends PopBrace's search while the brace level is at least 1.
  PushLevels();
  S().BraceLevel = 1;
}

// Folds a run of equal pairs on top into one: (1,0) (2,1) (2,1) becomes (1,0) (2,1).
void CleanStack() {
  diagnostics(5, "Cleaning Stack");
  if (S().top < 4) return;
  int tr, tb;
  Pop(tr, tb);
  int lr = tr, lb = tb;
  while (S().top >= 2) {
    Pop(lr, lb);
    if (lr != tr || lb != tb) break;
  }
  Push(lr, lb);
  if (lr != tr || lb != tb) Push(tr, tb);
}

void PushLevels() {
  diagnostics(5, "PushLevels");
  CleanStack();
  Push(S().RecursionLevel, S().BraceLevel);
}

void PushBrace() {
  Push(S().RecursionLevel, S().BraceLevel);
  ++S().BraceLevel;
}

int PopBrace() {
  diagnostics(6, "Popping Brace Level");
  --S().BraceLevel;
  int result = S().RecursionLevel;
  int r, b;
  Pop(r, b);
  // With (1,0) (1,1) (2,2) stacked and the level falling from 2 to 1, the upper two go, the result
  // is 1, and (1,0) (1,1) remain.
  while (b >= S().BraceLevel) {
    if (r < result) result = r;
    if (S().top < 2) diagnostics(0, "Nesting problem.  lorvane bug, if file TeXs properly");
    Pop(r, b);
  }
  Push(r, b);
  Push(result, S().BraceLevel);
  return result;
}

void DropFinishedLevels(int recursion) {
  // Pairs of ended calls sit on top; left there, a run of commands that each
  // convert an argument would alternate two pairs that never merge, and fill
  // the stack in an ordinary paragraph.
  while (S().top >= 4 && S().stack[S().top - 1] > recursion) S().top -= 2;
}

void OpenGroup(GroupKind kind, const std::string& environment) {
  PushBrace();
  S().open_groups.push_back({kind, environment, CurrentLineNumber(), RtfGroupDepth()});
}

bool CloseRtfInsideInnermost() {
  if (S().open_groups.empty()) return true;
  const int depth = S().open_groups.back().rtf_depth;
  while (RtfGroupDepth() > depth) fprintRTF("}");
  return RtfGroupDepth() == depth;
}

int CloseGroup() {
  if (!S().open_groups.empty()) S().open_groups.pop_back();
  // PopBrace leaves RecursionLevel alone, so the order of evaluation does not matter.
  return S().RecursionLevel - PopBrace();
}

// The pointer holds only until the list of groups next changes.
const OpenGroupT* InnermostGroup() { return S().open_groups.empty() ? nullptr : &S().open_groups.back(); }

int OpenGroupCount() { return static_cast<int>(S().open_groups.size()); }

const OpenGroupT& OpenGroupAt(int index) { return S().open_groups[static_cast<size_t>(index)]; }

void ResetStack() {
  S().open_groups.clear();
  S().RecursionLevel = 0;
  S().BraceLevel = 0;
  S().ret = 0;
  S().top = 0;
}
