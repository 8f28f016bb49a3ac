#include "equation.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "conditionals.h"
#include "convert.h"
#include "converter.h"
#include "counters.h"
#include "driver.h"
#include "fieldsep.h"
#include "fonts.h"
#include "formula.h"
#include "lengths.h"
#include "mathtext.h"
#include "omml.h"
#include "paragraphs.h"
#include "parser.h"
#include "rtfpieces.h"
#include "runreport.h"
#include "tables.h"
#include "util.h"
#include "verbatim.h"
#include "xref.h"
#include "xypic.h"

namespace {

// A formula at the start of a paragraph begins the paragraph, so its
// formatting is written before the formula's group opens.
void StartParagraphIfVertical() {
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
}

// Writes `pieces` one after another as one text, as fprintRTF writes the
// text it formats; a field's result is joined to its group here with no
// format to read.
void WriteJoined(std::initializer_list<std::string_view> pieces);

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
  // The field results waiting for the \right or \end{array} of each opener
  // in g_open_lefts and g_open_arrays: the formula from opener to closer.
  std::vector<std::string> g_left_results;
  std::vector<std::string> g_array_results;
  // Inside subequations: the number they share, and how many lettered
  // numbers ("3a", "3b") were given.
  std::optional<std::string> g_sub_parent;
  int g_sub_count = 0;
  // The \tag of the display being converted, which stands for its number.
  std::optional<std::string> g_tag;
  bool g_tag_starred = false;
  // RTF put together for one write, kept for its room; empty between writes.
  RtfPieces pieces;
  std::string joined;  // see Joined
  // The starts of a superscript's and a subscript's group, for each font
  // size met (a script's own size is one more).
  struct ScriptStarts {
    int size;
    std::string up, down;
  };
  std::vector<ScriptStarts> script_starts;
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

constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The characters that the character loop, in a formula, writes one at a
// time and does nothing else for: letters (in italics), digits, these signs
// as they stand (the field separator escaped inside a field), and blanks,
// which it skips.
constexpr struct PlainFormulaBytes {
  bool is[256] = {};
  constexpr PlainFormulaBytes() {
    for (int c = 0; c < 128; ++c)
      is[c] = IsAsciiLetter(static_cast<char>(c)) || IsAsciiDigit(static_cast<char>(c));
    for (const char c : " +-=*/()[]|<>!:.',;") is[static_cast<unsigned char>(c)] = true;
    is[0] = false;
  }
} kPlainFormula;

void WriteJoined(std::initializer_list<std::string_view> pieces) {
  RtfPieces& out = S().pieces;
  for (std::string_view piece : pieces) out.Add(piece);
  out.Write();
}

// `parts` one after another, in a text kept for its room: valid until the
// next call.
const std::string& Joined(std::initializer_list<std::string_view> parts) {
  std::string& text = S().joined;
  text.clear();
  for (std::string_view part : parts) text += part;
  return text;
}

// Far inside the limit on loops running one inside another, past which
// the loop a formula's text would start ends the conversion.
constexpr int kShallowLoops = 100;

// Whether the character loop, at this point, would do nothing for plain
// formula text but write it: in a formula, with no trace to give, no false
// branch pending, and far from the nesting limit.
bool PlainFormulaWritable() {
  if (TraceShown(3) || ConditionalSkipPending() || LoopDepth() >= kShallowLoops) return false;
  const int mode = GetTexMode();
  return mode == MODE_MATH || mode == MODE_DISPLAYMATH;
}

// The most scripts a formula's text written at once may have.
constexpr size_t kMostPlainScripts = 16;

// The text of a formula split into plain text and scripts of plain text
// ("a_6 + y^2", "x^{n-1}"): each script's '^' or '_' at `at`, its argument
// from `from` to `to` as getBraceParam reads it there, and where it ends.
struct PlainSplit {
  struct Script {
    size_t at, from, to, end;
  } scripts[kMostPlainScripts];
  size_t count = 0;
  size_t length = 0;  // of the text split
};

// Splits `text` (up to its first "$" with `to_dollar`, which must be there)
// as above; false when it is anything else, when a short verbatim
// character stands in it, or when it has more scripts than are kept.
bool SplitPlainFormula(std::string_view text, bool to_dollar, PlainSplit& split) {
  const bool verbs = AnyShortVerb();
  auto plain = [verbs](char c) {
    return kPlainFormula.is[static_cast<unsigned char>(c)] && !(verbs && IsShortVerb(c));
  };
  size_t i = 0;
  for (;;) {
    if (i == text.size()) {
      if (to_dollar) return false;
      break;
    }
    const char c = text[i];
    if (c == '$' && to_dollar) break;
    if (c != '^' && c != '_') {
      if (!plain(c)) return false;
      ++i;
      continue;
    }
    if (split.count == kMostPlainScripts || (verbs && IsShortVerb(c))) return false;
    PlainSplit::Script& script = split.scripts[split.count++];
    script.at = i;
    size_t j = i + 1;
    if (j < text.size() && text[j] == '{') {
      if (verbs && (IsShortVerb('{') || IsShortVerb('}'))) return false;
      script.from = ++j;
      while (j < text.size() && plain(text[j])) ++j;
      if (j == text.size() || text[j] != '}' || j == script.from) return false;
      script.to = j;
      script.end = j + 1;
    } else {
      // a blank would be skipped, a line end read on
      if (j == text.size() || !plain(text[j]) || text[j] == ' ') return false;
      script.from = j;
      script.to = script.end = j + 1;
    }
    i = script.end;
  }
  split.length = i;
  return i > 0;
}

// Adds what the character loop writes for plain formula text (no scripts);
// returns how many characters it counts for the tab stops (all but blanks).
int AddPlainText(std::string_view text, bool in_field, RtfPieces& out) {
  int counted = 0;
  for (char c : text) {
    if (c == ' ') continue;
    ++counted;
    if (IsAsciiLetter(c)) {
      const char letter[] = {'{', '\\', 'i', ' ', c, '}'};
      out.Add(std::string_view(letter, sizeof letter));
    } else {
      if (c == kFieldSeparator && in_field) out.Add("\\\\");
      out.AddChar(c);
    }
  }
  return counted;
}

// The start of a superscript's (`up`) or a subscript's group in the font
// size `size`: raised or lowered by a third of the size, in a size smaller
// by a sixth. Made once for each size.
const std::string& ScriptStart(bool up, int size) {
  std::vector<EquationState::ScriptStarts>& starts = S().script_starts;
  for (const EquationState::ScriptStarts& made : starts)
    if (made.size == size) return up ? made.up : made.down;
  const std::string numbers =
      std::to_string(size / 3) + "\\fs" + std::to_string(static_cast<int>(size / 1.2)) + " ";
  starts.push_back({size, "{\\up" + numbers, "{\\dn" + numbers});
  return up ? starts.back().up : starts.back().down;
}

// The font size inside a script's group in the font size `size`, as the
// font monitor reads it from the group's start.
int ScriptSize(int size) { return static_cast<int>(size / 1.2); }

// Adds what the character loop, with WriteScript for each script, writes
// for the text `text` split in `split`, in the font size `size`; returns
// the characters counted for the tab stops.
int AddPlainSplit(std::string_view text, const PlainSplit& split, int size, RtfPieces& out) {
  const bool in_field = Flags().processing_fields != 0;
  int counted = 0;
  size_t run = 0;  // where the text before the next script starts
  for (size_t k = 0; k < split.count; ++k) {
    const PlainSplit::Script& script = split.scripts[k];
    counted += AddPlainText(text.substr(run, script.at - run), in_field, out) + 1;
    out.Add(ScriptStart(text[script.at] == '^', size));
    counted += AddPlainText(text.substr(script.from, script.to - script.from), in_field, out);
    out.AddChar('}');
    run = script.end;
  }
  return counted + AddPlainText(text.substr(run, split.length - run), in_field, out);
}

// Adds what the character loop writes for `text`, a formula's text in the
// font size `size` (none: the current one), when the text is plain text and
// scripts of plain text and the loop would only write it; returns the
// characters counted for the tab stops, or -1, with nothing added.
int AddPlainFormula(std::string_view text, std::optional<int> size, RtfPieces& out) {
  if (!PlainFormulaWritable()) return -1;
  if (text.size() == 1) {
    // the most frequent: a script's letter or digit
    const char c = text[0];
    if (!kPlainFormula.is[static_cast<unsigned char>(c)] || (AnyShortVerb() && IsShortVerb(c)))
      return -1;
    return AddPlainText(text, Flags().processing_fields != 0, out);
  }
  PlainSplit split;
  if (!SplitPlainFormula(text, false, split)) return -1;
  return AddPlainSplit(text, split, size ? *size : CurrentFontSize(), out);
}

// The pieces of a field or a formula, each one write of it, go out
// together (see RtfPieces): text written as it stands, and the text of a
// formula, added when it is plain, else converted after what came before.
void AddPiece(std::string_view rtf) {
  RtfPieces& out = S().pieces;
  out.Add(rtf);
  out.EndPiece();
}
void AddFormulaText(const std::string& text) {
  RtfPieces& out = S().pieces;
  // what is held holds no font change: the size is the one it will have
  const int counted = AddPlainFormula(text, std::nullopt, out);
  if (counted >= 0) {
    CountTabCharacters(counted);
    return;
  }
  out.Write();
  ConvertString(text);
}
void WritePieces() { S().pieces.Write(); }

// ConvertString for the text of a formula, written at once when it is plain.
void ConvertFormulaText(const std::string& text) {
  AddFormulaText(text);
  WritePieces();
}

// The argument of a script, as getBraceParam reads it: one letter or digit,
// bare or braced ("_3", "^{n}"), is taken at once.
std::string ScriptArgument() {
  if (!TraceShown(5)) {
    const std::string_view ahead = PeekSourceText();
    auto simple = [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); };
    if (!ahead.empty() && simple(ahead[0])) return std::string(1, getTexChar());
    if (ahead.size() >= 3 && ahead[0] == '{' && simple(ahead[1]) && ahead[2] == '}') {
      const char c = ahead[1];
      SkipSourceText(3);
      return std::string(1, c);
    }
  }
  return getBraceParam();
}

// Superscript and subscript.
void WriteScript(bool up) {
  const std::string argument = ScriptArgument();
  StartParagraphIfVertical();
  const int size = CurrentFontSize();
  RtfPieces& out = S().pieces;
  out.Add(ScriptStart(up, size));
  const int counted = AddPlainFormula(argument, ScriptSize(size), out);
  if (counted >= 0) {
    out.AddChar('}');
    out.Write();
    CountTabCharacters(counted);
    return;
  }
  out.Write();
  ConvertString(argument);
  fprintRTF("}");
}

// In an inline formula just opened by "$": when its text up to the closing
// "$" is plain text and scripts of plain text, it is added to the pieces,
// as the character loop and WriteScript would write it, and read; the
// closing "$" is left to the loop.
void AddPlainInlineAhead() {
  if (!PlainFormulaWritable()) return;
  const std::string_view ahead = PeekSourceText();
  PlainSplit split;
  if (!SplitPlainFormula(ahead, true, split)) return;
  const std::string_view body = ahead.substr(0, split.length);
  CountTabCharacters(AddPlainSplit(body, split, CurrentFontSize(), S().pieces));
  // read as the loop reads it: the text at once, each '^' (no ^^ notation
  // here) as getTexChar reads it
  size_t from = 0;
  for (size_t k = 0; k < split.count; ++k) {
    const size_t at = split.scripts[k].at;
    if (body[at] != '^') continue;
    SkipSourceText(at - from);
    getTexChar();
    from = at + 1;
  }
  SkipSourceText(body.size() - from);
}

// A delimiter given by name (\langle, \rbrace): the whole name is read, so
// no part of it is left over as text, and stands for the character that
// draws it; a name not listed stands for its first letter. `name` gets the
// whole name.
char NamedDelimiter(char first, std::string& whole) {
  std::string name(1, first);
  char c = getTexChar();
  while (IsAsciiLetter(c)) {
    name += c;
    c = getTexChar();
  }
  ungetTexChar(c);
  whole = name;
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

// The end of a field opened with three groups; its result is the formula,
// or in eq mode "0" as ever.
void WriteFieldEnd(const std::string& result) {
  WriteJoined(
      {")}}{\\fldrslt{", Flags().math_output == MATH_EQ ? std::string_view("0") : result, "}}}"});
}

// The result of a field whose formula runs from `opener` (already read) to
// the end that `end_of` finds in the text ahead; none in eq mode or when the
// end is not in the current source.
std::string ResultAhead(const std::string& opener,
                        std::optional<size_t> (*end_of)(std::string_view)) {
  if (Flags().math_output == MATH_EQ || Flags().processing_fields > 1) return std::string();
  std::string_view ahead = PeekSourceText();
  std::optional<size_t> end = end_of(ahead);
  if (!end) return std::string();
  return FieldResult(Joined({opener, ahead.substr(0, *end)}));
}

bool Omml() { return Flags().math_output == MATH_OMML; }

// A label inside a display written as an object: kept for the display's
// number, with the page bookmark \label writes.
void TakeDisplayLabel(const std::string& label) {
  if (label.empty()) return;
  const std::string safe = strdup_nobadchars(label);
  Flags().equation_label = safe;
  fprintRTF("{\\v{\\*\\bkmkstart PR_%s}", safe.c_str());
  fprintRTF("{\\*\\bkmkend PR_%s}}", safe.c_str());
}

// A formula without its closer is closed where its source ends.
void CloseIfUnclosed(const FormulaSource& source, const std::string& closer) {
  if (source.closed) return;
  diagnostics(1, "formula without its closing %s", closer.c_str());
  for (size_t i = closer.size(); i-- > 0;) ungetTexChar(closer[i]);
}

// In omml mode: the formula up to `closer` as one object.
void WriteFormulaObject(const std::string& closer, bool display) {
  FormulaSource source = ReadFormulaSource(closer, !display);
  if (!display) {
    writeRTF(MadeFormulaObject(source.text, false, false, true).rtf);
    CloseIfUnclosed(source, closer);
    return;
  }
  const FormulaObject& object = MadeFormulaObject(source.text, true, true, true);
  writeRTF(object.rtf);
  TakeDisplayLabel(object.label);
  if (object.no_number) Flags().suppress_equation_number = 1;
  if (object.tag) {
    S().g_tag = object.tag;
    S().g_tag_starred = object.tag_starred;
  }
  CloseIfUnclosed(source, closer);
}

// In omml mode: each part of an eqnarray row is an object at its tab stop,
// so that the rows align in every word processor; each row but the last is
// numbered at its end, the last by the environment's end.
void WriteEqnarrayObjects(const std::string& closer) {
  FormulaSource source = ReadFormulaSource(closer, false);
  math::Parsed parsed = ParseFormulaLines(source.text, true);
  for (size_t r = 0; r < parsed.rows.size(); ++r) {
    const math::DisplayRow& row = parsed.rows[r];
    for (size_t k = 0; k < row.cells.size(); ++k) {
      if (k > 0) {
        fprintRTF("\\tab ");
        ++Flags().equation_column;
      }
      if (!row.cells[k].Empty()) writeRTF(FormulaRtf(row.cells[k], false));
    }
    TakeDisplayLabel(row.label);
    if (row.no_number) Flags().suppress_equation_number = 1;
    if (r + 1 < parsed.rows.size()) EqnarrayRowEnd();
  }
  CloseIfUnclosed(source, closer);
}

// Unbalanced \right or \end{array} must not drive the depth below zero,
// or every later separator in plain text would be escaped.
void LeaveField() {
  if (Flags().processing_fields > 0) --Flags().processing_fields;
}

// The text of a \tag, which is text with formulas in "$" as in \text.
std::string TagText(const std::string& tag) {
  return math::LinearText(ParseFormula("\\text{" + tag + "}", false, false).root);
}

// The number LaTeX printed for `label` as the .aux records it (when it is
// plain text), else `counted`.
std::string PrintedNumber(const std::string& label, const std::string& counted) {
  if (label.empty()) return counted;
  std::optional<std::string> printed = ScanAux("newlabel", label, 1);
  if (printed && !printed->empty() && printed->find('\\') == std::string::npos) return *printed;
  return counted;
}

// The number of the next numbered equation: the counter stepped (or the
// next letter inside subequations), or, for a label the .aux knows, the
// number LaTeX gave it, so the number and every \ref to it agree.
std::string NextEquationNumber(const std::string& label) {
  std::string number;
  if (S().g_sub_parent) {
    const int n = S().g_sub_count++;
    number = *S().g_sub_parent;
    if (n >= 26) number += static_cast<char>('a' + n / 26 - 1);
    number += static_cast<char>('a' + n % 26);
  } else {
    StepCounter("equation");
    number = CounterText("equation");
  }
  return PrintedNumber(label, number);
}

// The number of the current equation or eqnarray row, if it gets one:
// tabs up to the number's stop, then `open`, the label's bookmarks around
// the counter's value, then `close`. The label is consumed.
void WriteEquationNumber(const char* open, const char* close) {
  std::string number;
  std::string before = open, after = close;
  if (S().g_tag) {
    // the tag's text, upright; \tag* without the parentheses
    number = TagText(*S().g_tag);
    if (S().g_tag_starred) {
      before.erase(before.rfind('('), 1);
      after.erase(after.find(')'), 1);
    }
    S().g_tag.reset();
  } else {
    if (!Flags().show_equation_number || Flags().suppress_equation_number) return;
    number = NextEquationNumber(Flags().equation_label);
  }
  while (Flags().equation_column <= 2) {
    AddPiece("\\tab ");
    ++Flags().equation_column;
  }
  AddPiece(before);
  const std::string& label = Flags().equation_label;
  RtfPieces& out = S().pieces;
  if (!label.empty()) {
    out.Add("{\\*\\bkmkstart LBL_");
    out.Add(label);
    AddPiece("}");
  }
  std::string rtf;
  math::AppendRtfText(rtf, number);
  AddPiece(rtf);
  if (!label.empty()) {
    out.Add("{\\*\\bkmkend LBL_");
    out.Add(label);
    AddPiece("}");
  }
  AddPiece(after);
  WritePieces();
  Flags().equation_label.clear();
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
        if (Omml()) {
          fprintRTF("{");
          SetTexMode(MODE_MATH);
          WriteFormulaObject("$", false);
        } else {
          AddPiece("{");
          SetTexMode(MODE_MATH);
          AddPlainInlineAhead();
          WritePieces();
        }
      }
      break;
    case 3:
      StartParagraphIfVertical();
      Opened(S().g_open_inline);
      fprintRTF("{");
      SetTexMode(MODE_MATH);
      if (Omml()) WriteFormulaObject("\\)", false);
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
        if (Omml()) WriteFormulaObject("\\end{math}", false);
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
      if (Omml()) WriteFormulaObject("$$", true);
    } else {
      // "$$" in a displayed environment has no group of its own to end.
      if (S().g_open_displays.empty()) return;
      if (S().g_tag) WriteEquationNumber("\\tab{\\b0 (", ")}");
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
    if (Omml()) WriteFormulaObject("\\]", true);
    return;
  }
  if (code == 6) {
    if (S().g_open_displays.empty()) return;
    if (S().g_tag) WriteEquationNumber("\\tab{\\b0 (", ")}");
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
    if (Omml()) {
      const char* name = code == 8    ? "eqnarray"
                         : code == 9  ? "eqnarray*"
                         : code == 10 ? "equation"
                         : code == 11 ? "equation*"
                                      : "displaymath";
      const std::string closer = std::string("\\end{") + name + "}";
      if (code == 8 || code == 9)
        WriteEqnarrayObjects(closer);
      else
        WriteFormulaObject(closer, true);
    }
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
    S().g_array_results.push_back(ResultAhead("\\begin{array}{" + columns + "}", MatchingEndArray));
    ++Flags().processing_arrays;
    return;
  }
  // An \end{array} that closes no array would close groups it never opened.
  if (S().g_open_arrays.empty()) return;
  std::string result = std::move(S().g_array_results.back());
  S().g_array_results.pop_back();
  if (TakeOpener(S().g_open_arrays, kFieldGroups)) WriteFieldEnd(result);
  LeaveField();
  if (Flags().processing_arrays > 0) --Flags().processing_arrays;
}

void CmdFraction(int code) {
  if (code == 3) getBracketParam();  // \cfrac[l]: where the numerator stands
  std::string numerator = getBraceParam();
  skipSpaces();
  std::string denominator = getBraceParam();
  ++Flags().processing_fields;
  AddPiece("{\\field{\\*\\fldinst  EQ \\\\F(");
  AddFormulaText(numerator);
  AddPiece(std::string_view(&kFieldSeparator, 1));
  AddFormulaText(denominator);
  const std::string& result = FieldResult(Joined({"\\frac{", numerator, "}{", denominator, "}"}));
  WriteJoined({")}{\\fldrslt ", result, "}}"});
  LeaveField();
}

namespace {

// Converts `parts` into a field instruction, separated as its arguments.
void ConvertArguments(const std::vector<std::string>& parts) {
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) fprintRTF("%c", kFieldSeparator);
    ConvertFormulaText(parts[i]);
  }
}

// An EQ field that draws `parts` stacked (\a), between brackets when
// `open`/`close` name them, its result the formula `latex`.
void WriteStackField(const std::vector<std::string>& parts, const std::string& open,
                     const std::string& close, const char* align, int columns,
                     const std::string& latex) {
  ++Flags().processing_fields;
  fprintRTF("{\\field{\\*\\fldinst{EQ ");
  const bool bracketed = !open.empty() || !close.empty();
  if (bracketed) {
    fprintRTF("\\\\b ");
    // A bracket of EQ is one character; it is document text, so a brace or
    // a backslash is escaped, and anything longer is no bracket at all.
    auto side = [](const char* which, const std::string& d) {
      if (d.size() != 1) return;
      const bool escaped = d == "{" || d == "}" || d == "\\";
      fprintRTF("\\\\%s\\\\%s%s", which, escaped ? "\\" : "", d.c_str());
    };
    if (open == "(" && close == ")") {
    } else if (open == close || (open == "[" && close == "]") || (open == "{" && close == "}")) {
      side("bc", open);
    } else {
      side("lc", open);
      side("rc", close);
    }
    fprintRTF("(");
  }
  fprintRTF("\\\\a \\\\a%s", align);
  if (columns > 1) fprintRTF(" \\\\co%d", columns);
  fprintRTF("(");
  ConvertArguments(parts);
  WriteJoined({bracketed ? "))}}{\\fldrslt{" : ")}}{\\fldrslt{", FieldResult(latex), "}}}"});
  LeaveField();
}

}  // namespace

void CmdMathConstruct(int code) {
  switch (code) {
    case 1: {  // \binom \dbinom \tbinom
      const std::string n = getBraceParam();
      const std::string k = getBraceParam();
      WriteStackField({n, k}, "(", ")", "c", 1, "\\binom{" + n + "}{" + k + "}");
      return;
    }
    case 2: {  // \genfrac{left}{right}{thickness}{style}{numerator}{denominator}
      std::string latex = "\\genfrac";
      std::string args[6];
      for (std::string& a : args) {
        a = getBraceParam();
        latex += "{" + a + "}";
      }
      if (args[0].empty() && args[1].empty()) {
        ++Flags().processing_fields;
        fprintRTF("{\\field{\\*\\fldinst  EQ \\\\F(");
        ConvertArguments({args[4], args[5]});
        WriteJoined({")}{\\fldrslt ", FieldResult(latex), "}}"});
        LeaveField();
        return;
      }
      auto delimiter = [](const std::string& d) { return d.size() == 2 && d[0] == '\\' ? d.substr(1) : d; };
      WriteStackField({args[4], args[5]}, delimiter(args[0]), delimiter(args[1]), "c", 1, latex);
      return;
    }
    case 3: {  // \boxed: drawn in a box
      const std::string body = getBraceParam();
      ++Flags().processing_fields;
      fprintRTF("{\\field{\\*\\fldinst  EQ \\\\x(");
      ConvertFormulaText(body);
      WriteJoined({")}{\\fldrslt ", FieldResult(Joined({"\\boxed{", body, "}"})), "}}"});
      LeaveField();
      return;
    }
    case 4:    // \overset{over}{base}, \stackrel
    case 5: {  // \underset{under}{base}
      const std::string mark = getBraceParam();
      const std::string base = getBraceParam();
      const char* name = code == 4 ? "\\overset" : "\\underset";
      const std::string latex = std::string(name) + "{" + mark + "}{" + base + "}";
      if (code == 4)
        WriteStackField({mark, base}, "", "", "c", 1, latex);
      else
        WriteStackField({base, mark}, "", "", "c", 1, latex);
      return;
    }
    case 6:    // \xrightarrow[below]{above}
    case 7: {  // \xleftarrow
      const std::optional<std::string> below = getBracketParam();
      const std::string above = getBraceParam();
      const char* arrow = code == 6 ? "\\rightarrow" : "\\leftarrow";
      std::vector<std::string> parts = {above, arrow};
      if (below && !below->empty()) parts.push_back(*below);
      std::string latex = std::string(code == 6 ? "\\xrightarrow" : "\\xleftarrow");
      if (below) latex += "[" + *below + "]";
      WriteStackField(parts, "", "", "c", 1, latex + "{" + above + "}");
      return;
    }
    case 8: {  // \substack{line \\ line}
      const std::string body = getBraceParam();
      std::vector<std::string> lines;
      for (const std::vector<std::string>& line : SplitAlignment(body))
        for (const std::string& cell : line) lines.push_back(cell);
      WriteStackField(lines, "", "", "c", 1, "\\substack{" + body + "}");
      return;
    }
    case 9:     // \mathinner, \smash[tb]: the argument as it is
      getBracketParam();
      ConvertString(getBraceParam());
      return;
    case 10: {  // \not: the next relation, crossed out
      char c = getNonBlank();
      std::string token(1, c);
      if (c == '\\') {
        ungetTexChar(c);
        token = getSimpleCommand().value_or(std::string());
      }
      ConvertString(token);
      fprintRTF("\\u824?");
      return;
    }
    case 11:  // \hdotsfor[spacing]{columns}
      getBracketParam();
      getBraceParam();
      fprintRTF("\\u8943?");
      return;
    case 12: {  // \sideset{left scripts}{right scripts}\operator
      const std::string left = getBraceParam();
      const std::string right = getBraceParam();
      const std::string op = getBraceParam();
      ConvertString("{}" + left);
      ConvertString(op + right);
      return;
    }
    case 13:    // \pmod{n}: " (mod n)"
    case 14: {  // \pod{n}: " (n)"
      const std::string n = getBraceParam();
      fprintRTF(code == 13 ? "{\\i0  (mod }" : " (");
      ConvertString(n);
      fprintRTF(")");
      return;
    }
    case 15: {  // xy-pic's \xymatrix@R=1em{..}: drawn as a matrix, its spacing options dropped
      char c = getNonBlank();
      // the options end at the body; a formula's end before it leaves no matrix
      while (c != '{' && c != '$' && c != '}' && c != '\0')
        c = getTexChar();
      ungetTexChar(c);
      if (c == '{') ConvertString(XyMatrixLatex(getBraceParam()));
      return;
    }
    default: return;
  }
}

namespace {

// The amsmath matrices and the parts of a display, by handler parameter.
struct MathEnvironment {
  const char* name;
  const char* open;
  const char* close;
  const char* align;  // of the columns in the EQ array
  bool argument;      // \begin{name}{..} takes one
  bool lines;         // directly in a display: a line per row, as an eqnarray's
};
constexpr MathEnvironment kMathEnvironments[] = {
    {"matrix", "", "", "c", false, false},      {"pmatrix", "(", ")", "c", false, false},
    {"bmatrix", "[", "]", "c", false, false},   {"Bmatrix", "{", "}", "c", false, false},
    {"vmatrix", "|", "|", "c", false, false},   {"Vmatrix", "|", "|", "c", false, false},
    {"smallmatrix", "", "", "c", false, false}, {"subarray", "", "", "c", true, false},
    {"cases", "{", "", "l", false, false},      {"dcases", "{", "", "l", false, false},
    {"rcases", "", "}", "l", false, false},     {"split", "", "", "r", false, true},
    {"aligned", "", "", "r", false, true},      {"alignedat", "", "", "r", true, true},
    {"gathered", "", "", "c", false, true},
};

// The body of the environment `name`, read up to its own \end (nested ones
// of the same name included), which is left to be read.
FormulaSource ReadEnvironmentBody(const std::string& name) {
  const std::string begin = "\\begin{" + name + "}";
  const std::string closer = "\\end{" + name + "}";
  FormulaSource source = ReadFormulaSource(closer, false);
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  while (source.closed && count(source.text, begin) > count(source.text, closer)) {
    for (size_t i = 0; i < closer.size(); ++i) getTexChar();
    FormulaSource more = ReadFormulaSource(closer, false);
    source.text += closer + more.text;
    source.closed = more.closed;
  }
  // an environment left open ends where what encloses it ends, which is
  // read on as ever
  if (std::optional<size_t> boundary = OuterBoundary(source.text)) {
    if (source.closed)
      for (size_t i = closer.size(); i-- > 0;) ungetTexChar(closer[i]);
    for (size_t i = source.text.size(); i-- > *boundary;) ungetTexChar(source.text[i]);
    source.text.resize(*boundary);
    source.closed = false;
  }
  return source;
}

}  // namespace

void CmdMathEnvironment(int code) {
  if (!(code & ON)) return;  // the body was written at \begin
  code &= ~ON;
  if (code < 0 || code >= static_cast<int>(sizeof kMathEnvironments / sizeof kMathEnvironments[0]))
    return;
  const MathEnvironment& env = kMathEnvironments[code];
  std::string latex = std::string("\\begin{") + env.name + "}";
  if (env.argument) latex += "{" + getBraceParam() + "}";
  const FormulaSource source = ReadEnvironmentBody(env.name);
  latex += source.text + "\\end{" + env.name + "}";
  StartParagraphIfVertical();
  if (Omml()) {
    // met outside a formula: a formula of its own
    writeRTF(InlineFormulaRtf(latex, GetTexMode() == MODE_DISPLAYMATH, true));
  } else if (env.lines && GetTexMode() == MODE_DISPLAYMATH && Flags().processing_fields == 0) {
    // its cells are formula text, as an eqnarray's
    const std::vector<std::vector<std::string>> lines = SplitAlignment(source.text);
    for (size_t r = 0; r < lines.size(); ++r) {
      if (r > 0) fprintRTF("\\par\n\\tab ");
      for (const std::string& cell : lines[r]) ConvertFormulaText(cell);
    }
  } else {
    const std::vector<std::vector<std::string>> lines = SplitAlignment(source.text);
    size_t columns = 1;
    std::vector<std::string> cells;
    for (const std::vector<std::string>& line : lines) columns = std::max(columns, line.size());
    for (const std::vector<std::string>& line : lines)
      for (size_t k = 0; k < columns; ++k) cells.push_back(k < line.size() ? line[k] : std::string());
    WriteStackField(cells, env.open, env.close, env.align, static_cast<int>(columns), latex);
  }
  if (!source.closed) diagnostics(1, "\\begin{%s} without its \\end", env.name);
}

void CmdRoot(int) {
  std::optional<std::string> index = getBracketParam();
  std::string radicand = getBraceParam();
  ++Flags().processing_fields;
  AddPiece("{\\field{\\*\\fldinst  EQ \\\\R(");
  if (index && !index->empty()) AddFormulaText(*index);
  AddPiece(std::string_view(&kFieldSeparator, 1));
  AddFormulaText(radicand);
  const bool degree = index && !index->empty();
  const std::string& latex = Joined({"\\sqrt", degree ? "[" : "", degree ? std::string_view(*index) : "",
                                     degree ? "]" : "", "{", radicand, "}"});
  WriteJoined({")}{\\fldrslt ", FieldResult(latex), "}}"});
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
  AddPiece("{\\field{\\*\\fldinst  EQ \\\\I");
  AddPiece(code == 1 ? "\\\\su(" : code == 2 ? "\\\\pr(" : "\\\\in(");
  if (lower) AddFormulaText(*lower);
  AddPiece(std::string_view(&kFieldSeparator, 1));
  if (upper) AddFormulaText(*upper);
  std::string latex = code == 1 ? "\\sum" : code == 2 ? "\\prod" : "\\int";
  if (lower) latex.append("_{").append(*lower).append("}");
  if (upper) latex.append("^{").append(*upper).append("}");
  WriteJoined({std::string_view(&kFieldSeparator, 1), " )}{\\fldrslt ", FieldResult(latex), "}}"});
  LeaveField();
}

void CmdLeftRight(int code) {
  char delimiter = getTexChar();
  std::string written(1, delimiter);  // the delimiter as the source has it
  if (delimiter == '\\') {
    delimiter = getTexChar();
    written += delimiter;
  }
  if (IsAsciiLetter(delimiter)) {
    std::string name;
    delimiter = NamedDelimiter(delimiter, name);
    written = "\\" + name;
  }

  if (code == 0) {
    if (delimiter == '.') diagnostics(1, "\\left. not supported");
    ++Flags().processing_fields;
    Opened(S().g_open_lefts);
    S().g_left_results.push_back(ResultAhead("\\left" + written, MatchingRightEnd));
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
  std::string result = std::move(S().g_left_results.back());
  S().g_left_results.pop_back();
  if (TakeOpener(S().g_open_lefts, kFieldGroups)) WriteFieldEnd(result);
  if (delimiter == '.') diagnostics(1, "\\right. not supported");
}

void CmdSuperscript(int) { WriteScript(true); }

void CmdSubscript(int) { WriteScript(false); }

namespace {

// The amsmath displays, by handler parameter (20 on).
struct AmsDisplay {
  const char* name;
  bool numbered;
  bool pairs;  // cells pair as right and left parts (align), else one centred cell
};
constexpr AmsDisplay kAmsDisplays[] = {
    {"align", true, true},     {"align*", false, true},    {"flalign", true, true},
    {"flalign*", false, true}, {"alignat", true, true},    {"alignat*", false, true},
    {"gather", true, false},   {"gather*", false, false},  {"multline", true, false},
    {"multline*", false, false},
};

// The number of one row of an amsmath display, at the stop after `tabs`
// more tabs: its \tag, else the next equation number; the label's bookmarks
// around it.
void WriteRowNumber(const math::DisplayRow& row, bool numbered, int tabs) {
  if (!row.tag && (!numbered || row.no_number)) return;
  std::string number;
  if (row.tag) {
    number = TagText(*row.tag);
  } else {
    number = NextEquationNumber(row.label);
  }
  for (int i = 0; i < tabs; ++i) fprintRTF("\\tab ");
  fprintRTF("%s", row.tag_starred ? "" : "(");
  const std::string label = strdup_nobadchars(row.label);
  if (!label.empty()) fprintRTF("{\\*\\bkmkstart LBL_%s}", label.c_str());
  std::string rtf;
  math::AppendRtfText(rtf, number);
  fprintRTF("%s", rtf.c_str());
  if (!label.empty()) fprintRTF("{\\*\\bkmkend LBL_%s}", label.c_str());
  fprintRTF("%s", row.tag_starred ? "" : ")");
}

}  // namespace

void CmdAmsDisplay(int code) {
  const bool on = (code & ON) != 0;
  code &= ~ON;
  if (code < 20 || code >= 20 + static_cast<int>(sizeof kAmsDisplays / sizeof kAmsDisplays[0]))
    return;
  const AmsDisplay& kind = kAmsDisplays[code - 20];
  if (!on) {
    // the rows were written at the start; the last one ends here
    CmdEndParagraph(0);
    CmdIndent(2);
    return;
  }
  if (std::string(kind.name).compare(0, 7, "alignat") == 0) getBraceParam();
  const std::string closer = std::string("\\end{") + kind.name + "}";
  FormulaSource source = ReadFormulaSource(closer, false);
  math::Parsed parsed = ParseFormulaLines(source.text, Omml());
  std::vector<std::vector<std::string>> texts;
  if (!Omml()) {
    texts = SplitAlignment(source.text);
    // the cells' own faults are told as they are converted; a second \tag
    // of a row only the parse sees
    for (const std::string& warning : parsed.warnings)
      if (warning.compare(0, 5, "\\tag ") == 0) WarnFormulaProblem(warning);
  }

  // tab stops: for each pair a right one and a left one just after it at
  // (k+1)/(n+1) of the width, or one centred stop; the number at the margin
  const int width = getLength("textwidth");
  size_t cells = 1;
  for (const math::DisplayRow& row : parsed.rows) cells = std::max(cells, row.cells.size());
  const int pairs = kind.pairs ? static_cast<int>((cells + 1) / 2) : 0;
  fprintRTF("\\par\\par\n\\pard");
  if (kind.pairs) {
    for (int k = 0; k < pairs; ++k) {
      const int at = static_cast<int>(static_cast<long>(width) * (k + 1) / (pairs + 1));
      fprintRTF("\\tqr\\tx%d\\tql\\tx%d", at, at + 1);
    }
  } else {
    fprintRTF("\\tqc\\tx%d", width / 2);
  }
  fprintRTF("\\tqr\\tx%d", width);
  SetTexMode(MODE_DISPLAYMATH);
  const int stops = kind.pairs ? 2 * pairs : 1;
  for (size_t r = 0; r < parsed.rows.size(); ++r) {
    const math::DisplayRow& row = parsed.rows[r];
    if (!row.text_before.empty()) {
      // \intertext: a line of text of its own between the rows
      SetTexMode(MODE_HORIZONTAL);
      fprintRTF("\\ql ");
      ConvertString(row.text_before);
      fprintRTF("\\par\n");
      SetTexMode(MODE_DISPLAYMATH);
    }
    const size_t n = kind.pairs ? row.cells.size() : 1;
    for (size_t k = 0; k < n; ++k) {
      fprintRTF("\\tab ");
      if (Omml()) {
        if (k < row.cells.size() && !row.cells[k].Empty())
          writeRTF(FormulaRtf(row.cells[k], false));
      } else if (r < texts.size()) {
        // the text of a gathered row is all its cells
        if (kind.pairs) {
          if (k < texts[r].size()) ConvertFormulaText(texts[r][k]);
        } else {
          for (const std::string& cell : texts[r]) ConvertFormulaText(cell);
        }
      }
    }
    if (!Omml() || !row.label.empty()) {
      // \pageref finds the row by its page bookmark
      const std::string label = strdup_nobadchars(row.label);
      if (!label.empty()) {
        fprintRTF("{\\v{\\*\\bkmkstart PR_%s}", label.c_str());
        fprintRTF("{\\*\\bkmkend PR_%s}}", label.c_str());
      }
    }
    const bool last = r + 1 == parsed.rows.size();
    // multline numbers its one formula on its last line
    const bool numbered = kind.numbered && (std::string(kind.name) != "multline" || last);
    WriteRowNumber(row, numbered, stops + 1 - static_cast<int>(n));
    if (!last) fprintRTF("\\par\n");
  }
  CloseIfUnclosed(source, closer);
}

void CmdTag(int code) {
  const std::string text = getBraceParam();
  if (S().g_tag) diagnostics(1, "\\tag twice in a formula");
  S().g_tag = text;
  S().g_tag_starred = code == 1;
}

void CmdSubequations(int code) {
  if (code & ON) {
    StepCounter("equation");
    S().g_sub_parent = CounterText("equation");
    S().g_sub_count = 0;
    // a \label right after \begin names the shared number: its bookmark
    // holds that number, hidden, as LaTeX shows none there
    char c = getNonBlank();
    ungetTexChar(c);
    if (c != '\\') return;
    const std::string name = getSimpleCommand().value_or(std::string());
    if (name != "\\label") {
      for (size_t i = name.size(); i-- > 0;) ungetTexChar(name[i]);
      return;
    }
    const std::string label = getBraceParam();
    const std::string number = PrintedNumber(label, *S().g_sub_parent);
    const std::string safe = strdup_nobadchars(label);
    std::string rtf;
    math::AppendRtfText(rtf, number);
    fprintRTF("{\\*\\bkmkstart LBL_%s}{\\v %s}{\\*\\bkmkend LBL_%s}", safe.c_str(), rtf.c_str(),
              safe.c_str());
  } else {
    S().g_sub_parent.reset();
  }
}

void ForgetOpenFormulas() {
  S().g_open_inline.clear();
  S().g_open_displays.clear();
  S().g_open_lefts.clear();
  S().g_open_arrays.clear();
  S().g_left_results.clear();
  S().g_array_results.clear();
}
