#include "acronyms.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "parser.h"
#include "paragraphs.h"
#include "toc.h"
#include "util.h"
#include "textscan.h"
#include "xref.h"

namespace {

struct Acronym {
  std::string short_form;
  std::string long_form;
  std::string short_plural;  // empty: the short form and "s"
  std::string long_plural;
  bool glossary_entry = false;  // a \newglossaryentry: \gls shows its name
  bool used = false;   // the next \ac shows the short form
  bool shown = false;  // shown in any form: the list with printonlyused has it
};

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct AcronymsState {
  std::map<std::string, Acronym> entries;
  std::vector<std::string> order;       // keys in the order of their definitions
  std::set<std::string> used_ahead;     // keys the text ahead shows, from the scan
  bool scanned = false;                 // the text ahead has been read for definitions
  std::set<std::string> warned;         // undefined keys already warned about
  bool only_used = false;               // printonlyused: the list shows the used ones
  bool always_long = false;             // dua: never the short form alone
  bool long_in_footnote = false;        // footnote: the first use's long form is a footnote
};

AcronymsState* NewState(AcronymsState*) { return new AcronymsState(); }
void DeleteState(AcronymsState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
AcronymsState& S() { return *ActiveConverter().acronyms; }

// --- reading definitions from text ---------------------------------------

// The argument at `at` in `text`: the braced group after blanks, else the
// one character or command there (\acro x[X]{..}); `at` moves past it.
std::string Argument(const std::string& text, size_t& at) {
  if (std::optional<std::string> group = NextTextGroup(text, at)) return *group;
  while (at < text.size() && isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at >= text.size()) return "";
  const size_t start = at++;
  if (text[start] == '\\')
    while (at < text.size() && isalpha(static_cast<unsigned char>(text[at]))) ++at;
  return text.substr(start, at - start);
}

// The value of `key` in a key=value list, braces around it removed.
std::optional<std::string> KeyValue(const std::string& list, const char* key) {
  for (const std::string& item : SplitOutsideBraces(list, ",")) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos || TrimBlanks(item.substr(0, eq)) != key) continue;
    return Unbrace(TrimBlanks(item.substr(eq + 1)));
  }
  return std::nullopt;
}

// The first definition of a key wins, as the text ahead is read before it
// is converted.
Acronym& Entry(const std::string& key) {
  AcronymsState& s = S();
  auto [it, fresh] = s.entries.try_emplace(key);
  if (fresh) s.order.push_back(key);
  return it->second;
}

void DefineAcronym(const std::string& key, const std::string& short_form,
                   const std::string& long_form) {
  Acronym& a = Entry(key);
  if (a.short_form.empty() && a.long_form.empty()) {
    a.short_form = short_form.empty() ? key : short_form;
    a.long_form = long_form;
  }
}

void DefinePlural(const std::string& key, const std::string& short_plural,
                  const std::string& long_plural) {
  Acronym& a = Entry(key);
  if (a.short_plural.empty()) a.short_plural = short_plural;
  if (a.long_plural.empty()) a.long_plural = long_plural;
}

// A definition's arguments as they stand: glossaries' [options] of
// \newacronym, the key, acronym's [short form], and one or two texts.
struct DefinitionArguments {
  std::string option;
  std::string key;
  std::string first;
  std::string second;
};

// The arguments of the definition acronym::Definition `code`, read with
// `brace` and `bracket` from wherever they stand.
template <class Brace, class Bracket>
DefinitionArguments ReadDefinition(int code, Brace brace, Bracket bracket) {
  DefinitionArguments args;
  if (code == acronym::kNewAcronym) args.option = bracket().value_or("");
  args.key = TrimBlanks(brace());
  if (code == acronym::kAcro || code == acronym::kAcroPlural) args.option = bracket().value_or("");
  args.first = brace();
  if (code == acronym::kNewAcronym) args.second = brace();
  return args;
}

void Define(int code, const DefinitionArguments& args) {
  const std::string& key = args.key;
  switch (code) {
    case acronym::kAcro: DefineAcronym(key, args.option, args.first); break;
    case acronym::kAcroPlural: DefinePlural(key, args.option, args.first); break;
    case acronym::kDeclareAcronym:
      DefineAcronym(key, KeyValue(args.first, "short").value_or(key),
                    KeyValue(args.first, "long").value_or(""));
      DefinePlural(key, KeyValue(args.first, "short-plural-form").value_or(""),
                   KeyValue(args.first, "long-plural-form").value_or(""));
      break;
    case acronym::kNewAcronym:
      DefineAcronym(key, args.first, args.second);
      DefinePlural(key, KeyValue(args.option, "shortplural").value_or(""),
                   KeyValue(args.option, "longplural").value_or(""));
      break;
    case acronym::kGlossaryEntry: {
      const std::string name = KeyValue(args.first, "name").value_or(key);
      Acronym& a = Entry(key);
      if (a.short_form.empty()) {
        a.glossary_entry = true;
        a.short_form = KeyValue(args.first, "text").value_or(name);
        a.long_form = KeyValue(args.first, "description").value_or("");
        a.short_plural = KeyValue(args.first, "plural").value_or("");
      }
      break;
    }
    default: break;
  }
}

// The definition whose arguments follow `at` in `text`; `at` moves past them.
DefinitionArguments DefineFrom(int code, const std::string& text, size_t& at) {
  const DefinitionArguments args =
      ReadDefinition(code, [&] { return Argument(text, at); },
                     [&] { return NextTextOption(text, at); });
  Define(code, args);
  return args;
}

struct Word {
  const char* name;
  int definition;  // an acronym::Definition, or 0 for a command that shows a key
};

// The commands the reading ahead looks for.
constexpr Word kScanned[] = {
    {"acro", acronym::kAcro},
    {"acrodef", acronym::kAcro},
    {"newacro", acronym::kAcro},
    {"acroplural", acronym::kAcroPlural},
    {"acrodefplural", acronym::kAcroPlural},
    {"newacroplural", acronym::kAcroPlural},
    {"DeclareAcronym", acronym::kDeclareAcronym},
    {"newacronym", acronym::kNewAcronym},
    {"newglossaryentry", acronym::kGlossaryEntry},
    {"ac", 0}, {"acp", 0}, {"acf", 0}, {"acfp", 0}, {"acs", 0}, {"acsp", 0}, {"acl", 0},
    {"aclp", 0}, {"acsu", 0}, {"aclu", 0}, {"gls", 0}, {"glspl", 0}, {"Gls", 0}, {"Glspl", 0},
    {"Ac", 0}, {"Acp", 0}, {"Acl", 0}, {"Aclp", 0}, {"Acf", 0},
};

// A command of the text ahead: a definition is made, a use is noted.
bool ScanForAcronyms(const std::string& name, const std::string& text, size_t& i) {
  for (const Word& word : kScanned) {
    if (name != word.name) continue;
    if (i < text.size() && text[i] == '*') ++i;
    if (word.definition) {
      DefineFrom(word.definition, text, i);
    } else {
      NextTextOption(text, i);
      S().used_ahead.insert(TrimBlanks(Argument(text, i)));
    }
    break;
  }
  return true;
}

// Once per conversion, the text still to be read, with the files it
// includes, is read for definitions: lists of acronyms stand at the end.
void ScanAhead() {
  AcronymsState& s = S();
  if (s.scanned) return;
  s.scanned = true;
  ScanTextCommands(UnreadSourceText(), ScanForAcronyms);
}

// --- showing an acronym --------------------------------------------------

std::string Capitalised(std::string text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == '{' || text[i] == ' ')) ++i;
  if (i < text.size() && text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  return text;
}

std::string ShortForm(const Acronym& a, bool plural) {
  if (!plural) return a.short_form;
  return a.short_plural.empty() ? a.short_form + "s" : a.short_plural;
}

std::string LongForm(const Acronym& a, bool plural) {
  if (!plural) return a.long_form;
  return a.long_plural.empty() ? a.long_form + "s" : a.long_plural;
}

std::string FullForm(const Acronym& a, bool plural) {
  if (S().long_in_footnote)
    return ShortForm(a, plural) + "\\footnote{" + LongForm(a, plural) + "}";
  return LongForm(a, plural) + " (" + ShortForm(a, plural) + ")";
}

// The LaTeX text the command shows for `a`, counting the use when it does.
std::string Shown(Acronym& a, int code) {
  const bool plural = code & acronym::kPlural;
  const bool count = !(code & acronym::kStarred);
  const int form = code & 0xf;
  a.shown = a.shown || count;
  if (a.glossary_entry) {
    a.used = a.used || count;
    return ShortForm(a, plural);
  }
  switch (form) {
    case acronym::kShortUsed:
      a.used = a.used || count;
      [[fallthrough]];
    case acronym::kShort: return ShortForm(a, plural);
    case acronym::kLongUsed:
      a.used = a.used || count;
      [[fallthrough]];
    case acronym::kLong: return LongForm(a, plural);
    case acronym::kFull:
      a.used = a.used || count;
      return FullForm(a, plural);
    default: {
      const bool first = !a.used;
      a.used = a.used || count;
      if (S().always_long) return LongForm(a, plural);
      return first ? FullForm(a, plural) : ShortForm(a, plural);
    }
  }
}

bool Listed(const std::string& key, const Acronym& a) {
  if (!S().only_used || a.shown) return true;
  if (S().used_ahead.count(key)) return true;
  // LaTeX's last run wrote the acronyms it showed into the .aux
  return AuxHolds("acronymused", key);
}

// The acronyms as a description list of their short and long forms.
void WriteList(const std::vector<std::string>& keys) {
  std::string list;
  for (const std::string& key : keys) {
    const Acronym& a = S().entries[key];
    if (!Listed(key, a)) continue;
    list += "\\item[" + a.short_form + "] " + a.long_form + "\n";
  }
  if (list.empty()) return;
  ConvertString("\\begin{description}\n" + list + "\\end{description}\n");
}

}  // namespace

void UseAcronymPackage(const std::string& options) {
  for (const std::string& option : SplitOutsideBraces(options, ",")) {
    const std::string name = TrimBlanks(option);
    if (name == "printonlyused") S().only_used = true;
    if (name == "dua") S().always_long = true;
    if (name == "footnote") S().long_in_footnote = true;
  }
}

void CmdAcronym(int code) {
  getBracketParam();  // glossaries' options
  const std::string key = TrimBlanks(getBraceParam());
  if (key.empty()) return;
  AcronymsState& s = S();
  if (!s.entries.count(key)) ScanAhead();
  auto found = s.entries.find(key);
  std::string text;
  if (found == s.entries.end()) {
    // LaTeX shows the key itself, and so do we
    if (s.warned.insert(key).second) diagnostics(1, "Acronym <%s> is not defined", key.c_str());
    text = key;
  } else {
    text = Shown(found->second, code);
  }
  if (code & acronym::kCapital) text = Capitalised(text);
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
  ConvertString(text);
}

void CmdAcronymDefinition(int code) {
  Define(code, ReadDefinition(code, getBraceParam, getBracketParam));
}

void CmdAcronymOther(int code) {
  AcronymsState& s = S();
  switch (code) {
    case acronym::kMarkUsed:
    case acronym::kReset: {
      const std::string keys = getBraceParam();
      for (const std::string& key : SplitOutsideBraces(keys, ",")) {
        auto found = s.entries.find(TrimBlanks(key));
        if (found != s.entries.end()) found->second.used = code == acronym::kMarkUsed;
      }
      break;
    }
    case acronym::kResetAll:
      for (auto& entry : s.entries) entry.second.used = false;
      break;
    case acronym::kPrintList: {
      getBracketParam();  // the list's options
      ScanAhead();
      CmdEndParagraph(0);
      WriteListHeading("ACRONYMNAME");
      // glossaries and acro list only the entries the document shows
      const bool only_used = s.only_used;
      s.only_used = true;
      WriteList(s.order);
      s.only_used = only_used;
      break;
    }
    case acronym::kSetup:
      getBracketParam();
      getBraceParam();
      break;
    default: break;
  }
}

void CmdAcronymEnvironment(int code) {
  if (!(code & ON)) return;
  getBracketParam();  // the widest short form, for the labels' width
  const std::string body = getEnvironmentText("acronym");
  // The entries define what they list, in their order.
  std::vector<std::string> keys;
  ScanTextCommands(body, [&keys](const std::string& name, const std::string& text, size_t& at) {
    if (name != "acro" && name != "acroplural") return true;
    if (at < text.size() && text[at] == '*') ++at;
    const int code = name == "acro" ? acronym::kAcro : acronym::kAcroPlural;
    const DefinitionArguments args = DefineFrom(code, text, at);
    if (code == acronym::kAcro) keys.push_back(args.key);
    return true;
  });
  CmdEndParagraph(0);
  WriteList(keys);
}
