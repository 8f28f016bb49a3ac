#include "ignore.h"


// Stand-in: replaced by the real module.

bool TryVariableIgnore(const std::string&) { return false; }
void Ignore_Environment(const std::string&) {}
void ResetIgnore() {}
