#include "definitions.h"


// Stand-in: replaced by the real module.

int existsDefinition(const std::string&) { return -1; }
void newDefinition(const std::string&, const std::string&, int) {}
void renewDefinition(const std::string&, const std::string&, int) {}
void expandDefinition(int) {}
int existsEnvironment(const std::string&) { return -1; }
void expandEnvironment(int, int) {}
void expandmacro(const std::string&, int) {}
void CmdNewDef(int) {}
void CmdNewEnvironment(int) {}
void CmdIgnoreDef(int) {}
void CmdIgnoreLet(int) {}
void ResetDefinitions() {}
