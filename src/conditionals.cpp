#include "conditionals.h"

#include <optional>
#include <unordered_map>

#include "cfg.h"
#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "definitions.h"
#include "parser.h"
#include "util.h"

namespace {

// A branch being skipped: what ends it, and how deep the conditionals
// inside it nest.
enum class SkipTo { kElseOrFi, kFi, kCase };
struct Skip {
  bool active = false;
  SkipTo to = SkipTo::kFi;
  int depth = 0;
  long cases = 0;  // \or to pass before the branch of an \ifcase
};

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct ConditionalsState {
  // The \newif switches by name without "if"; the engine tests of
  // pdflatex, which the documents we read are written for, are set as it
  // sets them.
  std::unordered_map<std::string, bool> switches = {
      {"pdf", true}, {"xetex", false}, {"luatex", false}, {"vtex", false}};
  Skip skip;
  bool undecided_warned = false;
};

ConditionalsState* NewState(ConditionalsState*) { return new ConditionalsState(); }
void DeleteState(ConditionalsState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
ConditionalsState& S() { return *ActiveConverter().conditionals; }

// Names that begin with "if" but are macros with arguments, not
// conditionals ended by \fi.
bool IsArgumentTest(const std::string& name) {
  static const char* const kNames[] = {
      "iff",        "ifthenelse", "iflanguage", "ifdef",      "ifundef",    "ifbool",
      "iftoggle",   "ifstrequal", "ifblank",    "ifboolexpr", "ifnumcomp",  "ifdimcomp",
      "ifdefempty", "ifstrempty", "ifnumequal", "ifdefstring", "ifcsdef",   "ifcsundef",
      "ifdefmacro", "ifcsmacro",  "ifnumodd",   "ifdefined@", "iffileexists",
      // KOMA-Script's inner footer and page test
      "ifoot", "ifthispageodd"};
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

// Whether the name opens a conditional that a \fi ends.
bool OpensConditional(const std::string& name) {
  return name.size() > 2 && name.compare(0, 2, "if") == 0 && !IsArgumentTest(name);
}

// Reads on through the branch being skipped, to the \else, \or or \fi that
// ends it, or to the end of the text (the skip then stays pending).
void SkipBranch() {
  for (;;) {
    char c = getTexChar();
    if (c == '\0') return;
    if (c != '\\') continue;
    char d = getRawTexChar();
    if (!IsNameLetter(d)) continue;  // "\\", "\%": one character, no name
    std::string name;
    while (IsNameLetter(d)) {
      name += d;
      d = getRawTexChar();
    }
    ungetTexChar(d);
    if (OpensConditional(name)) {
      ++S().skip.depth;
    } else if (name == "fi") {
      if (S().skip.depth-- == 0) break;
    } else if (S().skip.depth == 0 && name == "else" && S().skip.to != SkipTo::kFi) {
      break;
    } else if (S().skip.depth == 0 && name == "or" && S().skip.to == SkipTo::kCase) {
      if (--S().skip.cases <= 0) break;
    }
  }
  S().skip.active = false;
  skipSpaces();
}

void StartSkip(SkipTo to, long cases = 0) {
  S().skip = Skip{true, to, 0, cases};
  SkipBranch();
}

// The first branch is converted when `value`; otherwise the one after \else.
void Choose(bool value) {
  if (!value) StartSkip(SkipTo::kElseOrFi);
}

void Undecided(const std::string& what) {
  if (!S().undecided_warned) {
    S().undecided_warned = true;
    diagnostics(1, "%s cannot be decided here: its first branch is converted (said once)",
                what.c_str());
  }
  Choose(true);
}

bool IsDefined(const std::string& name) {
  return IsKnownCommand(name) || SearchRtfCmd("\\" + name, CFG_IGNORE) != nullptr ||
         (name.compare(0, 2, "if") == 0 && S().switches.count(name.substr(2)) > 0);
}

// \ifx: characters are compared as they are, user commands by their text;
// a command and a character differ, and so do an undefined command and a
// defined one. Two different built-in commands are not known to differ.
std::optional<bool> SameMeaning(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const bool a_command = a.size() > 1 && a[0] == '\\';
  const bool b_command = b.size() > 1 && b[0] == '\\';
  if (!a_command || !b_command) return false;
  const std::string na = a.substr(1), nb = b.substr(1);
  std::optional<std::string> da = DefinitionText(na), db = DefinitionText(nb);
  if (da && db) return *da == *db;
  const bool a_defined = da || IsDefined(na), b_defined = db || IsDefined(nb);
  if (!a_defined && !b_defined) return true;  // both undefined are equal
  if (a_defined != b_defined) return false;
  return std::nullopt;
}

std::optional<char> ReadRelation() {
  skipSpaces();
  char c = getTexChar();
  if (c == '<' || c == '=' || c == '>') return c;
  ungetTexChar(c);
  return std::nullopt;
}

template <typename T>
std::optional<bool> Compare(const std::optional<T>& a, std::optional<char> relation,
                            const std::optional<T>& b) {
  if (!a || !relation || !b) return std::nullopt;
  if (*relation == '<') return *a < *b;
  if (*relation == '>') return *a > *b;
  return *a == *b;
}

void ChooseOrWarn(std::optional<bool> value, const char* what) {
  if (value)
    Choose(*value);
  else
    Undecided(what);
}

// The test of \ifthenelse: \equal, \boolean, \isundefined, a comparison of
// numbers, each perhaps after \not.
std::optional<bool> EvaluateTest(std::string test) {
  PushString(test);
  std::optional<bool> value;
  bool negate = false;
  std::string token = ReadToken();
  while (token == "\\not" || token == "\\NOT") {
    negate = !negate;
    token = ReadToken();
  }
  if (token == "\\equal") {
    std::string a = getBraceParam(), b = getBraceParam();
    value = a == b;
  } else if (token == "\\boolean") {
    auto found = S().switches.find(getBraceParam());
    if (found != S().switches.end()) value = found->second;
  } else if (token == "\\isundefined") {
    std::string name = getBraceParam();
    if (name.size() > 1) value = !IsDefined(name.substr(1));
  } else if (!token.empty()) {
    for (auto it = token.rbegin(); it != token.rend(); ++it) ungetTexChar(*it);
    std::optional<long> a = ReadTexNumber();
    std::optional<char> relation = ReadRelation();
    value = Compare(a, relation, ReadTexNumber());
  }
  skipSpaces();
  if (StillSource()) value.reset();  // more than one test: \and, \or ...
  PopSource();
  if (value && negate) value = !*value;
  return value;
}

// A branch given as an argument is read as if it stood in the text, so the
// commands in it can take what follows as their arguments.
void ConvertBranch(const std::string& text) { PushSourceText(text, CurrentLineNumber()); }

}  // namespace

void CmdIf(int code) {
  using namespace condition;
  switch (code) {
    case kTrue: Choose(true); break;
    case kFalse: Choose(false); break;
    case kSameMeaning: {
      std::string a = ReadToken();
      std::string b = ReadToken();
      ChooseOrWarn(SameMeaning(a, b), "\\ifx");
      break;
    }
    case kSameCharacter: {
      std::string a = ReadToken();
      std::string b = ReadToken();
      if (a.size() == 1 && b.size() == 1)
        Choose(a == b);
      else
        Undecided("\\if");
      break;
    }
    case kNumber: {
      std::optional<long> a = ReadTexNumber();
      std::optional<char> relation = ReadRelation();
      ChooseOrWarn(Compare(a, relation, ReadTexNumber()), "\\ifnum");
      break;
    }
    case kDimension: {
      std::optional<int> a = ReadTexDimension(false);
      std::optional<char> relation = ReadRelation();
      ChooseOrWarn(Compare(a, relation, ReadTexDimension(false)), "\\ifdim");
      break;
    }
    case kOdd: {
      std::optional<long> n = ReadTexNumber();
      ChooseOrWarn(n ? std::optional<bool>(*n % 2 != 0) : std::nullopt, "\\ifodd");
      break;
    }
    case kMathMode: Choose(GetTexMode() == MODE_MATH || GetTexMode() == MODE_DISPLAYMATH); break;
    case kVerticalMode: Choose(GetTexMode() == MODE_VERTICAL || GetTexMode() == MODE_INTERNAL_VERTICAL); break;
    case kHorizontalMode:
      Choose(GetTexMode() == MODE_HORIZONTAL || GetTexMode() == MODE_RESTRICTED_HORIZONTAL);
      break;
    case kInnerMode: Choose(GetTexMode() == MODE_RESTRICTED_HORIZONTAL); break;
    case kDefined: {
      std::string token = ReadToken();
      Choose(token.size() > 1 && token[0] == '\\' && IsDefined(token.substr(1)));
      break;
    }
    case kDefinedName: {
      std::string name = getTexUntil("\\endcsname", false);
      ReadToken();  // \endcsname
      Choose(IsDefined(name));
      break;
    }
    case kCase: {
      std::optional<long> n = ReadTexNumber();
      if (!n) {
        Undecided("\\ifcase");
      } else if (*n != 0) {
        StartSkip(SkipTo::kCase, *n);
      }
      break;
    }
    default:  // kBoxOrFile
      ReadToken();
      Undecided("A test of a box or a file");
      break;
  }
}

void CmdElseFi(int code) {
  // The branch converted so far ends: the others up to \fi are skipped.
  if (code != 2) StartSkip(SkipTo::kFi);
}

void CmdNewIf(int) {
  std::string name = ReadToken();
  if (name.size() > 3 && name.compare(0, 3, "\\if") == 0) S().switches[name.substr(3)] = false;
}

void CmdIfThenElse(int) {
  std::string test = getBraceParam();
  std::string then_text = getBraceParam();
  std::string else_text = getBraceParam();
  std::optional<bool> value = EvaluateTest(test);
  if (!value) {
    Undecided("\\ifthenelse{" + test + "}");
    value = true;
  }
  ConvertBranch(*value ? then_text : else_text);
}

void CmdBoolean(int code) {
  std::string name = getBraceParam();
  if (code == 1) {
    S().switches.emplace(name, false);
  } else {
    std::string value = getBraceParam();
    S().switches[name] = value == "true";
  }
}

void CmdAtIf(int code) {
  bool value = false;
  if (code == 1) {
    value = !IsDefined(getBraceParam());
  } else if (code == 2) {
    std::string wanted = ReadToken();
    std::string then_text = getBraceParam();
    std::string else_text = getBraceParam();
    char next = getNonBlank();
    ungetTexChar(next);
    ConvertBranch(std::string(1, next) == wanted ? then_text : else_text);
    return;
  } else {
    char next = getNonBlank();
    value = next == '*';
    if (!value) ungetTexChar(next);
  }
  std::string then_text = getBraceParam();
  std::string else_text = getBraceParam();
  ConvertBranch(value ? then_text : else_text);
}

bool TryConditionalName(const std::string& name) {
  auto set = [&](size_t suffix, bool value) {
    if (name.size() <= suffix) return false;
    auto found = S().switches.find(name.substr(0, name.size() - suffix));
    if (found == S().switches.end()) return false;
    found->second = value;
    return true;
  };
  if (name.size() > 4 && name.compare(name.size() - 4, 4, "true") == 0 && set(4, true)) return true;
  if (name.size() > 5 && name.compare(name.size() - 5, 5, "false") == 0 && set(5, false))
    return true;
  if (name.compare(0, 2, "if") != 0) return false;
  auto found = S().switches.find(name.substr(2));
  if (found != S().switches.end()) {
    Choose(found->second);
    return true;
  }
  if (!OpensConditional(name)) return false;
  Undecided("\\" + name);
  return true;
}

bool ConditionalSkipPending() { return S().skip.active; }

const bool& ConditionalSkipPendingFlag() { return S().skip.active; }

void ResumeConditionalSkip() { SkipBranch(); }
