#include "preamble.h"

#include "commands.h"
#include "funct1.h"
#include "parser.h"
#include "util.h"


// Stand-in: replaced by the real module.
int g_document_type = 1;

void CmdDocumentStyle(int) {}
void CmdUsepackage(int) {}
void CmdPreambleBeginEnd(int) {
  std::string name = getBraceParam();
  if (name == "document") Environment(2 | ON);
}
void CmdTitle(int) {}
void CmdHyphenation(int) {}
void CmdMakeTitle(int) {}
void CmdHeadFoot(int) {}
void CmdThePage(int) {}
void setPackageBabel(const std::string&) {}
void setPackageInputenc(const std::string&) {}
void WriteRtfHeader() { fprintRTF("{\\rtf1\\ansi\\deff0\n"); }
void WriteHeadFoot() {}
void ResetPreamble() {}
