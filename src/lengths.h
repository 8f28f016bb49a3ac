// The length store and the length commands. Lengths are kept in twips under
// their names without the backslash.
#pragma once
#include <string>
#include <string_view>

// Updates the length called `name`, or creates it with `value`.
void setLength(std::string_view name, int value);
// The value of `name`; 0 with a warning when there is no such length.
int getLength(std::string_view name);
// getLength for a caller that reads one length often: `place` is where the
// length was found the last time (-1 at first), looked at before the names
// are searched, and set to where it is found (-1 when nowhere).
int getLengthAt(int& place, std::string_view name);

// \newlength (1), \setlength (2), \addtolength (3); \moveleft and
// \moveright (0) read and drop their dimension.
void CmdLength(int code);
// The TeX-style assignments \hoffset=... to \evensidemargin=... (1 to 12).
void CmdSetTexLength(int code);
