#include "direct.h"


// Stand-in: replaced by the real module.

bool TryDirectConvert(const std::string&, FILE*) { return false; }
void ResetDirect() {}
