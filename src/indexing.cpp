#include "indexing.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "convert.h"
#include "paragraphs.h"
#include "util.h"

namespace {

bool StartsWith(const std::string& text, size_t at, const char* word) {
  return text.compare(at, std::char_traits<char>::length(word), word) == 0;
}

// One level of an entry: what it sorts by and what it shows.
struct Level {
  std::string key;
  std::string shown;
};

// What a level sorts by, worked out once for all the comparisons of a sort.
struct SortKey {
  int group;
  std::string lower;
  const std::string* key;
};

struct Entry {
  std::vector<Level> levels;
  std::string see;    // LaTeX text of a cross-reference, empty when none
  std::string encap;  // the page format after '|' when it is no reference
  std::string page;   // empty when not known
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// makeindex's order: symbols, then numbers, then letters; case breaks ties only.
int Group(const std::string& key) {
  const unsigned char c = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
  if (std::isalpha(c)) return 2;
  if (std::isdigit(c)) return 1;
  return 0;
}

SortKey SortKeyOf(const Level& level) { return {Group(level.key), Lower(level.key), &level.key}; }

bool LevelBefore(const SortKey& a, const SortKey& b) {
  if (a.group != b.group) return a.group < b.group;
  if (const int order = a.lower.compare(b.lower); order != 0) return order < 0;
  return *a.key < *b.key;
}

bool SameLevel(const Level& a, const Level& b) { return a.key == b.key && a.shown == b.shown; }

// The argument of "|see{x}" or "|seealso{x}" as the text shown.
std::string SeeText(const std::string& encap) {
  for (const char* word : {"seealso", "see"}) {
    if (!StartsWith(encap, 0, word)) continue;
    const size_t open = encap.find('{');
    const size_t close = encap.rfind('}');
    if (open == std::string::npos || close == std::string::npos || close < open) return "";
    const std::string target = encap.substr(open + 1, close - open - 1);
    return std::string("\\emph{") + (word[3] == 'a' ? "see also" : "see") + "} " + target;
  }
  return "";
}

Entry ParseEntry(const std::string& text) {
  Entry entry;
  std::string body = text;
  const size_t bar = text.find('|');
  if (bar != std::string::npos) {
    body = text.substr(0, bar);
    entry.see = SeeText(text.substr(bar + 1));
    if (entry.see.empty()) entry.encap = text.substr(bar + 1);
  }
  size_t from = 0;
  for (;;) {
    const size_t bang = body.find('!', from);
    const std::string part = body.substr(from, bang == std::string::npos ? bang : bang - from);
    const size_t at = part.find('@');
    Level level{part.substr(0, at), at == std::string::npos ? part : part.substr(at + 1)};
    entry.levels.push_back(level);
    if (bang == std::string::npos || entry.levels.size() == 3) break;
    from = bang + 1;
  }
  return entry;
}

// The text of an .ind line after its command, blanks at either end removed.
std::string Rest(const std::string& line, size_t from) {
  const size_t begin = line.find_first_not_of(" \t", from);
  if (begin == std::string::npos) return "";
  const size_t end = line.find_last_not_of(" \t\r");
  return line.substr(begin, end - begin + 1);
}

// makeindex's page commands as the text they show: \hyperpage{3} as 3,
// \see{x}{3} as "see x".
std::string ShowPageCommands(std::string text) {
  static const struct {
    const char* command;
    const char* shown;
    bool drop_page;
  } kCommands[] = {{"\\hyperpage{", "", false},
                   {"\\seealso{", "\\emph{see also} ", true},
                   {"\\see{", "\\emph{see} ", true}};
  for (const auto& c : kCommands) {
    const size_t length = std::char_traits<char>::length(c.command);
    for (size_t at = text.find(c.command); at != std::string::npos; at = text.find(c.command, at)) {
      const size_t close = text.find('}', at + length);
      if (close == std::string::npos) break;
      std::string shown = c.shown + text.substr(at + length, close - at - length);
      size_t end = close + 1;
      if (c.drop_page && end < text.size() && text[end] == '{') {
        const size_t page_end = text.find('}', end);
        end = page_end == std::string::npos ? text.size() : page_end + 1;
      }
      text.replace(at, end - at, shown);
      at += shown.size();
    }
  }
  return text;
}

// What the line written last already lists.
struct Listed {
  std::vector<std::string> pages;
  std::string range_start;  // the page a |( opened, empty when none is open
  std::vector<std::string> sees;
};

// Adds the reference or the page of `entry` to its line, each once: a
// format is put around its page, a range |( .. |) shows as "3--5".
void AddPage(IndexLine& line, Listed& listed, const Entry& entry) {
  if (!entry.see.empty()) {
    if (std::find(listed.sees.begin(), listed.sees.end(), entry.see) != listed.sees.end()) return;
    listed.sees.push_back(entry.see);
    line.text += ", " + entry.see;
    return;
  }
  if (entry.page.empty()) return;
  if (StartsWith(entry.encap, 0, "(")) {
    listed.range_start = entry.page;
    return;
  }
  std::string page = entry.page;
  if (StartsWith(entry.encap, 0, ")") && !listed.range_start.empty()) {
    if (listed.range_start != page) page = listed.range_start + "--" + page;
    listed.range_start.clear();
  } else if (!entry.encap.empty() && std::isalpha(static_cast<unsigned char>(entry.encap[0]))) {
    page = "\\" + entry.encap + "{" + page + "}";
  }
  if (std::find(listed.pages.begin(), listed.pages.end(), page) != listed.pages.end()) return;
  listed.pages.push_back(page);
  line.text += ", " + page;
}

}  // namespace

std::vector<IndexLine> ParseIndFile(const std::string& text) {
  static const struct {
    const char* command;
    int level;
  } kCommands[] = {{"\\subsubitem", 2}, {"\\subitem", 1}, {"\\item", 0}, {"\\indexspace", -1}};
  std::vector<IndexLine> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos) continue;
    bool matched = false;
    for (const auto& c : kCommands) {
      if (!StartsWith(line, at, c.command)) continue;
      matched = true;
      const std::string rest = Rest(line, at + std::char_traits<char>::length(c.command));
      lines.push_back({c.level, c.level < 0 ? "" : ShowPageCommands(rest)});
      break;
    }
    // a long entry goes on in the next line
    if (!matched && !lines.empty() && lines.back().level >= 0 && line[at] != '\\')
      lines.back().text += " " + ShowPageCommands(Rest(line, at));
  }
  return lines;
}

std::vector<IndexLine> BuildIndex(const std::vector<std::string>& texts) {
  std::vector<IndexedPage> entries;
  for (const std::string& text : texts) entries.push_back({text, ""});
  return BuildIndex(entries);
}

std::vector<IndexedPage> ParseIdxFile(const std::string& text) {
  std::vector<IndexedPage> entries;
  const std::string command = "\\indexentry";
  for (size_t at = text.find(command); at != std::string::npos; at = text.find(command, at)) {
    at += command.size();
    std::string groups[2];
    bool closed = true;
    for (std::string& group : groups) {
      while (at < text.size() && text[at] == ' ') ++at;
      if (at >= text.size() || text[at] != '{') {
        closed = false;
        break;
      }
      int depth = 0;
      const size_t open = at;
      for (; at < text.size(); ++at) {
        if (text[at] == '\\') ++at;
        else if (text[at] == '{') ++depth;
        else if (text[at] == '}' && --depth == 0) break;
      }
      if (at >= text.size()) {
        closed = false;
        break;
      }
      group = text.substr(open + 1, at - open - 1);
      ++at;
    }
    if (closed) entries.push_back({groups[0], groups[1]});
  }
  return entries;
}

std::vector<IndexLine> BuildIndex(const std::vector<IndexedPage>& pages) {
  std::vector<Entry> entries;
  for (const IndexedPage& indexed : pages) {
    entries.push_back(ParseEntry(indexed.entry));
    entries.back().page = indexed.page;
  }
  // The entries are sorted by their place, each level's key made once.
  std::vector<std::vector<SortKey>> keys(entries.size());
  std::vector<size_t> order(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    order[i] = i;
    for (const Level& level : entries[i].levels) keys[i].push_back(SortKeyOf(level));
  }
  std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) {
    return std::lexicographical_compare(keys[a].begin(), keys[a].end(), keys[b].begin(),
                                        keys[b].end(), LevelBefore);
  });
  std::vector<IndexLine> lines;
  std::vector<Level> written;  // the path of the line written last
  Listed listed;
  for (const size_t index : order) {
    const Entry& entry = entries[index];
    size_t same = 0;
    while (same < written.size() && same < entry.levels.size() &&
           SameLevel(written[same], entry.levels[same]))
      ++same;
    if (same == entry.levels.size() && same == written.size()) {
      AddPage(lines.back(), listed, entry);
      continue;
    }
    if (same == 0 && !written.empty()) {
      const std::string& before = written[0].key;
      const std::string& now = entry.levels[0].key;
      if (!before.empty() && !now.empty() &&
          (Group(before) != Group(now) || (Group(now) == 2 && std::tolower(before[0]) !=
                                                                  std::tolower(now[0]))))
        lines.push_back({-1, ""});
    }
    for (size_t i = same; i < entry.levels.size(); ++i)
      lines.push_back({static_cast<int>(i), entry.levels[i].shown});
    listed = Listed();
    AddPage(lines.back(), listed, entry);
    written = entry.levels;
  }
  return lines;
}

void WriteIndexLines(const std::vector<IndexLine>& lines) {
  for (const IndexLine& line : lines) {
    fprintRTF("{\\pard");
    CmdIndent(1);
    CmdStartParagraph(0);
    // a hanging indent, as a long entry runs on under its first word
    fprintRTF("\\ql\\li%d\\fi-240 ", line.level < 0 ? 240 : 240 + line.level * 360);
    if (line.level >= 0) ConvertString(line.text);
    CmdEndParagraph(0);
    fprintRTF("}");
  }
}
