// The configuration files: finding, reading and looking up entries.
#pragma once
#include <optional>
#include <string>

enum WhichCfg { CFG_DIRECT = 0, CFG_FONTS = 1, CFG_IGNORE = 2, CFG_LANGUAGE = 3 };

struct ConfigEntryT {
  std::string TexCommand;
  std::string RtfCommand;
};

void ReadCfg();
const ConfigEntryT* search_rtf(const std::string& key, int which);
const char* SearchRtfCmd(const std::string& key, int which);  // null when absent
int SearchRtfIndex(const std::string& key, int which);
// Iteration in key order: start at -1, CfgNext returns the next position or -1.
int CfgStartIterate(int which);
int CfgNext(int which, int position);
const ConfigEntryT* CfgEntry(int which, int position);
void ReadLanguage(const std::string& language);
void ConvertBabelName(const std::string& name);

void ResetCfg();
