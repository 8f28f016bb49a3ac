#include "cfg.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "convert.h"
#include "converter.h"
#include "driver.h"
#include "files.h"
#include "platform.h"
#include "util.h"

namespace {

constexpr int CONFIG_SIZE = 4;
constexpr size_t kEntryStep = 1024;

struct ConfigInfoT {
  const char* filename;
  std::vector<ConfigEntryT> config_info;  // in the file's order
  bool read = false;
  // The entries by the hash of their keys, for search_rtf: open addressing,
  // a power of two slots, each an entry's position plus one (0: free). Of
  // entries with one key only the first line's is there.
  std::vector<uint32_t> slots;
  // Key order, made when first asked for (few tables ever are): the
  // entries' positions in it, and each entry's place there.
  std::vector<uint32_t> order;
  std::vector<uint32_t> rank;
};

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct CfgState {
  ConfigInfoT configinfo[CONFIG_SIZE] = {
      {"direct.cfg", {}, false, {}, {}, {}},
      {"fonts.cfg", {}, false, {}, {}, {}},
      {"ignore.cfg", {}, false, {}, {}, {}},
      {"english.cfg", {}, false, {}, {}, {}},
  };

  // Tables replaced by a later language file: kept so that a value handed out
  // before the replacement stays valid to the end of the run.
  std::vector<std::vector<ConfigEntryT>> g_retired;

  std::string g_cfg_filename;
  std::string g_open_text;  // the text of the file being read
};

CfgState* NewState(CfgState*) { return new CfgState(); }
void DeleteState(CfgState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
CfgState& S() { return *ActiveConverter().cfg; }

ConfigInfoT* Table(int which) {
  if (which < 0 || which >= CONFIG_SIZE) return nullptr;
  return &S().configinfo[which];
}

// Appends a directory separator unless `dir` already ends in one; '/' counts
// too, since the host writes its own paths with it.
std::string WithSeparator(std::string dir) {
  char last = dir.empty() ? '\0' : dir.back();
  if (last != '\\' && last != '/') dir += '\\';
  return dir;
}

// The file's text is kept in the state while its stream is read.
FileHandle TryOpen(const std::string& path) {
  std::string& text = S().g_open_text;
  text.clear();
  if (!ReadSourceFile(path, text)) return nullptr;
  return FileHandle(fmemopen(text.data(), text.size(), "r"));
}

// What is left of the stream, read at once.
std::string ReadRest(FILE* file) {
  std::string text;
  char buffer[8192];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return text;
}

bool IsCfgSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The key order of `info` (see ConfigInfoT), made the first time.
// cfg_compare: plain byte order, case-sensitive; of two lines with one key
// the first comes first.
ConfigInfoT& InKeyOrder(ConfigInfoT& info) {
  const std::vector<ConfigEntryT>& entries = info.config_info;
  if (info.order.size() == entries.size()) return info;
  info.order.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) info.order[i] = static_cast<uint32_t>(i);
  std::stable_sort(info.order.begin(), info.order.end(), [&entries](uint32_t a, uint32_t b) {
    return entries[a].TexCommand < entries[b].TexCommand;
  });
  info.rank.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) info.rank[info.order[i]] = static_cast<uint32_t>(i);
  return info;
}

// Keys are a few bytes long: mixed eight at a time, the last eight (or,
// of a shorter key, its first and last four, or three of its bytes) read
// whole; the length tells apart keys that so read alike.
uint64_t KeyHash(std::string_view key) {
  const char* text = key.data();
  const size_t n = key.size();
  uint64_t hash = n * 0x9E3779B97F4A7C15ULL;
  const auto Mix = [&hash](uint64_t word) {
    hash = (hash ^ word) * 0xff51afd7ed558ccdULL;
    hash ^= hash >> 29;
  };
  if (n >= 8) {
    uint64_t word;
    for (size_t i = 0; i + 8 < n; i += 8) {
      memcpy(&word, text + i, 8);
      Mix(word);
    }
    memcpy(&word, text + n - 8, 8);
    Mix(word);
  } else if (n >= 4) {
    uint32_t head, tail;
    memcpy(&head, text, 4);
    memcpy(&tail, text + n - 4, 4);
    Mix(uint64_t{head} << 32 | tail);
  } else if (n > 0) {
    Mix(static_cast<uint64_t>(static_cast<unsigned char>(text[0])) << 16 |
        static_cast<uint64_t>(static_cast<unsigned char>(text[n / 2])) << 8 |
        static_cast<unsigned char>(text[n - 1]));
  }
  return hash ^ (hash >> 32);
}

// The slots of `info`'s entries, at most half of them used.
void IndexEntries(ConfigInfoT& info) {
  size_t size = 16;
  while (size < 2 * info.config_info.size()) size *= 2;
  info.slots.assign(size, 0);
  const size_t mask = size - 1;
  for (size_t i = 0; i < info.config_info.size(); ++i) {
    const std::string& key = info.config_info[i].TexCommand;
    size_t at = KeyHash(key) & mask;
    // in the file's order: a key found is the first line's
    while (info.slots[at] != 0 && info.config_info[info.slots[at] - 1].TexCommand != key)
      at = (at + 1) & mask;
    if (info.slots[at] == 0) info.slots[at] = static_cast<uint32_t>(i + 1);
  }
}

}  // namespace

void ParseError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = FormatV(format, args);
  va_end(args);
  Fatal("%s: %s: %s", Flags().progname.c_str(), S().g_cfg_filename.c_str(), message.c_str());
}

FileHandle open_cfg(const std::string& name) {
  const char* env = getenv("RTFPATH");
  std::string rtfpath = Flags().rtf_path ? *Flags().rtf_path : env ? env : "";
  diagnostics(4, "RTFPATH=`%s'", rtfpath.c_str());
  // The directories tried, for the message when none holds the file.
  std::string searched;

  if (!rtfpath.empty()) {
    size_t start = 0;
    while (start < rtfpath.size()) {
      size_t end = rtfpath.find(';', start);
      if (end == std::string::npos) end = rtfpath.size();
      std::string element = rtfpath.substr(start, end - start);
      start = end + 1;
      // An empty element names no directory; skip it.
      if (element.empty()) continue;
      std::string path = HostPath(WithSeparator(element) + name);
      diagnostics(4, "Trying to open config: %s", path.c_str());
      if (FileHandle file = TryOpen(path)) {
        diagnostics(4, "Opened config file %s", path.c_str());
        return file;
      }
      searched += "\t" + HostPath(WithSeparator(element)) + " (from RTFPATH)\n";
    }
  }

  std::string dir = DefaultConfigDir();
  if (dir.size() > 2) dir = WithSeparator(dir);
  std::string path = HostPath(dir + name);
  errno = 0;
  FileHandle file = TryOpen(path);
  if (!file) {
    const int error = errno;
    diagnostics(4, "Path: %s", path.c_str());
    diagnostics(4, "cfg-Path: %s", rtfpath.c_str());
    searched += "\t" + HostPath(dir) + " (the default directory)\n";
    const std::string reason =
        error && !HasFileResolver() ? std::string(" (") + strerror(error) + ")" : "";
    diagnostics(0,
                "cannot open config file '%s'%s; searched:\n%s"
                "Set RTFPATH to the directory that holds the configuration files (*.cfg),\n"
                "several separated by ';', e.g. export RTFPATH=/usr/local/share/lorvane/cfg",
                name.c_str(), reason.c_str(), searched.c_str());
  }
  diagnostics(4, "Opened default config file %s", path.c_str());
  return file;
}

int read_cfg(FILE* file, int which) {
  if (which < 0 || which >= CONFIG_SIZE) return 0;
  ConfigInfoT& info = S().configinfo[which];
  std::vector<ConfigEntryT> entries;
  try {
    entries.reserve(kEntryStep);
    const std::string text = ReadRest(file);
    size_t start = 0;
    while (start < text.size()) {
      // A line ends at a line feed, a carriage return or a NUL byte.
      size_t end = start;
      for (; end < text.size(); ++end) {
        const unsigned char c = static_cast<unsigned char>(text[end]);
        if (c <= '\r' && (c == '\n' || c == '\r' || c == '\0')) break;
      }
      const std::string_view raw(text.data() + start, end - start);
      start = end + 1;
      size_t first = 0;
      while (first < raw.size() && IsCfgSpace(raw[first])) ++first;
      if (first == raw.size() || raw[first] == '#') continue;
      std::string_view line = raw.substr(first);

      size_t period = line.rfind('.');
      if (period == std::string::npos)
        ParseError("Bad config file, missing final period\nBad line is \"%s\"",
                   std::string(line).c_str());
      line = line.substr(0, period);
      size_t comma = line.find(',');
      if (comma == std::string::npos)
        ParseError("Bad config file, missing ',' between elements\nBad line is\"%s\"",
                   std::string(line).c_str());
      if (entries.size() == entries.capacity()) entries.reserve(entries.size() + kEntryStep);
      entries.push_back({std::string(line.substr(0, comma)), std::string(line.substr(comma + 1))});
    }
  } catch (const std::bad_alloc&) {
    ParseError("Cannot allocate memory for config entry");
  }
  if (info.read) S().g_retired.push_back(std::move(info.config_info));
  info.config_info = std::move(entries);
  info.read = true;
  info.order.clear();
  info.rank.clear();
  IndexEntries(info);
  return static_cast<int>(info.config_info.size());
}

void ReadCfg() {
  for (int which = 0; which < CONFIG_SIZE; ++which) {
    S().g_cfg_filename = S().configinfo[which].filename;
    read_cfg(open_cfg(S().g_cfg_filename).get(), which);
  }
}

const ConfigEntryT* search_rtf(const std::string& key, int which) {
  const ConfigInfoT* info = Table(which);
  if (!info) return nullptr;
  if (info->slots.empty()) return nullptr;  // never read
  const size_t mask = info->slots.size() - 1;
  for (size_t at = KeyHash(key) & mask; info->slots[at] != 0; at = (at + 1) & mask) {
    const ConfigEntryT& entry = info->config_info[info->slots[at] - 1];
    if (entry.TexCommand == key) return &entry;
  }
  return nullptr;
}

const char* SearchRtfCmd(const std::string& key, int which) {
  const ConfigEntryT* entry = search_rtf(key, which);
  return entry ? entry->RtfCommand.c_str() : nullptr;
}

int SearchRtfIndex(const std::string& key, int which) {
  const ConfigEntryT* entry = search_rtf(key, which);
  if (!entry) return 0;
  ConfigInfoT& info = InKeyOrder(*Table(which));
  return static_cast<int>(info.rank[static_cast<size_t>(entry - info.config_info.data())]);
}

int CfgStartIterate(int) { return -1; }

int CfgNext(int which, int position) {
  const ConfigInfoT* info = Table(which);
  if (!info) return -1;
  int next = position < 0 ? 0 : position + 1;
  return next < static_cast<int>(info->config_info.size()) ? next : -1;
}

const ConfigEntryT* CfgEntry(int which, int position) {
  ConfigInfoT* info = Table(which);
  if (!info || position < 0 || position >= static_cast<int>(info->config_info.size()))
    return nullptr;
  return &info->config_info[InKeyOrder(*info).order[static_cast<size_t>(position)]];
}

void ReadLanguage(const std::string& language) {
  S().g_cfg_filename = language + ".cfg";
  read_cfg(open_cfg(S().g_cfg_filename).get(), CFG_LANGUAGE);
}

void ConvertBabelName(const std::string& name) {
  const char* value = SearchRtfCmd(name, CFG_LANGUAGE);
  if (value) ConvertString(value);
}
