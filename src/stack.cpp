#include "stack.h"

#include <vector>

#include "parser.h"
#include "util.h"

int RecursionLevel = 0;
int BraceLevel = 0;
int ret = 0;

namespace {

constexpr int kStackSize = 300;
int stack[kStackSize];
int top = 0;
std::vector<OpenGroupT> open_groups;

void Push(int recursion, int brace) {
  if (top + 2 >= kStackSize) diagnostics(0, "Nesting too deep.  lorvane bug, if file TeXs properly");
  stack[++top] = recursion;
  stack[++top] = brace;
}

void Pop(int& recursion, int& brace) {
  if (top < 2) diagnostics(0, "Nesting problem.  lorvane bug, if file TeXs properly");
  brace = stack[top--];
  recursion = stack[top--];
}

}  // namespace

void InitializeStack() {
  BraceLevel = 0;
  RecursionLevel = 1;
  PushLevels();
  BraceLevel = 1;
}

void CleanStack() {
  diagnostics(5, "Cleaning Stack");
  if (top < 4) return;
  int tr, tb;
  Pop(tr, tb);
  int lr = tr, lb = tb;
  while (top >= 2) {
    Pop(lr, lb);
    if (lr != tr || lb != tb) break;
  }
  Push(lr, lb);
  if (lr != tr || lb != tb) Push(tr, tb);
}

void PushLevels() {
  diagnostics(5, "PushLevels");
  CleanStack();
  Push(RecursionLevel, BraceLevel);
}

void PushBrace() {
  Push(RecursionLevel, BraceLevel);
  ++BraceLevel;
}

int PopBrace() {
  diagnostics(6, "Popping Brace Level");
  --BraceLevel;
  int result = RecursionLevel;
  int r, b;
  Pop(r, b);
  while (b >= BraceLevel) {
    if (r < result) result = r;
    if (top < 2) diagnostics(0, "Nesting problem.  lorvane bug, if file TeXs properly");
    Pop(r, b);
  }
  Push(r, b);
  Push(result, BraceLevel);
  return result;
}

void DropFinishedLevels(int recursion) {
  // Pairs of ended calls sit on top; left there, a run of commands that each
  // convert an argument would alternate two pairs that never merge, and fill
  // the stack in an ordinary paragraph.
  while (top >= 4 && stack[top - 1] > recursion) top -= 2;
}

void OpenGroup(GroupKind kind, const std::string& environment) {
  PushBrace();
  open_groups.push_back({kind, environment, CurrentLineNumber()});
}

int CloseGroup() {
  if (!open_groups.empty()) open_groups.pop_back();
  return RecursionLevel - PopBrace();
}

const OpenGroupT* InnermostGroup() { return open_groups.empty() ? nullptr : &open_groups.back(); }

int OpenGroupCount() { return static_cast<int>(open_groups.size()); }

const OpenGroupT& OpenGroupAt(int index) { return open_groups[static_cast<size_t>(index)]; }

void ResetStack() {
  open_groups.clear();
  RecursionLevel = 0;
  BraceLevel = 0;
  ret = 0;
  top = 0;
}
