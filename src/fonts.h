// The font state: font numbers, the font stack and the font commands.
//
// The stack follows the RTF as it is written: fprintRTF pushes a level at
// every "{", pops one at every "}" and shows every control word to
// MonitorFontChanges, so the current level always describes the text being
// written, whichever module wrote it.
#pragma once
#include <string>

// Shapes and series as the font state holds them.
inline constexpr int kShapeUpright = 13;
inline constexpr int kShapeItalic = 5;
inline constexpr int kShapeSmallCaps = 9;
inline constexpr int kSeriesMedium = 1;
inline constexpr int kSeriesBold = 5;

// The RTF font number of the fonts.cfg entry whose key is `name` (3 for the
// first entry, and for a name that is no key).
int TexFontNumber(const std::string& name);
// The RTF font number of the first fonts.cfg entry whose value is `name`;
// the number of "Roman" when none is.
int RtfFontNumber(const std::string& name);

// Sets the document defaults (level 0); a negative value keeps the field.
void InitializeDocumentFont(int family, int size, int shape, int series);
// Called by fprintRTF only: "{" pushes, "}" pops; fatal at the limits.
void PushFontSettings();
void PopFontSettings();
// `text` starts at a backslash of RTF just written and runs to the end of
// what that one fprintRTF call wrote.
void MonitorFontChanges(const char* text);

int CurrentFontFamily();
int CurrentFontShape();
int CurrentFontSeries();
int CurrentFontSize();  // half-points
int DefaultFontFamily();
int DefaultFontShape();
int DefaultFontSeries();
int DefaultFontSize();  // half-points

// Font commands; the code is the table parameter, with the on flag at the
// \begin of an environment form.
void CmdFontFamily(int code);
void CmdFontShape(int code);
void CmdFontSeries(int code);
void CmdFontSize(int code);
void CmdEmphasize(int code);
void CmdUnderline(int code);
void CmdTextNormal(int code);
