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
void ConvertString(const std::string& text);
void ConvertAllttString(const std::string& text);
void SetTexMode(int mode);
int GetTexMode();

void ResetConvert();
