// Commands and environments skipped as ignore.cfg says.
#pragma once
#include <string>

// Acts on the ignore.cfg type word of \`name` (dropping what follows the
// command in the input); false when there is no entry or the word is unknown.
bool TryVariableIgnore(const std::string& name);

// Writes the "[Sorry. Ignored ...]" notice in its own paragraph and drops the
// input up to \end{name} (left unread).
void Ignore_Environment(const std::string& name);
