// The font state: font numbers, the font stack and the font commands.
#pragma once
#include <string>

int TexFontNumber(const std::string& name);
int RtfFontNumber(const std::string& name);

void InitializeDocumentFont(int family, int size, int shape, int series);
void PushFontSettings();
void PopFontSettings();
// `text` starts at a backslash of RTF just written.
void MonitorFontChanges(const char* text);

int CurrentFontFamily();
int CurrentFontShape();
int CurrentFontSeries();
int CurrentFontSize();
int DefaultFontFamily();
int DefaultFontShape();
int DefaultFontSeries();
int DefaultFontSize();

void CmdFontFamily(int code);
void CmdFontShape(int code);
void CmdFontSeries(int code);
void CmdFontSize(int code);
void CmdEmphasize(int code);
void CmdUnderline(int code);
void CmdTextNormal(int code);

void ResetFonts();
