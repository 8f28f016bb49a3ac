// The length store and the length commands.
#pragma once
#include <string>

void setLength(const std::string& name, int value);
int getLength(const std::string& name);

void CmdLength(int code);
void CmdSetTexLength(int code);

void ResetLengths();
