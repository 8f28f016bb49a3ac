// User-defined commands and environments (\newcommand, \def, \newenvironment).
#pragma once
#include <string>

int existsDefinition(const std::string& name);
void newDefinition(const std::string& name, const std::string& def, int params);
void renewDefinition(const std::string& name, const std::string& def, int params);
void expandDefinition(int index);
int existsEnvironment(const std::string& name);
void newEnvironment(const std::string& name, const std::string& begdef, const std::string& enddef,
                    int params);
void renewEnvironment(const std::string& name, const std::string& begdef,
                      const std::string& enddef, int params);
// code 1 at \begin, 2 at \end
void expandEnvironment(int index, int code);
void expandmacro(const std::string& text, int params);

void CmdNewDef(int code);
void CmdNewEnvironment(int code);
void CmdIgnoreDef(int code);
void CmdIgnoreLet(int code);

void ResetDefinitions();
