#include "funct1.h"

#include "commands.h"
#include "convert.h"
#include "parser.h"
#include "util.h"


// Stand-in: replaced by the real module.
char alignment = 'j';
std::string roman_item(int) { return std::string(); }

void CmdStartParagraph(int) { fprintRTF("\\pard\\plain "); }
void CmdEndParagraph(int) {
  if (GetTexMode() != MODE_VERTICAL) {
    fprintRTF("\\par\n");
    SetTexMode(MODE_VERTICAL);
  }
}
void CmdIndent(int) {}
void CmdVspace(int) {}
void CmdSlashSlash(int) {}
void CmdAlign(int) {}
void CmdNewPage(int) {}
void CmdColumn(int) {}
void CmdQuad(int) {}
void CmdSpace(float) {}
void Cmd_OptParam_Without_braces(int) {}
void CmdBottom(int) {}
void CmdBeginEnd(int code) {
  std::string name = getBraceParam();
  CallParamFunc(name.c_str(), code == 1 ? ON : 0);
}
void Environment(int code) {
  if (code & ON) {
    PushEnvironment(DOCUMENT);
  } else {
    CmdEndParagraph(0);
    PopEnvironment();
  }
}
void CmdSection(int) {}
void CmdCaption(int) {}
void CmdFigure(int) {}
void CmdTable(int) {}
void CmdAbstract(int) {}
void CmdTitlepage(int) {}
void CmdMinipage(int) {}
void CmdList(int) {}
void CmdItem(int) {}
void CmdQuote(int) {}
void CmdVerse(int) {}
void CmdVerbatim(int) {}
void CmdVerb(int) {}
void CmdBox(int) {}
void CmdToday(int) {}
void CmdLdots(int) {}
void CmdIgnore(int) {}
// ---- other body commands: German mode, links, graphics, verbosity ----

void TranslateGerman() {}
void GermanPrint(int) {}
void CmdLink(int) {}
void CmdGraphics(int) {}
void CmdVerbosityLevel(int) {}
void CmdIgnoreEnviron(int) {}
// ---- end of other body commands ----

void ResetFunct1() {}
