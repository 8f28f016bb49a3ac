#include "indexing.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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
void AddPage(IndexLine& line, Listed& listed, const Entry& entry, std::string_view page_met) {
  if (!entry.see.empty()) {
    if (std::find(listed.sees.begin(), listed.sees.end(), entry.see) != listed.sees.end()) return;
    listed.sees.push_back(entry.see);
    line.text += ", " + entry.see;
    return;
  }
  if (page_met.empty()) return;
  if (StartsWith(entry.encap, 0, "(")) {
    listed.range_start = std::string(page_met);
    return;
  }
  std::string page(page_met);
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

// The index of `count` entries, the text of the i-th `text(i)` and its page
// `page(i)` (empty when not known). A long document repeats a few entries
// many times, so each distinct text is parsed, given its sort keys and
// sorted once, and the entries met are placed by number: what the index
// holds and compares grows with its distinct entries, not with the \index
// commands.
template <typename TextOf, typename PageOf>
std::vector<IndexLine> LinesOf(size_t count, TextOf text, PageOf page) {
  std::vector<Entry> parsed;
  std::vector<std::vector<SortKey>> keys;  // of each parsed entry's levels
  std::unordered_map<std::string_view, uint32_t> parsed_index;
  std::vector<uint32_t> kind(count);  // the parsed entry of each one met
  for (size_t i = 0; i < count; ++i) {
    const std::string& entry_text = text(i);
    auto [hit, added] = parsed_index.try_emplace(entry_text, static_cast<uint32_t>(parsed.size()));
    if (added) parsed.push_back(ParseEntry(entry_text));
    kind[i] = hit->second;
  }
  keys.resize(parsed.size());
  for (size_t k = 0; k < parsed.size(); ++k)
    for (const Level& level : parsed[k].levels) keys[k].push_back(SortKeyOf(level));
  // The distinct entries are sorted, those that sort alike given one rank;
  // the entries met then go into the order of their ranks, each rank's in
  // the order met, as a stable sort of them all would have them.
  const auto before = [&keys](uint32_t a, uint32_t b) {
    return std::lexicographical_compare(keys[a].begin(), keys[a].end(), keys[b].begin(),
                                        keys[b].end(), LevelBefore);
  };
  std::vector<uint32_t> by_key(parsed.size());
  for (size_t k = 0; k < by_key.size(); ++k) by_key[k] = static_cast<uint32_t>(k);
  std::sort(by_key.begin(), by_key.end(), before);
  std::vector<uint32_t> rank(parsed.size());
  uint32_t ranks = 0;
  for (size_t k = 0; k < by_key.size(); ++k) {
    if (k > 0 && before(by_key[k - 1], by_key[k])) ++ranks;
    rank[by_key[k]] = ranks;
  }
  std::vector<uint32_t> next(static_cast<size_t>(ranks) + 2, 0);  // where each rank goes
  for (size_t i = 0; i < count; ++i) ++next[rank[kind[i]] + 1];
  for (size_t r = 1; r < next.size(); ++r) next[r] += next[r - 1];
  std::vector<uint32_t> order(count);
  for (size_t i = 0; i < count; ++i) order[next[rank[kind[i]]]++] = static_cast<uint32_t>(i);
  std::vector<IndexLine> lines;
  const std::vector<Level> none;
  const std::vector<Level>* path = &none;  // of the line written last
  uint32_t path_kind = UINT32_MAX;         // the parsed entry it is of
  Listed listed;
  for (const uint32_t i : order) {
    const Entry& entry = parsed[kind[i]];
    // the same text again: the same line, compared no further
    if (kind[i] == path_kind) {
      AddPage(lines.back(), listed, entry, page(i));
      continue;
    }
    const std::vector<Level>& written = *path;
    size_t same = 0;
    while (same < written.size() && same < entry.levels.size() &&
           SameLevel(written[same], entry.levels[same]))
      ++same;
    if (same == entry.levels.size() && same == written.size()) {
      AddPage(lines.back(), listed, entry, page(i));
      path_kind = kind[i];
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
    for (size_t l = same; l < entry.levels.size(); ++l)
      lines.push_back({static_cast<int>(l), entry.levels[l].shown});
    listed = Listed();
    AddPage(lines.back(), listed, entry, page(i));
    path = &entry.levels;
    path_kind = kind[i];
  }
  return lines;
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
  return LinesOf(texts.size(), [&texts](size_t i) -> const std::string& { return texts[i]; },
                 [](size_t) { return std::string_view(); });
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
  return LinesOf(pages.size(), [&pages](size_t i) -> const std::string& { return pages[i].entry; },
                 [&pages](size_t i) { return std::string_view(pages[i].page); });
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
