#include "fonts.h"


// Stand-in: replaced by the real module.

int TexFontNumber(const std::string&) { return 3; }
int RtfFontNumber(const std::string&) { return 0; }
void InitializeDocumentFont(int, int, int, int) {}
void PushFontSettings() {}
void PopFontSettings() {}
void MonitorFontChanges(const char*) {}
int CurrentFontFamily() { return 0; }
int CurrentFontShape() { return 0; }
int CurrentFontSeries() { return 0; }
int CurrentFontSize() { return 20; }
int DefaultFontFamily() { return 0; }
int DefaultFontShape() { return 0; }
int DefaultFontSeries() { return 0; }
int DefaultFontSize() { return 0; }
void CmdFontFamily(int) {}
void CmdFontShape(int) {}
void CmdFontSeries(int) {}
void CmdFontSize(int) {}
void CmdEmphasize(int) {}
void CmdUnderline(int) {}
void CmdTextNormal(int) {}
void ResetFonts() {}
