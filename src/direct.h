// Commands translated straight to RTF by direct.cfg.
#pragma once
#include <cstdio>
#include <string>

bool TryDirectConvert(const std::string& name, FILE* out);

void ResetDirect();
