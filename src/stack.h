// Brace and recursion levels: which Convert call owns which group.
#pragma once

extern int RecursionLevel;
extern int BraceLevel;
extern int ret;

void InitializeStack();
void PushLevels();
void PushBrace();
int PopBrace();
void CleanStack();
// Drops the pairs of Convert calls deeper than `recursion`, which have ended.
void DropFinishedLevels(int recursion);

void ResetStack();
