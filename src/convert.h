// The character loop and the TeX mode.
#pragma once
#include <string>

enum TexMode {
  MODE_VERTICAL = 0,
  MODE_INTERNAL_VERTICAL = 1,
  MODE_HORIZONTAL = 2,
  MODE_RESTRICTED_HORIZONTAL = 3,
  MODE_MATH = 4,
  MODE_DISPLAYMATH = 5,
};

void Convert();
// A '}' closes the innermost group when that is a brace group (true, with
// `ret` set to unwind); any other '}' is skipped with a warning (false).
bool CloseBraceGroup();
// The close of a formula: ends its group and the groups still open in it,
// and sets `ret`; nothing when no formula group is open.
void CloseMathGroup();
// Converts `text` as a source of its own whose lines count from
// `first_line` (the current line when 0).
void ConvertString(const std::string& text, int first_line = 0);
void ConvertAllttString(const std::string& text);
void SetTexMode(int mode);
int GetTexMode();

// \DeclareUnicodeCharacter: where character `c` stands in UTF-8 text, `text`
// is converted instead.
void DeclareCharacter(char32_t c, const std::string& text);
