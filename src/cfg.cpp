#include "cfg.h"


// Stand-in: replaced by the real module.

void ReadCfg() {}
const ConfigEntryT* search_rtf(const std::string&, int) { return nullptr; }
const char* SearchRtfCmd(const std::string&, int) { return nullptr; }
int SearchRtfIndex(const std::string&, int) { return 0; }
int CfgStartIterate(int) { return 0; }
int CfgNext(int, int) { return 0; }
const ConfigEntryT* CfgEntry(int, int) { return nullptr; }
void ReadLanguage(const std::string&) {}
void ConvertBabelName(const std::string&) {}
void ResetCfg() {}
