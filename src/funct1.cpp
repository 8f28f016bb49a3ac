#include "funct1.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cfg.h"
#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "counters.h"
#include "definitions.h"
#include "driver.h"
#include "equation.h"
#include "fieldsep.h"
#include "files.h"
#include "fonts.h"
#include "graphics.h"
#include "lengths.h"
#include "listoptions.h"
#include "parser.h"
#include "platform.h"
#include "preamble.h"
#include "styles.h"
#include "tables.h"
#include "theorems.h"
#include "runreport.h"
#include "util.h"

namespace {}  // namespace

// This module's part of a converter: what one conversion changes here.
struct Funct1State {
  char alignment = 'j';  // see Alignment()
  // --- paragraph state -------------------------------------------------------
  int indent = 0;        // left indent of every paragraph started, twips
  int indent_right = 0;  // right indent (only the abstract sets it)
  int g_paragraph_no_indent = 0;
  int g_paragraph_inhibit_indent = 0;
  int twocolumn = 0;
  // One slot per kind: a nested environment of the same kind overwrites it.
  char old_alignment_before_center = 'j';
  char old_alignment_before_right = 'j';
  char old_alignment_before_left = 'j';
  char old_alignment_before_centerline = 'j';
  // Set while CmdStartParagraph switches the mode, so SetTexMode's own
  // paragraph start does not write a second one.
  bool g_starting_paragraph = false;

  // --- sectioning and floats -------------------------------------------------
  bool g_unnumbered_chapters = false;  // \frontmatter and \backmatter
  char oldalignment = 'j';  // alignment before the abstract
  std::string g_figure_label;
  std::string g_table_label;

  // --- lists and verse -------------------------------------------------------
  int g_enumerate_depth = 0;
  int open_lists = 0;            // lists of any kind now open
  std::vector<int> item_number;  // per enumerate depth
  int previous_indentation = 0;
  int previous_parindent = 0;
  // The loop depth and the open groups of the text of each item being
  // converted, innermost last (see CmdItem).
  std::vector<std::pair<int, int>> pending_items;
  // The target of the last \link: kept, never written.
  std::optional<std::string> hyperref;
  // The characters that \MakeShortVerb made delimit verbatim text.
  std::set<char> short_verbs;
};

Funct1State* NewState(Funct1State*) { return new Funct1State(); }
void DeleteState(Funct1State* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
Funct1State& S() { return *ActiveConverter().funct1; }

}  // namespace

char Alignment() { return S().alignment; }
void SetAlignment(char letter) { S().alignment = letter; }

namespace {

bool IsMathMode(int mode) { return mode == MODE_MATH || mode == MODE_DISPLAYMATH; }

int& ItemNumber(int depth) {
  if (depth < 0) depth = 0;
  if (static_cast<size_t>(depth) >= S().item_number.size())
    S().item_number.resize(static_cast<size_t>(depth) + 1, 1);
  return S().item_number[static_cast<size_t>(depth)];
}

// One generated label character; RTF's own specials are escaped so that a
// long list cannot open or close groups by accident.
void WriteLabelChar(int value) {
  char c = static_cast<char>(value);
  if (c == '\0') return;
  if (c == '\\' || c == '{' || c == '}')
    fprintRTF("\\%c", c);
  else
    fprintRTF("%c", c);
}

}  // namespace

// ===========================================================================
// Paragraphs, alignment and spacing
// ===========================================================================

void CmdStartParagraph(int) {
  if (S().g_starting_paragraph) return;
  fprintRTF("\\q%c\\li%d ", S().alignment, S().indent);
  if (S().indent_right != 0) fprintRTF("\\ri%d ", S().indent_right);
  int first_line =
      (S().g_paragraph_no_indent || S().g_paragraph_inhibit_indent) ? 0 : getLength("parindent");
  fprintRTF("\\fi%d ", first_line);
  S().g_starting_paragraph = true;
  SetTexMode(MODE_HORIZONTAL);
  S().g_starting_paragraph = false;
  S().g_paragraph_no_indent = 0;
  S().g_paragraph_inhibit_indent = 0;
}

void CmdEndParagraph(int) {
  if (GetTexMode() != MODE_VERTICAL) {
    fprintRTF("\\par\n");
    SetTexMode(MODE_VERTICAL);
  }
  S().g_paragraph_inhibit_indent = 0;
}

void CmdIndent(int code) {
  switch (code) {
    case 1: S().g_paragraph_no_indent = 1; break;
    case 2: S().g_paragraph_inhibit_indent = 1; break;
    case 3:
      S().g_paragraph_no_indent = 0;
      S().g_paragraph_inhibit_indent = 0;
      break;
    default: break;
  }
}

void CmdVspace(int code) {
  const int mode = GetTexMode();
  int amount = 0;
  switch (code) {
    case -1: amount = ReadTexDimension(true).value_or(0); break;
    case 0: {
      char c;
      do {
        c = getTexChar();
      } while (c != '\0' && c != '{');
      amount = getDimension();
      // at the end of the input there is no group left to skip
      if (c == '{') parseBrace();
      break;
    }
    case 1: amount = getLength("smallskipamount"); break;
    case 2: amount = getLength("medskipamount"); break;
    case 3: amount = getLength("bigskipamount"); break;
    default: break;
  }
  if (amount < 0) amount = 0;
  fprintRTF("\\sa%d ", amount);
  if (mode == MODE_VERTICAL) {
    fprintRTF("\\par ");  // an empty paragraph carries the space
  } else {
    CmdEndParagraph(0);
    CmdIndent(2);
  }
  fprintRTF("\\sa0");
}

void CmdSlashSlash(int) {
  if (Flags().processing_arrays) {
    ungetTexChar(getNonBlank());
    fprintRTF("%c", kFieldSeparator);
    return;
  }

  char c = getTexChar();
  if (c != '*') ungetTexChar(c);
  getBracketParam();  // [dimen] is read and dropped

  if (Flags().processing_eqnarray) {
    EqnarrayRowEnd();
    return;
  }

  if (Flags().processing_tabular) {
    if (IsMathMode(GetTexMode()))
      fprintRTF("\\par\n\\tab ");
    else
      TabularRowEnd();
    return;
  }

  if (IsMathMode(GetTexMode())) {
    // a formula has no line to end outside an alignment
    WarnFormulaProblem("\\\\ in a formula outside an alignment");
    fprintRTF(" ");
    return;
  }
  CmdEndParagraph(0);
  CmdIndent(2);
  SetTabCounter(0);
  TabbingNewLine();  // a following \kill removes the output from here
}

void CmdAlign(int code) {
  if (code != 5) CmdEndParagraph(0);
  switch (code) {
    case 1 | ON:
      CmdIndent(1);
      S().old_alignment_before_center = S().alignment;
      S().alignment = 'c';
      break;
    case 1:
      S().alignment = S().old_alignment_before_center;
      CmdEndParagraph(0);
      CmdIndent(2);
      break;
    case 2 | ON:
      S().old_alignment_before_right = S().alignment;
      S().alignment = 'r';
      CmdIndent(1);
      break;
    case 2:
      S().alignment = S().old_alignment_before_right;
      CmdIndent(2);
      break;
    case 3 | ON:
      S().old_alignment_before_left = S().alignment;
      S().alignment = 'l';
      CmdIndent(1);
      break;
    case 3:
      S().alignment = S().old_alignment_before_left;
      CmdIndent(2);
      break;
    case 4:
      S().old_alignment_before_centerline = S().alignment;
      S().alignment = 'c';
      fprintRTF("{");
      Convert();  // returns when the argument's group closes
      S().alignment = S().old_alignment_before_centerline;
      CmdEndParagraph(0);
      fprintRTF("}");
      break;
    case 5:
      getBraceParam();
      break;
    default: break;
  }
}

void CmdNewPage(int code) {
  CmdEndParagraph(0);
  if (code == 2 && S().twocolumn)
    fprintRTF("\\column ");
  else
    fprintRTF("\\page ");
}

void CmdColumn(int code) {
  if (code == 1) {
    fprintRTF("\\page \\colsx709\\endnhere ");
    S().twocolumn = 0;
  } else if (code == 2) {
    fprintRTF("\\page \\cols2\\colsx709\\endnhere ");
    S().twocolumn = 1;
  }
}

void CmdHspace(int) {
  getBraceParam();
  // the space between two words stays a space
  if (GetTexMode() == MODE_HORIZONTAL || GetTexMode() == MODE_RESTRICTED_HORIZONTAL)
    fprintRTF(" ");
}

void CmdQuad(int code) {
  fprintRTF("{\\emspace ");
  for (int i = 0; i < code; ++i) fprintRTF(" ");
  fprintRTF("}");
}

void CmdSpace(float kk) {
  int size = static_cast<int>(static_cast<float>(CurrentFontSize()) * kk);
  fprintRTF("{\\fs%d  }", size);
}

void Cmd_OptParam_Without_braces(int) {
  char previous = '\0';
  for (;;) {
    char c = getTexChar();
    bool digit_before = previous >= '0' && previous <= '9';
    bool stop = c == '\0' || c == ' ' || c == '\n' || c == ',' || c == '\\' || c == '{' ||
                c == '}' || c == '"' || c == '$' || c == '[' || (c == '.' && !digit_before);
    if (stop) {
      ungetTexChar(c);
      return;
    }
    previous = c;
  }
}

void CmdBottom(int) {}

// ===========================================================================
// Sectioning, captions and floats
// ===========================================================================

namespace {

// The index of the innermost open environment `name`, or -1.
int FindOpenEnvironment(const std::string& name) {
  for (int i = OpenGroupCount() - 1; i >= 0; --i) {
    const OpenGroupT& group = OpenGroupAt(i);
    if (group.kind == GroupKind::kEnvironment && group.environment == name) return i;
  }
  return -1;
}

void RunEnvironmentCode(const std::string& name, bool begin) {
  int index = existsEnvironment(name);
  if (index >= 0) {
    expandEnvironment(index, begin ? 1 : 2);
  } else if (TheoremEnvironment(name, begin)) {
    if (!begin) CmdIndent(2);
  } else if (begin) {
    CallParamFunc(name.c_str(), ON);
  } else {
    CallParamFunc(name.c_str(), 0);
    CmdIndent(2);  // text right after an environment starts flush left
  }
}

// Closes the groups opened inside environment `name` and still open, as
// TeX does after it has reported them: an environment's own end runs first.
void CloseGroupsInside(const std::string& name) {
  for (;;) {
    int at = FindOpenEnvironment(name);
    if (at < 0 || at == OpenGroupCount() - 1) return;
    const OpenGroupT inner = *InnermostGroup();
    const int before = OpenGroupCount();
    if (inner.kind == GroupKind::kEnvironment) {
      diagnostics(1, "\\begin{%s} on line %d ended by \\end{%s}", inner.environment.c_str(),
                  inner.line, name.c_str());
      RunEnvironmentCode(inner.environment, false);
    } else if (inner.kind == GroupKind::kMath) {
      SetTexMode(MODE_HORIZONTAL);
    }
    if (OpenGroupCount() == before) CloseInnermostGroup();
  }
}

void EndEnvironment(const std::string& name) {
  if (FindOpenEnvironment(name) < 0) {
    diagnostics(1, "\\end{%s} without \\begin{%s} skipped", name.c_str(), name.c_str());
  } else {
    // A user environment's end code closes what its begin code opened.
    const bool defined = existsEnvironment(name) >= 0;
    if (defined) RunEnvironmentCode(name, false);
    CloseGroupsInside(name);
    if (FindOpenEnvironment(name) >= 0) {
      if (!defined) RunEnvironmentCode(name, false);
      CloseInnermostGroup();
    }
  }
  // Whatever follows \end{document} is not the document's.
  if (name == "document") DrainSources();
}

}  // namespace

void BeginEnvironment(const std::string& name) {
  // The body may have been started early, before a \begin{X} of the preamble.
  if (name == "document" && FindOpenEnvironment(name) >= 0) {
    diagnostics(3, "\\begin{document} in the body skipped");
    return;
  }
  fprintRTF("{");
  OpenGroup(GroupKind::kEnvironment, name);
  RunEnvironmentCode(name, true);
}

bool TryEnvironmentCommand(const std::string& name) {
  const bool end = name.size() > 3 && name.compare(0, 3, "end") == 0;
  const std::string environment = end ? name.substr(3) : name;
  // verbatim text is found by its \end{..}, which these forms do not write
  for (const char* other : {"document", "verbatim", "Verbatim", "lstlisting", "alltt", "comment"})
    if (environment == other) return false;
  if (!IsKnownEnvironment(environment)) return false;
  if (end)
    EndEnvironment(environment);
  else
    BeginEnvironment(environment);
  return true;
}

void CmdBeginEnd(int code) {
  std::string name = getBraceParam();
  // \let\X\document makes \begin{X} begin the document
  if (existsEnvironment(name) < 0)
    if (std::optional<std::string> meaning = LetAlias(name)) name = *meaning;
  if (code == 1)
    BeginEnvironment(name);
  else
    EndEnvironment(name);
}

void Environment(int code) {
  if (code & ON) {
    PushEnvironment(code & ~ON);
  } else {
    CmdEndParagraph(0);
    PopEnvironment();
  }
}

namespace {

// The heading number, wrapped in its bookmarks when the heading has a label.
// The hidden form hides the page bookmark's group; the number stays visible
// text, since a label must not make a heading lose its number.
void WriteSectionNumber(const std::string& number, bool hidden) {
  if (Flags().section_label.empty()) {
    fprintRTF("%s", number.c_str());
    return;
  }
  const char* label = Flags().section_label.c_str();
  const char* open = hidden ? "{\\v" : "{";
  fprintRTF("{{\\*\\bkmkstart LBL_%s}", label);
  fprintRTF("%s", number.c_str());
  fprintRTF("{\\*\\bkmkend LBL_%s}}", label);
  fprintRTF("%s{\\*\\bkmkstart PR_%s}", open, label);
  fprintRTF("{\\*\\bkmkend PR_%s}}", label);
}

}  // namespace

void CmdSection(int code) {
  const int level = code > 10 ? code - 10 : code;
  const bool starred = code > 10;
  getBracketParam();  // the short title is not used
  std::string title = getBraceParam();
  // a label in the title is the heading's, before one in the text after it
  std::optional<std::string> label = ExtractLabelTag(title);
  if (!label) label = HeadingLabelAhead();
  if (label) Flags().section_label = *label;

  CmdEndParagraph(0);
  CmdIndent(1);
  CmdStartParagraph(0);

  // LaTeX's depths: part -1 (always numbered), chapter 0, section 1, and so on
  bool numbered = !starred && (level == 1 || getCounter("secnumdepth") >= level - 2) &&
                  !(level == 2 && S().g_unnumbered_chapters);
  static const char* const kCounters[] = {"part",          "chapter",   "section",
                                          "subsection",    "subsubsection",
                                          "paragraph",     "subparagraph"};
  std::string number;
  if (numbered) {
    // also zeroes what is numbered within it: in book and report the
    // chapter's equations, figures and tables
    StepCounter(kCounters[level - 1]);
    // chapters zero everything below section down; parts touch nothing
    if (level >= 2)
      for (int lower = level + 1; lower <= 7; ++lower)
        if (lower >= 3) setCounter(kCounters[lower - 1], 0);
    if (level == 1) {
      number = std::to_string(getCounter("part"));
    } else {
      // \thechapter, \thesection ...: the document may have redefined them
      number = CounterText(kCounters[level - 1]);
      if (level == 3 && DocumentType() == 1) number += '.';
    }
  }

  switch (level) {
    case 1:
      fprintRTF("\\page");
      fprintRTF("{\\qc\\b\\fs40 ");
      ConvertBabelName("PARTNAME");
      if (numbered) fprintRTF("%s\\par ", number.c_str());
      WriteHeadingStyle(HeadingOutlineLevel(level));
      ConvertString(title);
      CmdEndParagraph(0);
      fprintRTF("}\n\\page");
      break;
    case 2:
      fprintRTF("\\page{\\plain\\b\\fs40\\kerning28 ");
      ConvertBabelName("CHAPTERNAME");
      if (numbered) {
        fprintRTF(" ");
        WriteSectionNumber(number, true);
      }
      // the title paragraph is the heading: the navigator lists titles
      fprintRTF("\\par\\par}{\\fi0");
      WriteHeadingStyle(HeadingOutlineLevel(level));
      fprintRTF("\\plain\\b\\fs40\\kerning28 ");
      ConvertString(title);
      CmdEndParagraph(0);
      fprintRTF("}");
      break;
    case 3:
      CmdVspace(3);
      fprintRTF("{");
      WriteHeadingStyle(HeadingOutlineLevel(level));
      fprintRTF("\\plain\\b ");
      if (numbered) {
        fprintRTF("\\fs32 ");
        WriteSectionNumber(number, true);
        fprintRTF("  ");
      }
      ConvertString(title);
      CmdEndParagraph(0);
      fprintRTF("}");
      CmdVspace(1);
      break;
    case 4:
    case 5:
      CmdVspace(2);
      fprintRTF("{");
      WriteHeadingStyle(HeadingOutlineLevel(level));
      fprintRTF("\\plain\\b\\fs24 ");
      if (numbered) {
        WriteSectionNumber(number, level == 4);
        fprintRTF("  ");
      }
      ConvertString(title);
      CmdEndParagraph(0);
      fprintRTF("}");
      CmdVspace(1);
      break;
    default:  // run-in headings: the text goes on in the same paragraph
      CmdVspace(2);
      fprintRTF("{\\plain\\b ");
      if (numbered) {
        WriteSectionNumber(number, false);
        fprintRTF("  ");
      }
      ConvertString(title);
      fprintRTF("}  ");
      break;
  }
  Flags().section_label.clear();
  CmdIndent(1);
}

void CmdMatter(int code) {
  // \mainmatter (2) numbers chapters again; \frontmatter (1) and \backmatter (3)
  // leave them unnumbered, and uncounted
  S().g_unnumbered_chapters = code != 2;
}

void CmdCaption(int) {
  const char saved_alignment = S().alignment;
  S().alignment = 'c';
  getBracketParam();  // the short caption is not used

  CmdEndParagraph(0);
  CmdIndent(1);
  CmdStartParagraph(0);
  fprintRTF("{");

  // a caption outside any float counts as a table's
  const char* counter = Flags().processing_figure ? "figure" : "table";
  const std::string* label = nullptr;
  StepCounter(counter);
  if (Flags().processing_figure) {
    ConvertBabelName("FIGURENAME");
    if (!S().g_figure_label.empty()) label = &S().g_figure_label;
  } else {
    ConvertBabelName("TABLENAME");
    if (Flags().processing_table && !S().g_table_label.empty()) label = &S().g_table_label;
  }
  fprintRTF(" ");
  if (label) fprintRTF("{\\*\\bkmkstart LBL_%s}", label->c_str());
  fprintRTF("%s", CounterText(counter).c_str());
  if (label) fprintRTF("{\\*\\bkmkend LBL_%s}", label->c_str());
  fprintRTF(":  ");

  std::string text = getBraceParam();
  ConvertString(text);
  fprintRTF("}");
  CmdEndParagraph(0);
  S().alignment = saved_alignment;
}

void CmdFigure(int code) {
  if (code & ON) {
    getBracketParam();  // placement
    // A float stands apart from the text around it, as its picture does.
    CmdEndParagraph(0);
    Flags().processing_figure = 1;
    const int line = CurrentLineNumber();
    std::string text = getEnvironmentText("figure");
    S().g_figure_label = ExtractLabelTag(text).value_or(std::string());
    const char saved_alignment = S().alignment;  // \centering holds to the end of the float
    ConvertString(text, line);
    S().alignment = saved_alignment;
  } else {
    S().g_figure_label.clear();
    Flags().processing_figure = 0;
    CmdEndParagraph(0);
  }
}

void CmdTable(int code) {
  if (code & ON) {
    getBracketParam();  // placement
    CmdEndParagraph(0);
    CmdIndent(1);
    Flags().processing_table = 1;
    const int line = CurrentLineNumber();
    std::string text = getEnvironmentText("table");
    S().g_table_label = ExtractLabelTag(text).value_or(std::string());
    const char saved_alignment = S().alignment;
    ConvertString(text, line);
    S().alignment = saved_alignment;
  } else {
    Flags().processing_table = 0;
    CmdEndParagraph(0);
    S().g_table_label.clear();
  }
}

void CmdCentering(int) {
  // A float is the one group whose end restores the alignment; anywhere
  // else \centering would never end, so it is left out there.
  if (!Flags().processing_figure && !Flags().processing_table) return;
  S().alignment = 'c';
  if (GetTexMode() == MODE_HORIZONTAL) fprintRTF("\\qc ");
}

void CmdAbstract(int code) {
  CmdEndParagraph(0);
  if (code & ON) {
    if (DocumentType() == 2) fprintRTF("\\page ");
    CmdStartParagraph(0);
    fprintRTF("\\qc{\\b ");
    ConvertBabelName("ABSTRACTNAME");
    fprintRTF("}");
    CmdEndParagraph(0);
    S().indent += 1024;
    S().indent_right += 1024;
    S().oldalignment = S().alignment;
    S().alignment = 'j';
  } else {
    CmdEndParagraph(0);
    S().indent -= 1024;
    S().indent_right -= 1024;
    S().alignment = S().oldalignment;
    CmdVspace(2);
  }
}

void CmdTitlepage(int code) {
  if (code == ON)
    fprintRTF("\n\\par\\pard \\page \n\\par\\q%c ", S().alignment);
  else if (code == 0)
    fprintRTF("\\pard \n\\par\\q%c \\page ", S().alignment);
}

void CmdMinipage(int code) {
  if (code & ON) {
    for (int i = 0; i < 3; ++i) getBracketParam();  // position, height, inner position
    getBraceParam();                                 // width
  }
}

// ===========================================================================
// Lists, quotations, verbatim and boxes
// ===========================================================================

void CmdList(int code) {
  CmdEndParagraph(0);
  CmdIndent(2);
  // The end of a list that is not open would pop the body's own command
  // table and leave the rest of the document without its commands.
  if (!(code & ON) && S().open_lists == 0) return;
  S().open_lists += (code & ON) ? 1 : -1;
  switch (code) {
    case 3 | ON:
    case 5 | ON: {
      PushEnvironment(code == (3 | ON) ? ITEMIZE : DESCRIPTION);
      int unnumbered = 0;
      BeginListOptions(code & ~ON, unnumbered);
      S().indent += 512;
      break;
    }
    case 4 | ON:
      PushEnvironment(ENUMERATE);
      ++S().g_enumerate_depth;
      CmdItem(0);
      BeginListOptions(4, ItemNumber(S().g_enumerate_depth));
      S().indent += 512;
      break;
    case 3:
    case 5:
      EndListOptions(0);
      PopEnvironment();
      S().indent -= 512;
      break;
    case 4:
      EndListOptions(ItemNumber(S().g_enumerate_depth));
      PopEnvironment();
      --S().g_enumerate_depth;
      S().indent -= 512;
      break;
    default: break;
  }
}

std::string roman_item(int n) {
  std::string text;
  if (n <= 0) return text;
  text.append(static_cast<size_t>(n / 10), 'x');
  int rest = n % 10;
  if (rest == 9) return text + "ix";
  if (rest >= 5) {
    text += 'v';
    rest -= 5;
  }
  if (rest == 4)
    text += "iv";
  else
    text.append(static_cast<size_t>(rest), 'i');
  return text;
}

void CmdItem(int code) {
  if (code == 0) {
    ItemNumber(S().g_enumerate_depth) = 1;
    return;
  }
  if (InlineListActive()) {
    WriteInlineItem(0);
    return;
  }
  // An \item met directly in the text of the item before it (same Convert
  // call, same group) ends that item here and lets the pending conversion
  // carry on: nesting one conversion per item would stop a long list at
  // the depth limit, and the output is the same.
  const bool follows_item =
      !S().pending_items.empty() &&
      S().pending_items.back() == std::make_pair(LoopDepth(), OpenGroupCount());
  CmdEndParagraph(0);
  CmdIndent(1);
  CmdStartParagraph(0);

  if (std::optional<std::string> label = getBracketParam()) {
    fprintRTF("{\\b ");
    ConvertString(*label);
    fprintRTF("}\\tab ");
  }

  switch (code) {
    case 3:
      if (!WriteListLabel(0)) fprintRTF("\\bullet");
      fprintRTF("\\tab ");
      break;
    case 4: {
      // A label may hold a list of its own, which moves the numbers: the
      // number is found again by its depth, never held across the label.
      const int depth = S().g_enumerate_depth;
      const int n = ItemNumber(depth);
      if (!WriteListLabel(n)) switch (depth) {
        case 1: fprintRTF("%d.", n); break;
        case 2:
          fprintRTF("(");
          WriteLabelChar(n + 96);
          fprintRTF(")");
          break;
        case 3: fprintRTF("%s.", roman_item(n).c_str()); break;
        case 4:
          WriteLabelChar(n + 64);
          fprintRTF(".");
          break;
        default: break;
      }
      fprintRTF("\\tab ");
      ItemNumber(depth) = n + 1;
      break;
    }
    case 5: fprintRTF("\\tab "); break;
    default: break;
  }

  if (follows_item) return;
  // The list's \end makes the pending conversion return.
  S().pending_items.emplace_back(LoopDepth() + 1, OpenGroupCount());
  // The item's text has no group of its own, so closing a group opened
  // inside it ({\bf x}, $x$) ends this loop too; the item goes on until a
  // close reaches below the depth it started at (the list's \end), or ends
  // the loop that read the \item.
  const int item_groups = OpenGroupCount();
  do {
    Convert();
  } while (!LoopEnded() && OpenGroupCount() >= item_groups && StillSource());
  S().pending_items.pop_back();
  CmdEndParagraph(0);
  CmdIndent(1);
}

void CmdQuote(int code) {
  CmdEndParagraph(0);
  if (code & ON) {
    S().indent += 512;
    CmdIndent(1);
  } else {
    CmdIndent(2);
    S().indent -= 512;
  }
}

void CmdVerse(int code) {
  CmdEndParagraph(0);
  if (code & ON) {
    CmdIndent(3);
    S().previous_indentation = S().indent;
    S().previous_parindent = getLength("parindent");
    S().indent = 1134;
    setLength("parindent", -567);
    CmdStartParagraph(0);
    fprintRTF("\\ri1134\\keep ");
  } else {
    setLength("parindent", S().previous_parindent);
    S().indent = S().previous_indentation;
    CmdIndent(2);
  }
}

namespace {

// The value of `key` in a key=value list: the text up to the next comma
// outside braces, its outer braces removed.
std::optional<std::string> OptionValue(const std::string& options, const std::string& key) {
  size_t at = 0;
  while (at < options.size()) {
    size_t start = options.find_first_not_of(" \n", at);
    if (start == std::string::npos) break;
    size_t end = start;
    int depth = 0;
    while (end < options.size() && !(options[end] == ',' && depth == 0)) {
      if (options[end] == '{') ++depth;
      if (options[end] == '}') --depth;
      ++end;
    }
    std::string item = options.substr(start, end - start);
    size_t equals = item.find('=');
    if (equals != std::string::npos) {
      std::string name = item.substr(0, equals);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (name == key) {
        std::string value = item.substr(equals + 1);
        size_t first = value.find_first_not_of(' ');
        value = first == std::string::npos ? "" : value.substr(first);
        while (!value.empty() && value.back() == ' ') value.pop_back();
        if (value.size() >= 2 && value.front() == '{' && value.back() == '}')
          value = value.substr(1, value.size() - 2);
        return value;
      }
    }
    at = end + 1;
  }
  return std::nullopt;
}

// "Listing 3.1: text", centred, in a paragraph of its own above the code.
void WriteListingCaption(const std::string& caption, const std::string& label) {
  StepCounter("lstlisting");
  const char saved_alignment = S().alignment;
  S().alignment = 'c';
  CmdIndent(1);
  CmdStartParagraph(0);
  fprintRTF("{");
  ConvertBabelName("LISTINGNAME");
  fprintRTF(" ");
  if (!label.empty()) fprintRTF("{\\*\\bkmkstart LBL_%s}", label.c_str());
  fprintRTF("%s", CounterText("lstlisting").c_str());
  if (!label.empty()) fprintRTF("{\\*\\bkmkend LBL_%s}", label.c_str());
  fprintRTF(": ");
  ConvertString(caption);
  fprintRTF("}");
  CmdEndParagraph(0);
  S().alignment = saved_alignment;
}

}  // namespace

void CmdVerbatim(int code) {
  if (!(code & ON)) {
    CmdEndParagraph(0);
    return;
  }
  const int kind = code & ~ON;
  // fancyvrb's and listings' options in brackets are settings, not text;
  // a listing's caption is written above it, numbered as LaTeX numbers it
  std::optional<std::string> options;
  if (kind == 2 || kind == 4) {
    char c = getTexChar();
    ungetTexChar(c);
    if (c == '[') options = getBracketParam();
  }
  CmdEndParagraph(0);
  if (std::optional<std::string> caption =
          kind == 4 && options ? OptionValue(*options, "caption") : std::nullopt) {
    std::optional<std::string> label = OptionValue(*options, "label");
    WriteListingCaption(*caption, label ? strdup_nobadchars(*label) : std::string());
  }
  CmdIndent(1);
  CmdStartParagraph(0);
  // no group of its own: the environment's group ends the font change
  fprintRTF("\\pard\\ql\\b0\\i0\\scaps0\\f%d ", TexFontNumber("Typewriter"));
  static const char* const kMarkers[] = {"\\end{verbatim}", "\\end{verbatim}", "\\end{Verbatim}",
                                         "\\end{alltt}", "\\end{lstlisting}"};
  std::string text = getTexUntil(kMarkers[kind], true);
  if (kind == 3) {
    ConvertAllttString(text);
  } else {
    for (char c : text) putRtfSourceChar(c);
  }
}

namespace {

// Copies raw text up to `delimiter` and closes the group of its font.
void WriteVerbUpTo(char delimiter) {
  if (delimiter != '\0') {
    for (;;) {
      char c = getRawTexChar();
      if (c == '\0' || c == delimiter) break;
      putRtfSourceChar(c);
    }
  }
  fprintRTF("}");
}

}  // namespace

void CmdVerb(int code) {
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
  fprintRTF("{\\b0\\i0\\scaps0\\f%d ", TexFontNumber("Typewriter"));
  char delimiter;
  if (code == 4) {
    // \lstinline[options]|code| or {code}
    delimiter = getRawTexChar();
    if (delimiter == '[') {
      ungetTexChar(delimiter);
      getBracketParam();
      delimiter = getRawTexChar();
    }
    if (delimiter == '{') delimiter = '}';
  } else {
    do {
      delimiter = getRawTexChar();
    } while (delimiter == ' ' || delimiter == '*' || (delimiter >= 'a' && delimiter <= 'z') ||
             (delimiter >= 'A' && delimiter <= 'Z'));
  }
  WriteVerbUpTo(delimiter);
}

void CmdShortVerb(int code) {
  std::string name = getBraceParam();
  if (name.size() == 2 && name[0] == '\\') SetShortVerb(name[1], code == 1);
}

void SetShortVerb(char c, bool on) {
  if (on)
    S().short_verbs.insert(c);
  else
    S().short_verbs.erase(c);
}

bool IsShortVerb(char c) { return !S().short_verbs.empty() && S().short_verbs.count(c) > 0; }

void ConvertShortVerb(char delimiter) {
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
  fprintRTF("{\\b0\\i0\\scaps0\\f%d ", TexFontNumber("Typewriter"));
  WriteVerbUpTo(delimiter);
}

void CmdBox(int) {
  const int mode = GetTexMode();
  const bool math = IsMathMode(mode);
  if (math) fprintRTF("{\\i0 ");  // upright text inside a formula
  SetTexMode(MODE_RESTRICTED_HORIZONTAL);
  Convert();
  if (math) fprintRTF("}");
  SetTexMode(mode);
}

void CmdBoxArguments(int code) {
  switch (code) {
    case 2: {  // \makebox, \framebox: (w,h) in a picture, or [width][position]
      char c = getNonBlank();
      if (c == '(') {
        while (c != ')' && c != '\0') c = getTexChar();
      } else {
        ungetTexChar(c);
      }
      getBracketParam();
      getBracketParam();
      break;
    }
    case 3: {  // \parbox[position][height][inner position]{width}{text}
      for (int i = 0; i < 3; ++i) getBracketParam();
      getBraceParam();
      // a paragraph of its own width: its text flows as in the paragraph around it
      if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
      std::string text = getBraceParam();
      fprintRTF("{");
      ConvertString(text);
      fprintRTF("}");
      return;
    }
    case 4:  // \raisebox{lift}[height][depth]
      getBraceParam();
      getBracketParam();
      getBracketParam();
      break;
    default: break;  // \fbox: the text follows at once
  }
  // the text itself, in a box of its own as \mbox writes it
  char c = getNonBlank();
  ungetTexChar(c);
  if (c == '{') {
    if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
    CmdBox(0);
  }
}

struct tm DateOfRun() {
  time_t now = time(nullptr);
  struct tm date {};
  const char* epoch = getenv("SOURCE_DATE_EPOCH");
  char* end = nullptr;
  long long seconds = epoch ? strtoll(epoch, &end, 10) : 0;
  if (epoch && *epoch && end && *end == '\0') {
    now = static_cast<time_t>(seconds);
    gmtime_r(&now, &date);
  } else {
    localtime_r(&now, &date);
  }
  return date;
}

namespace {

// The language file's word `key`, or `fallback` when it has none.
std::string LanguageWord(const char* key, const char* fallback) {
  const char* value = SearchRtfCmd(key, CFG_LANGUAGE);
  return value ? value : fallback;
}

void Substitute(std::string& text, const std::string& token, const std::string& value) {
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
}

}  // namespace

std::string TodayText() {
  const struct tm date = DateOfRun();
  // MONTHNAMES holds the twelve names, blank-separated; TODAY the order of
  // DAY, MONTH and YEAR (FIRSTDAY, if given, is the form of the first day)
  std::string names = LanguageWord("MONTHNAMES", "January February March April May June July "
                                                 "August September October November December");
  std::string month;
  size_t from = 0;
  for (int i = 0; i <= date.tm_mon && from != std::string::npos; ++i) {
    size_t start = names.find_first_not_of(' ', from);
    if (start == std::string::npos) break;
    size_t end = names.find(' ', start);
    month = names.substr(start, end == std::string::npos ? end : end - start);
    from = end;
  }
  std::string day = std::to_string(date.tm_mday);
  if (date.tm_mday == 1) day = LanguageWord("FIRSTDAY", "1");
  std::string text = LanguageWord("TODAY", "MONTH DAY, YEAR");
  Substitute(text, "MONTH", month);
  Substitute(text, "YEAR", std::to_string(date.tm_year + 1900));
  Substitute(text, "DAY", day);
  return text;
}

void CmdToday(int) {
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
  ConvertString(TodayText());
}

void CmdLdots(int) { fprintRTF("\\'85"); }

void CmdIgnore(int) {}

// ---- other body commands: German mode, links, graphics, verbosity ----

namespace {

// Big-endian signed 16-bit integers, the byte order of PICT files.
bool ReadBigEndian16(FILE* file, int* value) {
  unsigned char bytes[2];
  if (fread(bytes, 1, 2, file) != 2) return false;
  *value = static_cast<int16_t>(static_cast<uint16_t>((bytes[0] << 8) | bytes[1]));
  return true;
}


}  // namespace

void TranslateGerman() {
  char c = getTexChar();
  switch (c) {
    case 'a': fprintRTF("\\'e4"); break;
    case 'o': fprintRTF("\\'f6"); break;
    case 'u': fprintRTF("\\'fc"); break;
    case 's': fprintRTF("\\'df"); break;
    case 'A': fprintRTF("\\'c4"); break;
    case 'O': fprintRTF("\\'d6"); break;
    case 'U': fprintRTF("\\'dc"); break;
    case '`': fprintRTF("{\\'84}"); break;
    case '\'': fprintRTF("\\ldblquote "); break;
    // "< and "> are the guillemets of german.sty and babel; dropping them would
    // lose the marks. The others are break hints that print nothing.
    case '<': fprintRTF("\\'ab"); break;
    case '>': fprintRTF("\\'bb"); break;
    // "~ is a hyphen where the line must not break, "= one where it may.
    case '~': fprintRTF("\\_"); break;
    case '=': fprintRTF("-"); break;
    case '"': case '-': case '|': break;
    // A command or group right after the quote is still the document's: written
    // as a bare character it would break the RTF, so the loop reads it again.
    // So are the loop's other special characters: a line end (the blank between
    // words), math shifts and scripts, the tabular cell separator.
    case '\\': case '{': case '}':
    case '\n': case '$': case '^': case '_': case '&': ungetTexChar(c); break;
    case '\0': break;  // the quote ended the text
    default: fprintRTF("%c", c); break;
  }
}

void GermanPrint(int code) {
  switch (code) {
    case 1: fprintRTF("ck"); break;
    case 2: fprintRTF("{\\'84}"); break;
    case 3: fprintRTF(","); break;
    case 4: fprintRTF("\\lquote "); break;
    case 5: fprintRTF("\\ldblquote "); break;
    default: break;
  }
}

void CmdLink(int) {
  Convert();  // the visible text, up to the end of its group
  getBracketParam();
  S().hyperref = getBraceParam();
}

void EmbedPictFile(const std::string& name) {
  diagnostics(1, "processing picture %s\n", name.c_str());
  FileHandle file(fopen(HostPath(name).c_str(), "rb"));
  if (!file) return;

  // Past the 512-byte header and the 2-byte picture size lies the frame.
  int top, left, bottom, right;
  FILE* f = file.get();
  bool ok = fseek(f, 514, SEEK_SET) == 0 && ReadBigEndian16(f, &top) &&
            ReadBigEndian16(f, &left) && ReadBigEndian16(f, &bottom) &&
            ReadBigEndian16(f, &right) && fseek(f, -10, SEEK_CUR) == 0;
  if (!ok) return;
  fprintRTF("\n{\\pict\\macpict\\picw%d\\pich%d\n", right - left, bottom - top);
  WriteHexLines(f, 127);  // the picture data from offset 512 on
  fprintRTF("}\n");
}

void CmdVerbosityLevel(int) {
  std::string text = getBraceParam();
  errno = 0;
  long value = strtol(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value > INT_MAX || value < INT_MIN) value = value < 0 ? INT_MIN : INT_MAX;
  Flags().verbosity_level = static_cast<int>(value);
}

void CmdIgnoreEnviron(int code) {
  if (!(code & ON)) return;
  const char* marker = nullptr;
  switch (code & ~ON) {
    case 1: marker = "\\end{htmlonly}"; break;
    case 2: marker = "\\end{picture}"; break;
    case 3: marker = "\\end{minipage}"; break;
    case 4: marker = "\\end{rawhtml}"; break;
    case 5: marker = "\\end{tikzpicture}"; break;
    case 6: marker = "\\end{pspicture}"; break;
    case 7: marker = "\\end{comment}"; break;
    default: return;  // theindex: its contents are converted as usual
  }
  // drawings and comments hold no text to convert, but say what was left out
  if ((code & ~ON) >= 5) {
    std::string name(marker + 5);  // past "\\end{"
    name.pop_back();
    CountSkippedEnvironment();
    diagnostics(1, "Environment <%s> holds no text: skipped", name.c_str());
  }
  // Raw, so that a per cent sign in HTML does not hide the end marker.
  getTexUntil(marker, true);
}
// ---- end of other body commands ----
