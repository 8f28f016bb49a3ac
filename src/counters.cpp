#include "counters.h"

#include <cctype>
#include <climits>
#include <iterator>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "definitions.h"
#include "converter.h"
#include "parser.h"
#include "preamble.h"
#include "util.h"

namespace {

// Real documents define many counters of their own; the limit only guards
// against a runaway.
constexpr int kMaxCounters = 10000;

struct CounterEntry {
  std::string name;
  int number;
};

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct CountersState {
  std::vector<CounterEntry> Counters;
  // Position of each name in Counters.
  std::unordered_map<std::string, size_t> CountersIndex;

  // The counter each counter is numbered within, where the document chose it.
  std::unordered_map<std::string, std::string> g_counter_parent;

  // The counters a step of each name zeroes (see StepCounter), good for
  // the number of counters and the class they were found with; the
  // document's choice of a parent empties it.
  std::unordered_map<std::string, std::vector<size_t>> zeroed_by;
  size_t zeroed_for_counters = 0;
  int zeroed_for_type = -1;
};

CountersState* NewState(CountersState*) { return new CountersState(); }
void DeleteState(CountersState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
CountersState& S() { return *ActiveConverter().counters; }

int Clamp(long long value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// A decimal integer after optional blanks and sign, trailing text ignored;
// false when there are no digits. Values beyond int are held at its limits.
bool ReadInteger(const std::string& text, int& value) {
  size_t i = 0;
  while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !isdigit(static_cast<unsigned char>(text[i]))) return false;
  long long number = 0;
  for (; i < text.size() && isdigit(static_cast<unsigned char>(text[i])); ++i)
    if (number <= INT_MAX) number = number * 10 + (text[i] - '0');
  value = Clamp(negative ? -number : number);
  return true;
}

// Lookup is by the whole name: \newcounter{foot} must not reset footnote.
int existsCounter(const std::string& name) {
  auto found = S().CountersIndex.find(name);
  return found == S().CountersIndex.end() ? -1 : static_cast<int>(found->second);
}

void newCounter(const std::string& name, int value) {
  if (static_cast<int>(S().Counters.size()) >= kMaxCounters) {
    diagnostics(1, "Too many counters, ignoring %s", name.c_str());
    return;
  }
  S().CountersIndex.emplace(name, S().Counters.size());
  S().Counters.push_back({name, value});
}


// A user's \the... text that refers to itself must not recurse for ever.
constexpr int kMaxCounterTextDepth = 8;

std::string Alphabetic(int n, char first) {
  if (n <= 0) return std::to_string(n);
  std::string text;
  while (n > 0) {  // 27 is "aa", as LaTeX would give if it went past 26
    --n;
    text.insert(text.begin(), static_cast<char>(first + n % 26));
    n /= 26;
  }
  return text;
}

std::string Roman(int n, bool upper) {
  if (n <= 0 || n >= 4000) return std::to_string(n);
  static const struct {
    int value;
    const char* text;
  } kDigits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                 {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                 {5, "v"},    {4, "iv"},   {1, "i"}};
  std::string text;
  for (const auto& d : kDigits)
    for (; n >= d.value; n -= d.value) text += d.text;
  if (upper)
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string FootnoteSymbol(int n) {
  static const char* const kSymbols[] = {"*", "\u8224?", "\u8225?", "\'a7", "\'b6", "||"};
  if (n >= 1 && n <= 6) return kSymbols[n - 1];
  return std::to_string(n);
}


std::string CounterTextAt(const std::string& name, int depth);

// A \the... definition evaluated to text: \arabic{c} and its kin give the
// value of c, \thec gives CounterTextAt(c), letters and punctuation stay,
// braces and other commands go.
std::string EvaluateCounterFormat(const std::string& format, int depth) {
  std::string text;
  size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    if (c != '\\') {
      text += c;
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < format.size() && isalpha(static_cast<unsigned char>(format[end]))) ++end;
    std::string command = format.substr(i + 1, end - i - 1);
    i = end;
    if (command.empty()) {  // \. or \- : the character itself
      if (i < format.size()) text += format[i++];
      continue;
    }
    if (command.size() > 3 && command.compare(0, 3, "the") == 0 && CounterExists(command.substr(3))) {
      text += CounterTextAt(command.substr(3), depth + 1);
      continue;
    }
    static const char* const kStyles[] = {"arabic", "alph", "Alph", "roman", "Roman", "fnsymbol"};
    int style = -1;
    for (int k = 0; k < 6; ++k)
      if (command == kStyles[k]) style = k;
    if (style < 0) continue;
    while (i < format.size() && format[i] == ' ') ++i;
    if (i >= format.size() || format[i] != '{') continue;
    size_t close = format.find('}', i);
    if (close == std::string::npos) break;
    std::string counter = format.substr(i + 1, close - i - 1);
    i = close + 1;
    text += FormatCounterValue(CounterExists(counter) ? getCounter(counter) : 0, style);
  }
  return text;
}

// The counter `name` is numbered within, if any: the document's own choice,
// else the standard classes' (sections and their levels; in book and report
// sections, equations, figures, tables and listings within the chapter).
// The view lasts until the document's choices change.
std::optional<std::string_view> ParentOf(std::string_view name) {
  if (!S().g_counter_parent.empty()) {
    auto own = S().g_counter_parent.find(std::string(name));
    if (own != S().g_counter_parent.end()) return std::string_view(own->second);
  }
  static constexpr std::string_view kLevels[] = {"section", "subsection", "subsubsection", "paragraph",
                                                 "subparagraph"};
  for (size_t i = 1; i < std::size(kLevels); ++i)
    if (name == kLevels[i]) return kLevels[i - 1];
  const bool chapters = DocumentType() == 2 || DocumentType() == 3;
  if (chapters && (name == "section" || name == "equation" || name == "figure" || name == "table" ||
                   name == "lstlisting"))
    return std::string_view("chapter");
  return std::nullopt;
}

// CounterTextAt(name, depth) appended to `text`: the parents' numbers
// first, each followed by a point, in one string.
void AppendCounterText(std::string_view name, int depth, std::string& text) {
  std::string own_name(name);
  if (depth < kMaxCounterTextDepth) {
    if (std::optional<std::string> format = DefinitionText("the" + own_name)) {
      text += EvaluateCounterFormat(*format, depth);
      return;
    }
  }
  const int index = existsCounter(own_name);
  const int value = index >= 0 ? S().Counters[static_cast<size_t>(index)].number : 0;
  if (depth < kMaxCounterTextDepth)
    if (std::optional<std::string_view> parent = ParentOf(name)) {
      AppendCounterText(*parent, depth + 1, text);
      text += '.';
    }
  // LaTeX numbers parts in capital Roman numerals, everything else in digits
  text += name == "part" ? Roman(value, true) : std::to_string(value);
}

std::string CounterTextAt(const std::string& name, int depth) {
  std::string text;
  AppendCounterText(name, depth, text);
  return text;
}

// The counters numbered within `name`, directly or through others; the
// chain stops at the counter itself should a document number two counters
// within each other.
std::vector<size_t> CountersWithin(std::string_view name) {
  std::vector<size_t> within;
  const std::vector<CounterEntry>& counters = S().Counters;
  for (size_t i = 0; i < counters.size(); ++i) {
    std::optional<std::string_view> parent = ParentOf(counters[i].name);
    for (int depth = 0; parent && *parent != counters[i].name && depth < kMaxCounterTextDepth; ++depth) {
      if (*parent == name) {
        within.push_back(i);
        break;
      }
      parent = ParentOf(*parent);
    }
  }
  return within;
}

}  // namespace

std::string FormatCounterValue(int value, int style) {
  switch (style) {
    case 1: return Alphabetic(value, 'a');
    case 2: return Alphabetic(value, 'A');
    case 3: return Roman(value, false);
    case 4: return Roman(value, true);
    case 5: return FootnoteSymbol(value);
    default: return std::to_string(value);
  }
}

void NumberWithin(const std::string& child, const std::string& parent) {
  S().g_counter_parent[child] = parent;
  S().zeroed_by.clear();
  if (!CounterExists(child)) setCounter(child, 0);
}

void StepCounter(const std::string& name) {
  incrementCounter(name);
  CountersState& s = S();
  // What a step zeroes depends only on the counters, the parents chosen and
  // the class: worked out once for each name while those stay the same.
  const int type = DocumentType();
  if (s.zeroed_for_counters != s.Counters.size() || s.zeroed_for_type != type) {
    s.zeroed_by.clear();
    s.zeroed_for_counters = s.Counters.size();
    s.zeroed_for_type = type;
  }
  auto [found, added] = s.zeroed_by.try_emplace(name);
  if (added) found->second = CountersWithin(name);
  for (const size_t index : found->second) s.Counters[index].number = 0;
}

std::string CounterText(const std::string& name) { return CounterTextAt(name, 0); }

void CmdNumberWithin(int) {
  std::string child = getBraceParam();
  std::string parent = getBraceParam();
  if (!child.empty() && !parent.empty()) NumberWithin(child, parent);
}

void CmdCounterValue(int style) {
  std::string name = getBraceParam();
  // RTF text: the footnote symbols are already escapes, the rest plain
  fprintRTF("%s", FormatCounterValue(CounterExists(name) ? getCounter(name) : 0, style).c_str());
}

bool CounterExists(const std::string& name) { return existsCounter(name) >= 0; }

void setCounter(const std::string& name, int value) {
  int index = existsCounter(name);
  if (index >= 0)
    S().Counters[static_cast<size_t>(index)].number = value;
  else
    newCounter(name, value);
}

void incrementCounter(const std::string& name) {
  int index = existsCounter(name);
  if (index >= 0) {
    int& number = S().Counters[static_cast<size_t>(index)].number;
    if (number < INT_MAX) ++number;  // a counter set to the largest int stays there
  } else {
    newCounter(name, 1);
  }
}

int getCounter(const std::string& name) {
  int index = existsCounter(name);
  if (index < 0) {
    diagnostics(1, "No counter of type <%s>", name.c_str());
    return 0;
  }
  return S().Counters[static_cast<size_t>(index)].number;
}

void CmdCounter(int code) {
  diagnostics(4, "CmdCounter code=%d", code);
  if (code == 1) {
    std::string name = getBraceParam();
    setCounter(name, 0);
    if (std::optional<std::string> within = getBracketParam()) NumberWithin(name, *within);
    return;
  }
  if (code == 4) {
    getBraceParam();
    return;
  }
  if (code == 5) {
    StepCounter(getBraceParam());
    return;
  }
  if (code != 2 && code != 3) return;

  std::string name = getBraceParam();
  std::string argument = getBraceParam();
  int value = 0;
  size_t open = argument.find('{');
  size_t close = open == std::string::npos ? open : argument.find('}', open);
  if (close != std::string::npos) {
    // \value{other}: whatever stands before the brace is not looked at.
    value = getCounter(argument.substr(open + 1, close - open - 1));
  } else if (!ReadInteger(argument, value)) {
    diagnostics(1, "Bad parameter in set/addcounter{%s}{%s}", name.c_str(), argument.c_str());
    return;
  }
  if (code == 3) value = Clamp(static_cast<long long>(value) + getCounter(name));
  setCounter(name, value);
  diagnostics(4, "counter %s is now %d", name.c_str(), value);
}
