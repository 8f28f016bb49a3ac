#include "theorems.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "body.h"
#include "converter.h"
#include "cfg.h"
#include "commands.h"
#include "convert.h"
#include "counters.h"
#include "definitions.h"
#include "paragraphs.h"
#include "parser.h"
#include "util.h"
#include "xref.h"

namespace {

// How a theorem looks: amsthm's \newtheoremstyle and thmtools'
// \declaretheoremstyle give the fonts and the punctuation after the heading.
struct TheoremStyle {
  std::string head_font;  // the RTF font words of the heading ("\\b ")
  bool body_italic = false;
  std::string punct = ".";  // LaTeX text after the heading and its note
};

// amsthm's own styles.
TheoremStyle Plain() { return {"\\b ", true, "."}; }
TheoremStyle Definition() { return {"\\b ", false, "."}; }
TheoremStyle Remark() { return {"\\i ", false, "."}; }

struct Theorem {
  std::string title;    // LaTeX text, converted where the heading is written
  std::string counter;  // empty: unnumbered
  TheoremStyle style;
};

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct TheoremsState {
  std::unordered_map<std::string, Theorem> g_theorems;
  // The styles the document declared, by name.
  std::unordered_map<std::string, TheoremStyle> styles;
  TheoremStyle g_current_style = Plain();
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

  const TheoremStyle& style = theorem.style;
  fprintRTF("{%s", style.head_font.c_str());
  ConvertString(theorem.title);
  if (!number.empty()) {
    fprintRTF(" ");
    if (label) fprintRTF("{\\*\\bkmkstart LBL_%s}", bookmark.c_str());
    fprintRTF("%s", number.c_str());
    if (label) fprintRTF("{\\*\\bkmkend LBL_%s}", bookmark.c_str());
  }
  fprintRTF("}");
  WriteNote(note);
  if (!style.punct.empty()) {
    fprintRTF("{%s", style.head_font.c_str());
    // Plain punctuation as it stands: the converter's ": " would double
    // the blank after the heading.
    if (style.punct.find_first_of("\\{}$%~") == std::string::npos) {
      for (char c : style.punct) putRtfChar(c);
    } else {
      ConvertString(style.punct);
    }
    fprintRTF("}");
  }
  if (label) {
    fprintRTF("{\\v{\\*\\bkmkstart PR_%s}", bookmark.c_str());
    fprintRTF("{\\*\\bkmkend PR_%s}}", bookmark.c_str());
  }
  fprintRTF(" ");
  // the environment's own group ends the italic body
  if (style.body_italic) fprintRTF("\\i ");
}

}  // namespace

namespace {

// Declares the theorem environment `name`: numbered on a counter of its
// own (within the counter `within`), on the counter of the theorem or
// counter `shared`, or not at all.
void DeclareTheorem(const std::string& name, const std::string& title, bool numbered,
                    const std::optional<std::string>& shared,
                    const std::optional<std::string>& within, const TheoremStyle& style) {
  if (name.empty()) return;
  Theorem theorem{title, std::string(), style};
  if (numbered && shared && !shared->empty()) {
    auto other = S().g_theorems.find(*shared);
    // a theorem's counter, or one of the document's own or a standard one
    theorem.counter = other != S().g_theorems.end() && !other->second.counter.empty()
                          ? other->second.counter
                          : *shared;
    if (!CounterExists(theorem.counter)) setCounter(theorem.counter, 0);
    // \thelem prints the number it shares, as LaTeX defines it
    if (existsDefinition("the" + name) < 0) newDefinition("the" + name, "\\the" + theorem.counter, 0);
  } else if (numbered) {
    theorem.counter = name;
    setCounter(name, 0);
    if (within && !within->empty()) NumberWithin(name, *within);
  }
  S().g_theorems[name] = theorem;
  diagnostics(3, "Theorem environment <%s> declared", name.c_str());
}

// The RTF font words of a LaTeX font declaration such as \normalfont\bfseries:
// bold, italic (slanted and emphasis too) and small capitals, each until a
// later declaration resets it. `italic`, when given, is set to whether the
// text is italic.
std::string FontWords(const std::string& fonts, bool* italic) {
  bool bold = false, slanted = false, caps = false;
  for (size_t at = fonts.find('\\'); at != std::string::npos; at = fonts.find('\\', at + 1)) {
    size_t end = at + 1;
    while (end < fonts.size() && IsLetter(fonts[end])) ++end;
    const std::string word = fonts.substr(at + 1, end - at - 1);
    if (word == "bfseries" || word == "bf" || word == "textbf") {
      bold = true;
    } else if (word == "mdseries") {
      bold = false;
    } else if (word == "itshape" || word == "it" || word == "slshape" || word == "sl" ||
               word == "em" || word == "emph" || word == "textit") {
      slanted = true;
    } else if (word == "upshape") {
      slanted = caps = false;
    } else if (word == "scshape" || word == "sc" || word == "textsc") {
      caps = true;
    } else if (word == "normalfont" || word == "rm" || word == "rmfamily") {
      bold = slanted = caps = false;
    }
  }
  if (italic) *italic = slanted;
  std::string words =
      std::string(bold ? "\\b" : "") + (slanted ? "\\i" : "") + (caps ? "\\scaps" : "");
  return words.empty() ? words : words + " ";
}

// The style \theoremstyle or style= names: a declared one, else amsthm's.
TheoremStyle StyleNamed(const std::string& name) {
  auto found = S().styles.find(name);
  if (found != S().styles.end()) return found->second;
  if (name == "definition") return Definition();
  if (name == "remark") return Remark();
  return Plain();  // plain, and styles no declaration names
}

// A key=value list: each key with its value (trimmed, unbraced), in order.
std::vector<std::pair<std::string, std::string>> Keys(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> keys;
  for (const std::string& item : SplitOutsideBraces(text, ",")) {
    const size_t eq = item.find('=');
    std::string key = TrimBlanks(item.substr(0, eq));
    if (key.empty()) continue;
    keys.emplace_back(key, eq == std::string::npos ? std::string() : Unbrace(item.substr(eq + 1)));
  }
  return keys;
}

}  // namespace

void CmdNewTheorem(int code) {
  std::string name = getBraceParam();
  std::optional<std::string> shared = getBracketParam();
  std::string title = getBraceParam();
  std::optional<std::string> within = shared ? std::nullopt : getBracketParam();
  DeclareTheorem(name, title, code == 1, shared, within, S().g_current_style);
}

void CmdTheoremStyle(int) { S().g_current_style = StyleNamed(TrimBlanks(getBraceParam())); }

void CmdNewTheoremStyle(int) {
  // {name}{space above}{space below}{body font}{indent}{head font}
  // {head punctuation}{space after the head}{head spec}
  std::string args[9];
  for (std::string& arg : args) arg = getBraceParam();
  TheoremStyle style;
  style.head_font = FontWords(args[5], nullptr);
  FontWords(args[3], &style.body_italic);
  style.punct = args[6];
  S().styles[TrimBlanks(args[0])] = style;
}

void CmdDeclareTheoremStyle(int) {
  std::optional<std::string> options = getBracketParam();
  const std::string name = TrimBlanks(getBraceParam());
  // thmtools starts from amsthm's plain style
  TheoremStyle style = Plain();
  for (const auto& [key, value] : Keys(options.value_or(""))) {
    if (key == "headfont") {
      style.head_font = FontWords(value, nullptr);
    } else if (key == "bodyfont") {
      FontWords(value, &style.body_italic);
    } else if (key == "headpunct") {
      style.punct = value;
    }
  }
  S().styles[name] = style;
}

void CmdDeclareTheorem(int) {
  std::optional<std::string> options = getBracketParam();
  const std::string name = TrimBlanks(getBraceParam());
  // newer thmtools also takes the options after the name
  if (!options) options = getBracketParam();
  std::string title = name;
  if (!title.empty() && title[0] >= 'a' && title[0] <= 'z')
    title[0] = static_cast<char>(title[0] - 'a' + 'A');
  bool numbered = true;
  std::optional<std::string> shared, within;
  TheoremStyle style = S().g_current_style;
  for (const auto& [key, value] : Keys(options.value_or(""))) {
    if (key == "name" || key == "title") {
      title = value;
    } else if (key == "numberwithin" || key == "parent" || key == "within") {
      within = value;
    } else if (key == "sibling" || key == "numberlike" || key == "sharenumber") {
      shared = value;
    } else if (key == "style") {
      style = StyleNamed(value);
    } else if (key == "numbered") {
      numbered = value != "no";
    }
    // refname, Refname, preheadhook ...: nothing the converter writes
  }
  DeclareTheorem(name, title, numbered, shared, within, style);
}

namespace {

// A chapter meant to be \input by a master file uses the master's theorem
// environments; the usual names are taken for theorems rather than text
// with no heading. They share one counter, within the chapter if there is one.
bool DeclareUsualTheorem(const std::string& name) {
  static constexpr struct {
    std::string_view name;
    const char* style;
  } kUsual[] = {
      {"theorem", "plain"},         {"lemma", "plain"},         {"corollary", "plain"},
      {"proposition", "plain"},     {"conjecture", "plain"},    {"claim", "plain"},
      {"definition", "definition"}, {"example", "definition"},  {"exercise", "definition"},
      {"remark", "remark"},         {"note", "remark"},
  };
  for (const auto& usual : kUsual) {
    if (name != usual.name) continue;
    std::string title = name;
    title[0] = static_cast<char>(title[0] - 'a' + 'A');
    if (!CounterExists("theorem")) {
      setCounter("theorem", 0);
      if (CounterExists("chapter") && getCounter("chapter") > 0) NumberWithin("theorem", "chapter");
    }
    S().g_theorems[name] = Theorem{title, "theorem", StyleNamed(usual.style)};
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

