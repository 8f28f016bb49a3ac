// Commands translated straight to RTF by direct.cfg.
#pragma once
#include <cstdio>
#include <string>

// Writes the direct.cfg value of \`name` (font-name escapes "*Font*" become
// the font's number, "**" one asterisk); false when direct.cfg has no entry.
// `out` is the stream dispatch writes to; the text goes through fprintRTF.
bool TryDirectConvert(const std::string& name);
