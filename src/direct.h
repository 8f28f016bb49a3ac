// Commands translated straight to RTF by direct.cfg.
#pragma once
#include <cstdio>
#include <string>

// Writes the direct.cfg value of \`name` (font-name escapes "*Font*" become
// the font's number, "**" one asterisk); false when direct.cfg has no entry.
// An entry whose braces do not pair, or with a font escape left open, is a
// fatal error.
bool TryDirectConvert(const std::string& name);
