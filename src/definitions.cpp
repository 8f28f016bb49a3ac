#include "definitions.h"

#include <array>
#include <bitset>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bounds.h"
#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "driver.h"
#include "parser.h"
#include "util.h"

static void expandmacro(const std::string& text, int params,
                        const std::optional<std::string>& first_default);

namespace {

// Documents such as theses define hundreds of macros; the limit only guards
// against a runaway that defines without end.

bool IsLetter(char c) { return IsNameLetter(c); }

// Whether `text` ends in a command name of letters (an odd run of
// backslashes before them: "\\\\x" is a line break and a letter).
bool EndsInControlWord(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && IsLetter(text[end - 1])) --end;
  if (end == text.size()) return false;
  size_t slashes = 0;
  while (end > slashes && text[end - 1 - slashes] == '\\') ++slashes;
  return slashes % 2 == 1;
}

struct DefinitionT {
  std::string name;
  std::string def;
  int params = 0;
  std::optional<std::string> first_default;  // [default] of an optional #1
  bool at_letter = false;  // made after \makeatletter: '@' is a letter in it
  std::string command = "\\" + name;  // what its expansions are known by
};

struct NewEnvironmentT {
  std::string name;
  std::string begdef;
  std::string enddef;
  int params = 0;
  std::optional<std::string> first_default;
  bool at_letter = false;
  // what the expansions of its begin and end are known by
  std::string begin_command = "\\begin{" + name + "}";
  std::string end_command = "\\end{" + name + "}";
};

// Expands with '@' a letter when the definition was made so: TeX read
// its names then, not where it is used.
void ExpandWithLetters(bool at_letter, const std::string& text, int params,
                       const std::optional<std::string>& first_default) {
  const bool saved = AtLetter();
  if (at_letter) SetAtLetter(true);
  expandmacro(text, params, first_default);
  SetAtLetter(saved);
}

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct DefinitionsState {
  // Deques: an entry stays where it is while more are made, so the index
  // below keys on its name, and an expansion names the macro by its entry's
  // text, even when the macro defines others.
  std::deque<DefinitionT> Definitions;
  std::deque<NewEnvironmentT> NewEnvironments;

  // Name to the first entry of that name: every command dispatched is looked
  // up here, so the lookup must not walk the whole table.
  std::unordered_map<std::string_view, int> g_first_definition;
  // A bit for each name defined (see NameBit), set with the index entry:
  // nearly every command read is no definition, and the bit tells most of
  // them so before the index is asked.
  std::bitset<4096> defined_bits;
  std::unordered_map<std::string_view, int> g_first_environment;
  // The same for the environments: every \begin and \end asks.
  std::bitset<4096> environment_bits;
  // What \let\a\b made of names that are no user command: \a stands for \b.
  std::unordered_map<std::string, std::string> let_aliases;
};

DefinitionsState* NewState(DefinitionsState*) { return new DefinitionsState(); }
void DeleteState(DefinitionsState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
DefinitionsState& S() { return *ActiveConverter().definitions; }

int iDefinitionCount() { return static_cast<int>(S().Definitions.size()); }
int iNewEnvironmentCount() { return static_cast<int>(S().NewEnvironments.size()); }

// The walk with a trace of every entry passed over, for the most detailed
// trace level only.
template <typename Table>
int TracedLookup(const Table& table, std::string_view name) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].name == name) return static_cast<int>(i);
    Trace(6, "seeking=<", TraceText{name.data(), name.size()}, ">, i=", static_cast<int>(i),
          ", current=<", TraceString(table[i].name), ">");
  }
  return -1;
}

// The bit of `name` in DefinitionsState::defined_bits and environment_bits:
// from its length and its first and last letters, which tell most command
// names apart.
size_t NameBit(std::string_view name) {
  if (name.empty()) return 0;
  return (name.size() * 263 + static_cast<unsigned char>(name.front()) * 31 +
          static_cast<unsigned char>(name.back())) &
         4095;
}

int FirstIndex(const std::unordered_map<std::string_view, int>& index, std::string_view name) {
  auto found = index.find(name);
  return found == index.end() ? -1 : found->second;
}

// The optional [n] of \newcommand and \newenvironment: only its first
// character counts.
int ReadParamCount() {
  std::optional<std::string> count = getBracketParam();
  if (!count) return 0;
  if (count->empty() || (*count)[0] < '0' || (*count)[0] > '9')
    diagnostics(0, "non-numeric number of parameters in newcommand");
  return (*count)[0] - '0';
}

// The [default] after the count, which makes the first argument optional;
// left unread it would be taken for the definition's text.
std::optional<std::string> ReadFirstDefault(int params) {
  std::optional<std::string> first_default = getBracketParam();
  if (params <= 0) return std::nullopt;
  return first_default;
}

// \csname NAME\endcsname becomes \NAME: "csname" goes, and so do the blanks
// after it, which end the control word and were never text.
void JoinCsname(std::string& text) {
  size_t at = 0;
  while ((at = text.find("\\csname", at)) != std::string::npos) {
    size_t end = at + 7;
    while (end < text.size() && text[end] == ' ') ++end;
    text.erase(at + 1, end - at - 1);
    ++at;
  }
  at = 0;
  while ((at = text.find("\\endcsname", at)) != std::string::npos) text.erase(at, 10);
}

}  // namespace

namespace {

// existsDefinition past its bit: out of line, so that the answer for a name
// never defined, nearly every name asked, takes few steps.
__attribute__((noinline)) int DefinitionIndex(std::string_view name) {
  if (Flags().verbosity_level >= 6) return TracedLookup(S().Definitions, name);
  return FirstIndex(S().g_first_definition, name);
}

}  // namespace

int existsDefinition(std::string_view name) {
  // the traced walk is asked of every name, whatever its bit
  if (!S().defined_bits[NameBit(name)] && Flags().verbosity_level < 6) return -1;
  return DefinitionIndex(name);
}

std::optional<std::string> DefinitionText(const std::string& name) {
  if (!S().defined_bits[NameBit(name)]) return std::nullopt;
  int index = FirstIndex(S().g_first_definition, name);
  if (index < 0) return std::nullopt;
  return S().Definitions[static_cast<size_t>(index)].def;
}

namespace {

// A sectioning command made with the kernel's \@startsection is LaTeX's
// heading of that kind in another look: the name keeps (or becomes) our
// heading, since a macro's text cannot read the title that follows it.
// Whether `def` is such a definition; the alias is made then.
bool TakenAsHeading(const std::string& name, const std::string& def, int params) {
  static const char* const kHeadings[] = {"part",          "chapter",   "section", "subsection",
                                          "subsubsection", "paragraph", "subparagraph"};
  if (params > 0) return false;
  const size_t start = def.find_first_not_of(" \t\n");
  if (start == std::string::npos || def.compare(start, 14, "\\@startsection") != 0) return false;
  const size_t open = def.find('{', start);
  const size_t close = def.find('}', open);
  if (open == std::string::npos || close == std::string::npos) return false;
  const std::string kind = TrimBlanks(def.substr(open + 1, close - open - 1));
  std::string heading = "section";
  for (const char* known : kHeadings)
    if (kind == known) heading = known;
  if (name == heading)
    S().let_aliases.erase(name);
  else
    S().let_aliases[name] = heading;
  diagnostics(3, "\\%s is made with \\@startsection: taken as \\%s", name.c_str(), heading.c_str());
  return true;
}

}  // namespace

void newDefinition(const std::string& name, const std::string& def, int params,
                   const std::optional<std::string>& first_default) {
  if (TakenAsHeading(name, def, params)) return;
  const int index = iDefinitionCount();
  S().Definitions.push_back({name, def, params, first_default, AtLetter()});
  S().g_first_definition.emplace(S().Definitions.back().name, index);
  S().defined_bits.set(NameBit(name));
}

void renewDefinition(const std::string& name, const std::string& def, int params,
                     const std::optional<std::string>& first_default) {
  if (TakenAsHeading(name, def, params)) return;
  int index = existsDefinition(name);
  if (index < 0) {
    newDefinition(name, def, params, first_default);
    diagnostics(1, "No existing definition for \\%s", name.c_str());
    return;
  }
  S().Definitions[index].def = def;
  S().Definitions[index].params = params;
  S().Definitions[index].first_default = first_default;
  S().Definitions[index].at_letter = AtLetter();
}

void expandDefinition(int index) {
  if (index < 0 || index >= iDefinitionCount()) return;
  // No copy: the entry is read only until its text is converted, which
  // converts a copy, and the expansion may redefine the macro then; its
  // name stays, for the expansion's bounds.
  const DefinitionT& entry = S().Definitions[static_cast<size_t>(index)];
  diagnostics(5, "expandDefinition name=<%s> def=<%s>", entry.name.c_str(), entry.def.c_str());
  MacroExpansion expansion(entry.command);
  ExpandWithLetters(entry.at_letter, entry.def, entry.params, entry.first_default);
}

namespace {

// existsEnvironment past its bit, out of line as DefinitionIndex.
__attribute__((noinline)) int EnvironmentIndex(const std::string& name) {
  if (Flags().verbosity_level >= 6) return TracedLookup(S().NewEnvironments, name);
  return FirstIndex(S().g_first_environment, name);
}

}  // namespace

int existsEnvironment(const std::string& name) {
  if (!S().environment_bits[NameBit(name)] && Flags().verbosity_level < 6) return -1;
  return EnvironmentIndex(name);
}

void newEnvironment(const std::string& name, const std::string& begdef, const std::string& enddef,
                    int params, const std::optional<std::string>& first_default) {
  const int index = iNewEnvironmentCount();
  S().NewEnvironments.push_back({name, begdef, enddef, params, first_default, AtLetter()});
  S().g_first_environment.emplace(S().NewEnvironments.back().name, index);
  S().environment_bits.set(NameBit(name));
}

static void renewEnvironment(const std::string& name, const std::string& begdef,
                             const std::string& enddef, int params, const std::optional<std::string>& first_default) {
  int index = existsEnvironment(name);
  if (index < 0) {
    newEnvironment(name, begdef, enddef, params, first_default);
    diagnostics(1, "No existing \\newevironment{%s}", name.c_str());
    return;
  }
  S().NewEnvironments[index].begdef = begdef;
  S().NewEnvironments[index].enddef = enddef;
  S().NewEnvironments[index].params = params;
  S().NewEnvironments[index].first_default = first_default;
  S().NewEnvironments[index].at_letter = AtLetter();
}

void expandEnvironment(int index, int code) {
  if (index < 0 || index >= iNewEnvironmentCount()) return;
  // read only until its text is converted, as in expandDefinition
  const NewEnvironmentT& entry = S().NewEnvironments[static_cast<size_t>(index)];
  MacroExpansion expansion(code == 1 ? entry.begin_command : entry.end_command);
  if (code == 1) {
    diagnostics(4, "\\begin{%s} <%s>", entry.name.c_str(), entry.begdef.c_str());
    ExpandWithLetters(entry.at_letter, entry.begdef, entry.params, entry.first_default);
  } else {
    diagnostics(4, "\\end{%s} <%s>", entry.name.c_str(), entry.enddef.c_str());
    ExpandWithLetters(entry.at_letter, entry.enddef, 0, std::nullopt);
  }
}

static void expandmacro(const std::string& text, int params,
                        const std::optional<std::string>& first_default) {
  diagnostics(5, "expandmacro macro=<%s>, params=%d", text.c_str(), params);
  if (params <= 0) {
    ConvertString(text);
    return;
  }

  // #1 to #9 can stand in the text; a \def may read more arguments
  std::array<std::string, 9> args;
  size_t args_size = 0;
  for (int i = 1; i <= params; ++i) {
    std::string arg;
    if (i == 1 && first_default) {
      std::optional<std::string> given = getBracketParam();
      arg = given ? std::move(*given) : *first_default;
    } else {
      arg = getBraceParam();
    }
    args_size += arg.size();
    diagnostics(6, "argument #%d <%s>", i, arg.c_str());
    if (i <= static_cast<int>(args.size())) args[static_cast<size_t>(i - 1)] = std::move(arg);
  }

  // The text as it stands, unless it names commands by \csname.
  std::string joined;
  const bool csname = text.find("csname") != std::string::npos;
  if (csname) {
    joined = text;
    JoinCsname(joined);
  }
  const std::string& macro = csname ? joined : text;

  // No length limit: a long expansion is converted whole rather than cut.
  std::string expanded;
  expanded.reserve(macro.size() + args_size);
  size_t from = 0;
  for (;;) {
    size_t hash = macro.find('#', from);
    if (hash == std::string::npos) {
      expanded.append(macro, from, std::string::npos);
      break;
    }
    expanded.append(macro, from, hash - from);
    if (hash + 1 >= macro.size()) break;  // a trailing # is dropped
    char digit = macro[hash + 1];
    if (digit >= '1' && digit <= '9' && digit - '0' <= params) {
      const std::string& arg = args[digit - '1'];
      // \lvert#1 with #1 = I is \lvert then I, not a command \lvertI
      if (!arg.empty() && IsLetter(arg[0]) && EndsInControlWord(expanded)) expanded += ' ';
      expanded += arg;
    }
    from = hash + 2;
  }

  diagnostics(4, "expandmacro expanded=<%s>", expanded.c_str());
  ConvertString(expanded);
}

void CmdNewDef(int code) {
  std::string name;
  int params = 0;
  std::optional<std::string> first_default;
  std::string def;

  if (code == 3) {
    std::optional<std::string> command = getSimpleCommand();
    if (!command || command->empty() || (*command)[0] != '\\') {
      diagnostics(1, "Definition does not start with '\\' skipping");
      return;
    }
    name = command->substr(1);
    // The parameter text: each digit before the body is one argument.
    char c;
    while ((c = getTexChar()) != '{' && c != '\0')
      if (c >= '0' && c <= '9') ++params;
    ungetTexChar(c);
    def = getBraceParam();
  } else {
    name = getBraceParam();
    if (!name.empty()) name.erase(0, 1);  // the backslash of {\foo}
    params = ReadParamCount();
    first_default = ReadFirstDefault(params);
    def = getBraceParam();
  }

  diagnostics(3, "CmdNewDef name=<%s> param=%d def=<%s>", name.c_str(), params, def.c_str());
  // \providecommand leaves a command that exists as it is, ours included.
  if (code == 4 && IsKnownCommand(name)) return;
  // \DeclareRobustCommand defines, or redefines without a word
  if (code == 2 || (code == 5 && existsDefinition(name) >= 0))
    renewDefinition(name, def, params, first_default);
  else
    newDefinition(name, def, params, first_default);
}

void CmdNewEnvironment(int code) {
  std::string name = getBraceParam();
  int params = ReadParamCount();
  std::optional<std::string> first_default = ReadFirstDefault(params);
  std::string begdef = getBraceParam();
  std::string enddef = getBraceParam();
  diagnostics(3, "CmdNewEnvironment name=<%s> param=%d", name.c_str(), params);
  diagnostics(3, "CmdNewEnvironment begdef=<%s>", begdef.c_str());
  diagnostics(3, "CmdNewEnvironment enddef=<%s>", enddef.c_str());
  if (code == 2)
    renewEnvironment(name, begdef, enddef, params, first_default);
  else
    newEnvironment(name, begdef, enddef, params, first_default);
}

void CmdIgnoreDef(int) {
  char c;
  do {
    c = getTexChar();
  } while (c != '{' && c != '\0');
  if (c == '{') parseBrace();
}

void CmdLet(int) {
  // \let\a\b, \let\a=\b and \let\a = \b alike
  std::string target = ReadToken();
  skipSpaces();
  char c = getTexChar();
  if (c == '=') {
    skipSpaces();
  } else {
    ungetTexChar(c);
  }
  std::string source = ReadToken();
  if (target.size() < 2 || target[0] != '\\' || source.size() < 2 || source[0] != '\\') return;
  const std::string name = target.substr(1), meaning = source.substr(1);
  if (name == meaning) return;
  int index = existsDefinition(meaning);
  if (index >= 0) {
    // a copy of the definition as it stands now, as TeX makes it
    const DefinitionT copy = S().Definitions[static_cast<size_t>(index)];
    if (existsDefinition(name) >= 0)
      renewDefinition(name, copy.def, copy.params, copy.first_default);
    else
      newDefinition(name, copy.def, copy.params, copy.first_default);
    S().Definitions[static_cast<size_t>(existsDefinition(name))].at_letter = copy.at_letter;
    S().let_aliases.erase(name);
    return;
  }
  auto further = S().let_aliases.find(meaning);
  S().let_aliases[name] = further != S().let_aliases.end() ? further->second : meaning;
}

namespace {

// LetAlias once a \let has made an alias: out of line, since it is asked
// of every command and most documents make none.
__attribute__((noinline)) const std::string* FindLetAlias(std::string_view name) {
  const auto& aliases = S().let_aliases;
  auto found = aliases.find(std::string(name));
  return found == aliases.end() ? nullptr : &found->second;
}

}  // namespace

const std::string* LetAlias(std::string_view name) {
  return S().let_aliases.empty() ? nullptr : FindLetAlias(name);
}

void CmdChardef(int) {
  std::string name = ReadToken();
  skipSpaces();
  char c = getTexChar();
  if (c != '=') ungetTexChar(c);
  std::optional<long> code = ReadTexNumber();
  if (name.size() < 2 || name[0] != '\\' || !code) return;
  // the character itself, as \char writes it
  newDefinition(name.substr(1), "\\char" + std::to_string(*code), 0);
}

void CmdMakeAt(int code) { SetAtLetter(code == 1); }

bool DefinitionOf(const std::string& name, std::string& text, int& params,
                  std::optional<std::string>& first_default) {
  const int i = existsDefinition(name);
  if (i < 0) return false;
  const DefinitionT& d = S().Definitions[static_cast<size_t>(i)];
  text = d.def;
  params = d.params;
  first_default = d.first_default;
  return true;
}

void CmdDeclareMathOperator(int code) {
  std::string name = getBraceParam();
  if (!name.empty() && name[0] == '\\') name.erase(0, 1);
  const std::string text = getBraceParam();
  if (name.empty()) return;
  newDefinition(name, (code == 1 ? "\\operatorname*{" : "\\operatorname{") + text + "}", 0);
}
