/*
 * Keeps a stack of the open lists with their label options and turns an item's number into its
 * label. BeginListOptions pushes a list after applying the stored \setlist defaults and then the
 * list's own bracket options; WriteListLabel reads the innermost list, and EndListOptions pops it,
 * keeping an enumerate's next number for a later resume. Inline lists use the same stack but count
 * their items in their own entry, while for other lists the caller passes the number in. A begin
 * must therefore be matched by an end, or later labels and levels come from the wrong list.
 */
#include "listoptions.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "lists.h"
#include "parser.h"
#include "util.h"

namespace {

enum { kItemize = 3, kEnumerate = 4, kDescription = 5 };

struct ListOptions {
  int kind = kItemize;
  int level = 1;               // nesting among lists of its kind
  std::optional<std::string> label;  // enumitem's label=, with \arabic* ...
  std::optional<std::string> short_label;  // the enumerate package's [(a)]
  bool inline_list = false;
  // The number of the next item, used for inline lists alone; it is raised as an item is written.
  int inline_number = 1;
};

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct ListOptionsState {
  // Innermost list last. A list is added only once its options have been read, so LevelOf doesn't
  // count the list being opened.
  std::vector<ListOptions> open;
  // \setlist defaults: by list name ("" for all) and level (0 for all)
  std::map<std::pair<std::string, int>, std::string> defaults;
  // enumerate's next number at the end of the last list of each level
  std::map<int, int> resume;
};

// The pointer argument is not read; its type picks this overload among those of the other modules.
ListOptionsState* NewState(ListOptionsState*) { return new ListOptionsState(); }
void DeleteState(ListOptionsState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
ListOptionsState& S() { return *ActiveConverter().listoptions; }

std::string Trim(const std::string& text) {
  size_t from = text.find_first_not_of(" \t\n");
  if (from == std::string::npos) return "";
  size_t to = text.find_last_not_of(" \t\n");
  return text.substr(from, to - from + 1);
}

// Splits at the commas outside braces.
std::vector<std::string> SplitKeys(const std::string& text) {
  std::vector<std::string> keys;
  std::string key;
  int depth = 0;
  for (char c : text) {
    if (c == '{') ++depth;
    if (c == '}') --depth;
    // A comma within braces belongs to the value: "label={(a), b},start=3" gives two keys, not
    // three. Blank pieces are dropped, so callers may look at a key's first character.
    if (c == ',' && depth == 0) {
      if (!Trim(key).empty()) keys.push_back(Trim(key));
      key.clear();
    } else {
      key += c;
    }
  }
  if (!Trim(key).empty()) keys.push_back(Trim(key));
  return keys;
}

std::string Unbraced(std::string value) {
  value = Trim(value);
  if (value.size() >= 2 && value.front() == '{' && value.back() == '}')
    value = value.substr(1, value.size() - 2);
  return value;
}

// Consulted only by IsKey, so that a bare option such as [noitemsep] isn't taken for a short label
// like [(a)]. A key that can stand without "=" has to be listed here.
const char* const kKnownKeys[] = {
    "label", "label*", "start", "resume", "resume*", "series", "ref", "font", "format",
    "align", "labelindent", "labelwidth", "labelsep", "leftmargin", "rightmargin",
    "itemindent", "listparindent", "itemsep", "parsep", "topsep", "partopsep", "noitemsep",
    "nosep", "nolistsep", "wide", "widest", "before", "after", "itemjoin", "itemjoin*",
    "afterlabel", "mode", "beginpenalty", "endpenalty", "midpenalty", "style", "labelindent*",
    "first", "first*", "leftmargin*", "fullwidth", "noitemsep"};

bool IsKey(const std::string& option) {
  std::string name = Trim(option.substr(0, option.find('=')));
  for (const char* key : kKnownKeys)
    if (name == key) return true;
  return false;
}

// One list of keys applied to `list`; `number` takes start= and resume.
void ApplyKeys(const std::string& options, ListOptions& list, int& number) {
  // Keys are applied from left to right, so a later one overrides an earlier one. The two kinds of
  // label exclude each other: setting one clears the other, since WriteListLabel would otherwise
  // prefer `label` even when the short form came last.
  for (const std::string& option : SplitKeys(options)) {
    size_t equals = option.find('=');
    const std::string name = Trim(option.substr(0, equals));
    const std::string value = equals == std::string::npos ? "" : Unbraced(option.substr(equals + 1));
    if (name == "label" || name == "label*") {
      list.label = value;
      list.short_label.reset();
    } else if (name == "start") {
      number = std::atoi(value.c_str());
    } else if (name == "resume" || name == "resume*") {
      // With no finished enumerate at this level yet, the number stays as it was.
      auto it = S().resume.find(list.level);
      if (it != S().resume.end()) number = it->second;
    } else if (!IsKey(option) && equals == std::string::npos && list.kind == kEnumerate) {
      list.short_label = option;  // the enumerate package's [(a)], [i.]
      list.label.reset();
    }
    // spacing and layout keys shape nothing the converter writes
  }
}

// One more than the open lists of the same kind: an enumerate inside an itemize inside an
// enumerate is at level 2, because the itemize doesn't count.
int LevelOf(int kind) {
  int level = 1;
  for (const ListOptions& open : S().open)
    if (open.kind == kind) ++level;
  return level;
}

const char* NameOf(int kind) {
  return kind == kEnumerate ? "enumerate" : kind == kDescription ? "description" : "itemize";
}

void ApplyDefaults(ListOptions& list, int& number) {
  const std::string name = NameOf(list.kind);
  // From the general to the specific, so that the specific wins: defaults for every list, for
  // every list at this level, for this kind, then for this kind at this level. The same key in a
  // later entry replaces what an earlier one set.
  for (const auto& key : {std::make_pair(std::string(), 0), std::make_pair(std::string(), list.level),
                          std::make_pair(name, 0), std::make_pair(name, list.level)}) {
    auto it = S().defaults.find(key);
    if (it != S().defaults.end()) ApplyKeys(it->second, list, number);
  }
}

std::string UpperRoman(int n) {
  std::string text = roman_item(n);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Past the alphabet the plain number is used: with 'a', 3 gives "c" and 27 gives "27".
std::string Letter(int n, char first) {
  if (n < 1 || n > 26) return std::to_string(n);
  return std::string(1, static_cast<char>(first + n - 1));
}

// enumitem's label with the counter's forms put in.
std::string ExpandLabel(const std::string& label, int number) {
  static const std::pair<const char*, int> kForms[] = {
      {"\\arabic*", 1}, {"\\alph*", 2}, {"\\Alph*", 3}, {"\\roman*", 4}, {"\\Roman*", 5}};
  std::string text;
  for (size_t i = 0; i < label.size();) {
    bool replaced = false;
    for (const auto& [form, kind] : kForms) {
      const size_t n = std::char_traits<char>::length(form);
      // compare stops at the end of the label, so a form longer than what is left just fails to
      // match. For number 3, "(\alph*)" becomes "(c)"; text that matches no form is copied one
      // character at a time.
      if (label.compare(i, n, form) != 0) continue;
      switch (kind) {
        case 1: text += std::to_string(number); break;
        case 2: text += Letter(number, 'a'); break;
        case 3: text += Letter(number, 'A'); break;
        case 4: text += roman_item(number); break;
        default: text += UpperRoman(number); break;
      }
      i += n;
      replaced = true;
      break;
    }
    if (!replaced) text += label[i++];
  }
  return text;
}

// The enumerate package's label: the first 1, a, A, i or I outside braces is
// the counter; braces keep their letters as text.
std::string ExpandShortLabel(const std::string& label, int number) {
  // Only the first counter letter is replaced: for number 2, "(a)" gives "(b)" and "1a" gives
  // "2a". Braces protect their letters and are themselves left out, so "{A}-1" with number 3 gives
  // "A-3".
  std::string text;
  int depth = 0;
  bool done = false;
  for (size_t i = 0; i < label.size(); ++i) {
    const char c = label[i];
    if (c == '\\') {
      // a command's name is no counter
      text += c;
      while (i + 1 < label.size() && std::isalpha(static_cast<unsigned char>(label[i + 1])))
        text += label[++i];
      continue;
    }
    if (c == '{') {
      ++depth;
      continue;
    }
    if (c == '}') {
      --depth;
      continue;
    }
    if (!done && depth == 0 && std::strchr("1aAiI", c)) {
      done = true;
      switch (c) {
        case '1': text += std::to_string(number); break;
        case 'a': text += Letter(number, 'a'); break;
        case 'A': text += Letter(number, 'A'); break;
        case 'i': text += roman_item(number); break;
        default: text += UpperRoman(number); break;
      }
      continue;
    }
    text += c;
  }
  return text;
}

std::string DefaultInlineLabel(const ListOptions& list, int number) {
  if (list.kind != kEnumerate) return "\\textbullet";
  return std::to_string(number) + ".";
}

}  // namespace

// `number` comes in as the caller's first number and is changed only by start= or resume, in the
// defaults or in the list's own options. The list's own options are applied last and so override
// the defaults.
void BeginListOptions(int kind, int& number) {
  ListOptions list;
  list.kind = kind;
  list.level = LevelOf(kind);
  ApplyDefaults(list, number);
  // the options follow \begin{..} directly, blanks and a line end allowed
  char c = getNonBlank();
  // The character is only peeked at: it goes back so that getBracketParam finds the "[", or so
  // that the list's text keeps its first character.
  ungetTexChar(c);
  if (c == '[')
    if (std::optional<std::string> options = getBracketParam()) ApplyKeys(*options, list, number);
  S().open.push_back(list);
}

// `number` is the one the next item would have had: after items 1 to 3 it is 4, and a later
// enumerate at this level with resume starts there. An end without an open list is ignored.
void EndListOptions(int number) {
  ListOptionsState& state = S();
  if (state.open.empty()) return;
  if (state.open.back().kind == kEnumerate) state.resume[state.open.back().level] = number;
  state.open.pop_back();
}

// Returns false when the list has no label of its own, leaving the default to the caller. An empty
// label= still counts as a label: nothing visible is written, but the result is true.
bool WriteListLabel(int number) {
  if (S().open.empty()) return false;
  const ListOptions& list = S().open.back();
  if (list.label)
    ConvertString(ExpandLabel(*list.label, number));
  else if (list.short_label)
    ConvertString(ExpandShortLabel(*list.short_label, number));
  else
    return false;
  return true;
}

bool InlineListActive() { return !S().open.empty() && S().open.back().inline_list; }

// Needs an open list, which InlineListActive tells. An item with its own [label] still uses up a
// number, as the counter is raised before the label is chosen.
void WriteInlineItem(int) {
  ListOptions& list = S().open.back();
  std::optional<std::string> own = getBracketParam();
  const int number = list.inline_number++;
  if (own)
    ConvertString(*own);
  else if (!WriteListLabel(number))
    ConvertString(DefaultInlineLabel(list, number));
  fprintRTF(" ");
  skipSpaces();
}

// The beginning converts the whole body at once, up to the \end, with this list on top of the
// stack; the \end is read afterwards and brings the call without ON that pops the list and the
// environment.
void CmdInlineList(int code) {
  if (code & ON) {
    if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
    const int kind = code & ~ON;
    PushEnvironment(kind == kEnumerate ? ENUMERATE : ITEMIZE);
    int number = 1;
    BeginListOptions(kind, number);
    // Set on the stack's entry, since BeginListOptions has pushed its own copy; this must come
    // before the body is converted, because its items look for the flag and the number there.
    S().open.back().inline_list = true;
    S().open.back().inline_number = number;
    // the blanks before the list's end are dropped, as LaTeX drops them;
    // the end itself is left to close the environment
    const std::string end = kind == kEnumerate ? "\\end{enumerate*}" : "\\end{itemize*}";
    ConvertString(Trim(getTexUntil(end, false)));
    return;
  }
  // An end that doesn't meet an inline list on top changes nothing, so neither an ordinary list
  // nor its environment is popped by mistake.
  if (S().open.empty() || !S().open.back().inline_list) return;
  EndListOptions(S().open.back().inline_number);
  PopEnvironment();
}

void CmdSetList(int) {
  std::optional<std::string> names = getBracketParam();
  const std::string options = getBraceParam();
  std::vector<std::string> kinds;
  int level = 0;
  if (names) {
    for (const std::string& name : SplitKeys(*names)) {
      // A name starting with a digit is the level: "[enumerate,2]" stores under enumerate at level
      // 2, while "[2]" alone stores under the empty name, for lists of whatever kind at level 2.
      if (std::isdigit(static_cast<unsigned char>(name[0])))
        level = std::atoi(name.c_str());
      else
        kinds.push_back(name);
    }
  }
  if (kinds.empty()) kinds.push_back("");
  for (const std::string& kind : kinds) {
    std::string& stored = S().defaults[{kind, level}];
    // Added after the earlier defaults, not put in their place: start=2 followed by start=5 is
    // kept as "start=2,start=5", and ApplyKeys lets the last one win while other keys set before
    // stay in force.
    stored += (stored.empty() ? "" : ",") + options;
  }
}

