#include "theorems.h"

#include <optional>
#include <string>
#include <unordered_map>

#include "converter.h"
#include "cfg.h"
#include "commands.h"
#include "convert.h"
#include "counters.h"
#include "definitions.h"
#include "funct1.h"
#include "parser.h"
#include "util.h"
#include "xref.h"

namespace {

enum TheoremStyle { STYLE_PLAIN, STYLE_DEFINITION, STYLE_REMARK };

struct Theorem {
  std::string title;    // LaTeX text, converted where the heading is written
  std::string counter;  // empty: unnumbered
  TheoremStyle style;
};

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct TheoremsState {
  std::unordered_map<std::string, Theorem> g_theorems;
  TheoremStyle g_current_style = STYLE_PLAIN;
};

TheoremsState* NewState(TheoremsState*) { return new TheoremsState(); }
void DeleteState(TheoremsState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
TheoremsState& S() { return *ActiveConverter().theorems; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A \label right at the start of the body (blanks before it allowed): its
// text, consumed. Anything else is left in the input as it was.
std::optional<std::string> ReadLeadingLabel() {
  char c = getNonBlank();
  if (c != '\\') {
    ungetTexChar(c);
    return std::nullopt;
  }
  std::string name;
  char next = getRawTexChar();
  while (IsLetter(next) && name.size() < 6) {
    name += next;
    next = getRawTexChar();
  }
  ungetTexChar(next);
  if (name == "label" && !IsLetter(next)) {
    std::string label = getBraceParam();
    // the line end after it is the one the heading already ends in
    char after = getTexChar();
    while (after == ' ') after = getTexChar();
    if (after == '\n') {
      char next = getTexChar();
      ungetTexChar(next);
      if (next == '\n') ungetTexChar(after);  // a blank line stays a paragraph end
    } else {
      ungetTexChar(after);
    }
    return label;
  }
  for (auto it = name.rbegin(); it != name.rend(); ++it) ungetTexChar(*it);
  ungetTexChar('\\');
  return std::nullopt;
}

// The opening of a theorem or proof: a paragraph of its own, flush left.
void StartHeading() {
  CmdEndParagraph(0);
  CmdIndent(1);
  CmdStartParagraph(0);
}

void WriteNote(const std::optional<std::string>& note) {
  if (!note) return;
  fprintRTF(" (");
  ConvertString(*note);
  fprintRTF(")");
}

void BeginTheorem(const Theorem& theorem) {
  std::optional<std::string> note = getBracketParam();
  std::optional<std::string> label = ReadLeadingLabel();
  if (label && label->empty()) label.reset();  // \label{} marks nothing
  StartHeading();

  std::string number;  // RTF
  if (!theorem.counter.empty()) {
    StepCounter(theorem.counter);
    // LaTeX's own number, where it wrote one, is the one the text refers to;
    // it is text, and may hold braces or backslashes.
    std::optional<std::string> aux = label ? ScanAux("newlabel", *label, 1) : std::nullopt;
    if (aux && !aux->empty()) {
      PushOutputCapture();
      for (char c : *aux) putRtfSourceChar(c);
      number = PopOutputCapture();
    } else {
      number = CounterText(theorem.counter);
    }
  }
  const std::string bookmark = label ? strdup_nobadchars(*label) : std::string();

  fprintRTF(theorem.style == STYLE_REMARK ? "{\\i " : "{\\b ");
  ConvertString(theorem.title);
  if (!number.empty()) {
    fprintRTF(" ");
    if (label) fprintRTF("{\\*\\bkmkstart LBL_%s}", bookmark.c_str());
    fprintRTF("%s", number.c_str());
    if (label) fprintRTF("{\\*\\bkmkend LBL_%s}", bookmark.c_str());
  }
  fprintRTF("}");
  WriteNote(note);
  fprintRTF(theorem.style == STYLE_REMARK ? "{\\i .}" : "{\\b .}");
  if (label) {
    fprintRTF("{\\v{\\*\\bkmkstart PR_%s}", bookmark.c_str());
    fprintRTF("{\\*\\bkmkend PR_%s}}", bookmark.c_str());
  }
  fprintRTF(" ");
  // the environment's own group ends the italic body
  if (theorem.style == STYLE_PLAIN) fprintRTF("\\i ");
}

}  // namespace

void CmdNewTheorem(int code) {
  std::string name = getBraceParam();
  std::optional<std::string> shared = getBracketParam();
  std::string title = getBraceParam();
  std::optional<std::string> within = shared ? std::nullopt : getBracketParam();
  if (name.empty()) return;

  Theorem theorem{title, std::string(), S().g_current_style};
  if (code == 1) {
    if (shared) {
      auto other = S().g_theorems.find(*shared);
      // a theorem's counter, or one of the document's own or a standard one
      theorem.counter = other != S().g_theorems.end() && !other->second.counter.empty()
                            ? other->second.counter
                            : *shared;
      if (!CounterExists(theorem.counter)) setCounter(theorem.counter, 0);
      // \thelem prints the number it shares, as LaTeX defines it
      if (existsDefinition("the" + name) < 0) newDefinition("the" + name, "\\the" + theorem.counter, 0);
    } else {
      theorem.counter = name;
      setCounter(name, 0);
      if (within) NumberWithin(name, *within);
    }
  }
  S().g_theorems[name] = theorem;
  diagnostics(3, "Theorem environment <%s> declared", name.c_str());
}

void CmdTheoremStyle(int) {
  std::string style = getBraceParam();
  if (style == "definition")
    S().g_current_style = STYLE_DEFINITION;
  else if (style == "remark")
    S().g_current_style = STYLE_REMARK;
  else
    S().g_current_style = STYLE_PLAIN;  // plain, and styles of the document's own
}

namespace {

// A chapter meant to be \input by a master file uses the master's theorem
// environments; the usual names are taken for theorems rather than text
// with no heading. They share one counter, within the chapter if there is one.
bool DeclareUsualTheorem(const std::string& name) {
  static const struct {
    const char* name;
    TheoremStyle style;
  } kUsual[] = {
      {"theorem", STYLE_PLAIN},       {"lemma", STYLE_PLAIN},         {"corollary", STYLE_PLAIN},
      {"proposition", STYLE_PLAIN},   {"conjecture", STYLE_PLAIN},    {"claim", STYLE_PLAIN},
      {"definition", STYLE_DEFINITION}, {"example", STYLE_DEFINITION},
      {"exercise", STYLE_DEFINITION}, {"remark", STYLE_REMARK},       {"note", STYLE_REMARK},
  };
  for (const auto& usual : kUsual) {
    if (name != usual.name) continue;
    std::string title = name;
    title[0] = static_cast<char>(title[0] - 'a' + 'A');
    if (!CounterExists("theorem")) {
      setCounter("theorem", 0);
      if (CounterExists("chapter") && getCounter("chapter") > 0) NumberWithin("theorem", "chapter");
    }
    S().g_theorems[name] = Theorem{title, "theorem", usual.style};
    diagnostics(1, "Environment <%s> not declared: taken for a theorem", name.c_str());
    return true;
  }
  return false;
}

}  // namespace

bool TheoremEnvironment(const std::string& name, bool begin) {
  auto found = S().g_theorems.find(name);
  if (found == S().g_theorems.end()) {
    if (!begin || !DeclareUsualTheorem(name)) return false;
    found = S().g_theorems.find(name);
  }
  if (begin)
    BeginTheorem(found->second);
  else
    CmdEndParagraph(0);
  return true;
}

void CmdProof(int code) {
  if (code & ON) {
    std::optional<std::string> title = getBracketParam();
    StartHeading();
    fprintRTF("{\\i ");
    if (title)
      ConvertString(*title);
    else
      ConvertBabelName("PROOFNAME");
    fprintRTF(".} ");
    ungetTexChar(getNonBlank());  // the heading's blank is written
  } else {
    // the end-of-proof sign closes the last line; after a display it has one
    if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
    fprintRTF("\\~\\u8718?");
    CmdEndParagraph(0);
  }
}

