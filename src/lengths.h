// The length store and the length commands. Lengths are kept in twips under
// their names without the backslash.
#pragma once
#include <string>

// Updates the length called `name`, or creates it with `value`.
void setLength(const std::string& name, int value);
// The value of `name`; 0 with a warning when there is no such length.
int getLength(const std::string& name);

// \newlength (1), \setlength (2), \addtolength (3); \moveleft and
// \moveright (0) read and drop their dimension.
void CmdLength(int code);
// The TeX-style assignments \hoffset=... to \evensidemargin=... (1 to 12).
void CmdSetTexLength(int code);
