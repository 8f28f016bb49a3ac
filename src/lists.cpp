#include "lists.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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
#include "paragraphs.h"
#include "parser.h"
#include "platform.h"
#include "preamble.h"
#include "styles.h"
#include "tables.h"
#include "theorems.h"
#include "runreport.h"
#include "util.h"

// This module's part of a converter: what one conversion changes here.
struct ListState {
  int g_enumerate_depth = 0;
  int open_lists = 0;            // lists of any kind now open
  std::vector<int> item_number;  // per enumerate depth
  int previous_indentation = 0;
  int previous_parindent = 0;
  // The loop depth and the open groups of the text of each item being
  // converted, innermost last (see CmdItem).
  std::vector<std::pair<int, int>> pending_items;
};

ListState* NewState(ListState*) { return new ListState(); }
void DeleteState(ListState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
ListState& S() { return *ActiveConverter().lists; }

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

// Whether getBracketParam, with `c` next in the text, would read it and put
// it back at once: no bracket, and no blank, line end, comment, ^^ notation,
// tab or carriage return, which the reader takes in ways of its own.
bool NoBracketNext(char c) {
  switch (c) {
    case '[': case ' ': case '\n': case '\r': case '\t': case '%': case '^': case '\0': return false;
    default: return true;
  }
}

// An item's optional label. Nearly every \item is followed by its text,
// which is seen in the source without reading it; reading its first
// character and putting it back would leave only the line unpinned.
std::optional<std::string> ItemLabel() {
  if (!TraceShown(5)) {
    const std::string_view ahead = PeekSourceText();
    if (!ahead.empty() && NoBracketNext(ahead[0])) {
      PinLineNumber(0);
      return std::nullopt;
    }
  }
  return getBracketParam();
}

}  // namespace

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
      MoveLeftIndent(512);
      break;
    }
    case 4 | ON:
      PushEnvironment(ENUMERATE);
      ++S().g_enumerate_depth;
      CmdItem(0);
      BeginListOptions(4, ItemNumber(S().g_enumerate_depth));
      MoveLeftIndent(512);
      break;
    case 3:
    case 5:
      EndListOptions(0);
      PopEnvironment();
      MoveLeftIndent(-512);
      break;
    case 4:
      EndListOptions(ItemNumber(S().g_enumerate_depth));
      PopEnvironment();
      --S().g_enumerate_depth;
      MoveLeftIndent(-512);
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

  if (std::optional<std::string> label = ItemLabel()) {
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
    PushParagraphStyle((code & ~ON) == 2 ? ParagraphStyle::kQuotation : ParagraphStyle::kQuote);
    MoveLeftIndent(512);
    CmdIndent(1);
  } else {
    PopParagraphStyle();
    CmdIndent(2);
    MoveLeftIndent(-512);
  }
}

void CmdVerse(int code) {
  CmdEndParagraph(0);
  if (code & ON) {
    CmdIndent(3);
    S().previous_indentation = LeftIndent();
    S().previous_parindent = getLength("parindent");
    SetLeftIndent(1134);
    setLength("parindent", -567);
    PushParagraphStyle(ParagraphStyle::kQuote);  // a poem is quoted text too
    CmdStartParagraph(0);
    fprintRTF("\\ri1134\\keep ");
  } else {
    PopParagraphStyle();
    setLength("parindent", S().previous_parindent);
    SetLeftIndent(S().previous_indentation);
    CmdIndent(2);
  }
}

