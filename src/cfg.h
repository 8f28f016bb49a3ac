// The configuration files: finding, reading and looking up entries.
#pragma once
#include <cstdio>
#include <optional>
#include <string>

#include "files.h"

enum WhichCfg { CFG_DIRECT = 0, CFG_FONTS = 1, CFG_IGNORE = 2, CFG_LANGUAGE = 3 };

struct ConfigEntryT {
  std::string TexCommand;
  std::string RtfCommand;
};

// Reads direct.cfg, fonts.cfg, ignore.cfg and english.cfg, in this order; a
// file that is found nowhere or has a syntax error ends the run.
void ReadCfg();

// Finds `name` in the RTFPATH directories, then in DefaultConfigDir(); the
// open stream, or the fatal "cannot open config file" when none opens.
FileHandle open_cfg(const std::string& name);

// Parses an open configuration file into table `which`, replacing what it held;
// returns the number of entries. Syntax errors name g_cfg_filename.
int read_cfg(FILE* file, int which);

// The entry whose key is exactly `key`, or null. With a key given twice in a
// file, the first line wins.
const ConfigEntryT* search_rtf(const std::string& key, int which);
const char* SearchRtfCmd(const std::string& key, int which);  // null when absent
// Position of `key` in key order; 0 when absent (indistinguishable from the
// first entry, which font lookups rely on).
int SearchRtfIndex(const std::string& key, int which);
// Iteration in key order: start at -1, CfgNext returns the next position or -1.
int CfgStartIterate(int which);
int CfgNext(int which, int position);
const ConfigEntryT* CfgEntry(int which, int position);

// Replaces the language words by those of `language` + ".cfg".
void ReadLanguage(const std::string& language);
// Converts the language word `name` as LaTeX text; nothing when absent.
void ConvertBabelName(const std::string& name);

// Syntax error in the configuration file being read: a fatal error whose
// message names the program and the file.
[[noreturn]] void ParseError(const char* format, ...) __attribute__((format(printf, 1, 2)));
