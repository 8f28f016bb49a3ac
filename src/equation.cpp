#include "equation.h"

#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "counters.h"
#include "driver.h"
#include "fieldsep.h"
#include "fonts.h"
#include "funct1.h"
#include "lengths.h"
#include "parser.h"
#include "util.h"

namespace {

// A formula at the start of a paragraph begins the paragraph, so its
// formatting is written before the formula's group opens.
void StartParagraphIfVertical() {
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
}

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct EquationState {
  // The RTF group depth before each group a formula opened that is still
  // waiting for its closer: "$" or \( (inline), "$$" or \[ (displays), \left
  // and \begin{array} (fields, three groups each). A closer with none waiting
  // writes nothing, and one whose groups a stray brace has closed already
  // writes no closing brace, so no closer ends a group opened before its
  // opener.
  std::vector<int> g_open_inline;
  std::vector<int> g_open_displays;
  std::vector<int> g_open_lefts;
  std::vector<int> g_open_arrays;
};

EquationState* NewState(EquationState*) { return new EquationState(); }
void DeleteState(EquationState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
EquationState& S() { return *ActiveConverter().equation; }

void Opened(std::vector<int>& open) { open.push_back(RtfGroupDepth()); }

// Takes the innermost waiting opener; true when its `groups` are all still open.
bool TakeOpener(std::vector<int>& open, int groups) {
  const int depth = open.back();
  open.pop_back();
  return RtfGroupDepth() >= depth + groups;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A delimiter given by name (\langle, \rbrace): the whole name is read, so
// no part of it is left over as text, and stands for the character that
// draws it; a name not listed stands for its first letter.
char NamedDelimiter(char first) {
  std::string name(1, first);
  char c = getTexChar();
  while (IsAsciiLetter(c)) {
    name += c;
    c = getTexChar();
  }
  ungetTexChar(c);
  struct Named {
    const char* name;
    char delimiter;
  };
  static constexpr Named kNamed[] = {
      {"langle", '<'}, {"rangle", '>'}, {"lbrace", '{'}, {"rbrace", '}'},
      {"lbrack", '['}, {"rbrack", ']'}, {"lfloor", '['}, {"rfloor", ']'},
      {"lceil", '['},  {"rceil", ']'},  {"vert", '|'},   {"lvert", '|'},
      {"rvert", '|'},  {"Vert", '|'},   {"lVert", '|'},  {"rVert", '|'},
      {"mid", '|'},
  };
  for (const Named& n : kNamed)
    if (name == n.name) return n.delimiter;
  return first;
}

constexpr int kFieldGroups = 3;  // "{\field{\*\fldinst{"
constexpr char kFieldEnd[] = ")}}{\\fldrslt{0}}}";

// Unbalanced \right or \end{array} must not drive the depth below zero,
// or every later separator in plain text would be escaped.
void LeaveField() {
  if (Flags().processing_fields > 0) --Flags().processing_fields;
}

// The number of the current equation or eqnarray row, if it gets one:
// tabs up to the number's stop, then `open`, the label's bookmarks around
// the counter's value, then `close`. The label is consumed.
void WriteEquationNumber(const char* open, const char* close) {
  if (!Flags().show_equation_number || Flags().suppress_equation_number) return;
  StepCounter("equation");
  while (Flags().equation_column <= 2) {
    fprintRTF("\\tab ");
    ++Flags().equation_column;
  }
  fprintRTF("%s", open);
  if (!Flags().equation_label.empty()) fprintRTF("{\\*\\bkmkstart LBL_%s}", Flags().equation_label.c_str());
  fprintRTF("%s", CounterText("equation").c_str());
  if (!Flags().equation_label.empty()) fprintRTF("{\\*\\bkmkend LBL_%s}", Flags().equation_label.c_str());
  fprintRTF("%s", close);
  Flags().equation_label.clear();
}

// Superscript and subscript: raised or lowered by a third of the size, in
// a size smaller by a sixth.
void WriteScript(const char* direction) {
  std::string argument = getBraceParam();
  StartParagraphIfVertical();
  const int size = CurrentFontSize();
  fprintRTF("{\\%s%d\\fs%d ", direction, size / 3, static_cast<int>(size / 1.2));
  ConvertString(argument);
  fprintRTF("}");
}

}  // namespace

void CmdMath(int code) {
  const bool on = (code & ON) != 0;
  code &= ~ON;
  switch (code) {
    case 2:
      if (GetTexMode() == MODE_MATH) {
        // Inside \begin{math} a "$" leaves math mode but has no group to end.
        if (!S().g_open_inline.empty() && TakeOpener(S().g_open_inline, 1)) fprintRTF("}");
        SetTexMode(MODE_HORIZONTAL);
      } else {
        StartParagraphIfVertical();
        Opened(S().g_open_inline);
        fprintRTF("{");
        SetTexMode(MODE_MATH);
      }
      break;
    case 3:
      StartParagraphIfVertical();
      Opened(S().g_open_inline);
      fprintRTF("{");
      SetTexMode(MODE_MATH);
      break;
    case 5:
      if (S().g_open_inline.empty()) break;
      if (TakeOpener(S().g_open_inline, 1)) fprintRTF("}");
      SetTexMode(MODE_HORIZONTAL);
      break;
    case 12:
      if (on) {
        StartParagraphIfVertical();
        SetTexMode(MODE_MATH);
      } else {
        SetTexMode(MODE_HORIZONTAL);
      }
      break;
    default:
      break;
  }
}

void CmdDisplayMath(int code) {
  const bool on = (code & ON) != 0;
  code &= ~ON;
  const int width = getLength("textwidth");
  const int half = width / 2;

  if (code == 14) {
    if (GetTexMode() != MODE_DISPLAYMATH) {
      CmdEndParagraph(0);
      SetTexMode(MODE_DISPLAYMATH);
      Flags().show_equation_number = 0;
      Opened(S().g_open_displays);
      fprintRTF("{\\pard\\tqc\\tx%d\\tab ", half);
    } else {
      // "$$" in a displayed environment has no group of its own to end.
      if (S().g_open_displays.empty()) return;
      CmdEndParagraph(0);
      CmdIndent(2);
      if (TakeOpener(S().g_open_displays, 1)) fprintRTF("}");
    }
    return;
  }
  if (code == 4) {
    SetTexMode(MODE_DISPLAYMATH);
    fprintRTF("\\par\\par\n");
    Opened(S().g_open_displays);
    fprintRTF("{\\pard\\tqc\\tx%d\\tqr\\tx%d\n\\tab ", half, width);
    return;
  }
  if (code == 6) {
    if (S().g_open_displays.empty()) return;
    SetTexMode(MODE_VERTICAL);
    fprintRTF("\\par\\par\n");
    if (TakeOpener(S().g_open_displays, 1)) fprintRTF("}");
    return;
  }

  if (on) {
    Flags().suppress_equation_number = 0;
    const int left = static_cast<int>(0.45 * width);
    const int middle = static_cast<int>(0.5 * width);
    const int right = static_cast<int>(0.55 * width);
    fprintRTF("\\par\\par\n\\pard");
    switch (code) {
      case 8:
        Flags().show_equation_number = 1;
        Flags().processing_eqnarray = 1;
        Flags().processing_tabular = 1;
        Flags().equation_column = 1;
        fprintRTF("\\tqr\\tx%d\\tqc\\tx%d\\tql\\tx%d\\tqr\\tx%d", left, middle, right, width);
        break;
      case 9:
        Flags().show_equation_number = 0;
        Flags().processing_eqnarray = 1;
        Flags().processing_tabular = 1;
        Flags().equation_column = 1;
        fprintRTF("\\tqr\\tx%d\\tqc\\tx%d\\tql\\tx%d", left, middle, right);
        break;
      case 10:
        Flags().equation_column = 5;
        Flags().show_equation_number = 1;
        fprintRTF("\\tqc\\tx%d\\tqr\\tx%d", half, width);
        break;
      case 11:
      case 13:
        Flags().show_equation_number = 0;
        fprintRTF("\\tqc\\tx%d", half);
        break;
      default:
        break;
    }
    fprintRTF("\\tab ");
    SetTexMode(MODE_DISPLAYMATH);
    return;
  }

  WriteEquationNumber("\\tab{\\b0 (", ")}");
  CmdEndParagraph(0);
  CmdIndent(2);
  if (code == 8 || code == 9) {
    Flags().processing_tabular = 0;
    Flags().processing_eqnarray = 0;
  }
}

void EqnarrayRowEnd() {
  WriteEquationNumber("\\tab(", ")");
  fprintRTF("\\par\n\\tab ");
  Flags().suppress_equation_number = 0;
  Flags().equation_column = 1;
}

void CmdNonumber(int) {
  // In a tabular that is not an eqnarray there is no number to suppress.
  if (Flags().processing_eqnarray || !Flags().processing_tabular)
    Flags().suppress_equation_number = 1;
}

void CmdArray(int code) {
  if (code & ON) {
    getBracketParam();
    std::string columns = getBraceParam();
    int count = 0;
    for (char c : columns)
      if (c == 'c' || c == 'l' || c == 'r') ++count;
    Opened(S().g_open_arrays);
    fprintRTF("{\\field{\\*\\fldinst{EQ \\\\a \\\\ac \\\\co%d (", count);
    ++Flags().processing_fields;
    ++Flags().processing_arrays;
    return;
  }
  // An \end{array} that closes no array would close groups it never opened.
  if (S().g_open_arrays.empty()) return;
  if (TakeOpener(S().g_open_arrays, kFieldGroups)) fprintRTF("%s", kFieldEnd);
  LeaveField();
  if (Flags().processing_arrays > 0) --Flags().processing_arrays;
}

void CmdFraction(int) {
  std::string numerator = getBraceParam();
  skipSpaces();
  std::string denominator = getBraceParam();
  ++Flags().processing_fields;
  fprintRTF("{\\field{\\*\\fldinst  EQ \\\\F(");
  ConvertString(numerator);
  fprintRTF("%c", kFieldSeparator);
  ConvertString(denominator);
  fprintRTF(")}{\\fldrslt }}");
  LeaveField();
}

void CmdRoot(int) {
  std::optional<std::string> index = getBracketParam();
  std::string radicand = getBraceParam();
  ++Flags().processing_fields;
  fprintRTF("{\\field{\\*\\fldinst  EQ \\\\R(");
  if (index && !index->empty()) ConvertString(*index);
  fprintRTF("%c", kFieldSeparator);
  ConvertString(radicand);
  fprintRTF(")}{\\fldrslt }}");
  LeaveField();
}

void CmdIntegral(int code) {
  std::optional<std::string> lower;
  std::optional<std::string> upper;
  // Limits may come in either order; a second "_" replaces the first.
  auto read_limit = [&]() {
    char c = getNonBlank();
    if (c == '_') {
      lower = getBraceParam();
    } else if (c == '^') {
      upper = getBraceParam();
    } else {
      ungetTexChar(c);
      return false;
    }
    return true;
  };
  if (read_limit()) read_limit();

  ++Flags().processing_fields;
  fprintRTF("{\\field{\\*\\fldinst  EQ \\\\I");
  if (code == 1)
    fprintRTF("\\\\su(");
  else if (code == 2)
    fprintRTF("\\\\pr(");
  else
    fprintRTF("\\\\in(");
  if (lower) ConvertString(*lower);
  fprintRTF("%c", kFieldSeparator);
  if (upper) ConvertString(*upper);
  fprintRTF("%c )}{\\fldrslt }}", kFieldSeparator);
  LeaveField();
}

void CmdLeftRight(int code) {
  char delimiter = getTexChar();
  if (delimiter == '\\') delimiter = getTexChar();
  if (IsAsciiLetter(delimiter)) delimiter = NamedDelimiter(delimiter);

  if (code == 0) {
    if (delimiter == '.') diagnostics(1, "\\left. not supported");
    ++Flags().processing_fields;
    Opened(S().g_open_lefts);
    fprintRTF("{\\field{\\*\\fldinst{EQ \\\\b ");
    // A brace is escaped, or it would end an RTF group; the end of the
    // input gives plain parentheses rather than a NUL byte.
    if (delimiter == '(' || delimiter == '.' || delimiter == '\0')
      fprintRTF("(");
    else if (delimiter == '{')
      fprintRTF("\\\\bc\\\\\\{ (");
    else if (delimiter == '}')
      fprintRTF("\\\\bc\\\\\\} (");
    else
      fprintRTF("\\\\bc\\\\%c (", delimiter);
    return;
  }
  // A \right with no \left open would close groups it never opened.
  if (S().g_open_lefts.empty()) return;
  LeaveField();
  if (TakeOpener(S().g_open_lefts, kFieldGroups)) fprintRTF("%s", kFieldEnd);
  if (delimiter == '.') diagnostics(1, "\\right. not supported");
}

void CmdSuperscript(int) { WriteScript("up"); }

void CmdSubscript(int) { WriteScript("dn"); }

void ForgetOpenFormulas() {
  S().g_open_inline.clear();
  S().g_open_displays.clear();
  S().g_open_lefts.clear();
  S().g_open_arrays.clear();
}
