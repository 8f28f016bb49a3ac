#include "csquotes.h"

#include <optional>
#include <string>

#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "driver.h"
#include "lists.h"
#include "parser.h"

// This module's part of a converter: what one conversion changes here.
struct CsquotesState {
  int depth = 0;  // quotations open around the text being converted
};

CsquotesState* NewState(CsquotesState*) { return new CsquotesState(); }
void DeleteState(CsquotesState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
CsquotesState& S() { return *ActiveConverter().csquotes; }

struct Marks {
  const char* open;
  const char* close;
};

// The outer and the inner marks of the document's language, as LaTeX text.
Marks MarksFor(bool inner) {
  if (Flags().german_mode)
    return inner ? Marks{"\\quotesinglbase{}", "\\textquoteleft{}"}
                 : Marks{"\\quotedblbase{}", "\\textquotedblleft{}"};
  if (Flags().french_mode)
    return inner ? Marks{"\\textquotedblleft{}", "\\textquotedblright{}"}
                 : Marks{"\\guillemotleft~", "~\\guillemotright{}"};
  return inner ? Marks{"\\textquoteleft{}", "\\textquoteright{}"}
               : Marks{"\\textquotedblleft{}", "\\textquotedblright{}"};
}

}  // namespace

void CmdEnquote(int code) {
  if (code == 3) {
    getBracketParam();  // the citation
    getBracketParam();  // punctuation
  }
  if (code == 4) getBraceParam();  // the language
  const std::string text = getBraceParam();
  CsquotesState& state = S();
  // the starred form starts one level in
  const int level = state.depth + (code == 2 ? 1 : 0);
  const Marks marks = MarksFor(level % 2 == 1);
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
  ++state.depth;
  if (code == 2) ++state.depth;
  ConvertString(marks.open);
  ConvertString(text);
  ConvertString(marks.close);
  state.depth = level - (code == 2 ? 1 : 0);
}

void CmdDisplayQuote(int code) {
  if (code & ON) {
    getBracketParam();  // the citation
    getBracketParam();  // punctuation
  }
  CmdQuote((code & ON) | 2);
}

