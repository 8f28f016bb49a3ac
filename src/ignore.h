// Commands and environments skipped as ignore.cfg says.
#pragma once
#include <string>

bool TryVariableIgnore(const std::string& name);
void Ignore_Environment(const std::string& name);

void ResetIgnore();
