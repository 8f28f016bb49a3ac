#include "letterformat.h"

#include <optional>
#include <string>

#include "body.h"
#include "cfg.h"
#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "paragraphs.h"
#include "parser.h"
#include "preamble.h"
#include "util.h"

namespace {}  // namespace

// This module's part of a converter: what one conversion changes here.
struct LetterformatState {
  // Unconverted LaTeX texts; they carry over from one letter to the next.
  std::optional<std::string> g_letterToAddress;
  std::optional<std::string> g_letterReturnAddress;
  std::optional<std::string> g_letterSignature;
};

LetterformatState* NewState(LetterformatState*) { return new LetterformatState(); }
void DeleteState(LetterformatState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
LetterformatState& S() { return *ActiveConverter().letterformat; }

// Ends the current paragraph and starts one aligned by `letter`.
void NewAlignedParagraph(char letter) {
  SetAlignment(letter);
  fprintRTF("\n\\par\\pard\\q%c ", Alignment());
}

void ConvertStored(const std::optional<std::string>& text) {
  if (text) ConvertString(*text);
}

}  // namespace

void CmdLetter(int code) {
  if (code & ON) {
    PushEnvironment(code & ~ON);
    S().g_letterToAddress = getBraceParam();
  } else {
    PopEnvironment();
  }
}

void CmdAddress(int) { S().g_letterReturnAddress = getBraceParam(); }

void CmdSignature(int) { S().g_letterSignature = getBraceParam(); }

void CmdOpening(int) {
  const char previous = Alignment();
  NewAlignedParagraph('r');
  ConvertStored(S().g_letterReturnAddress);
  fprintRTF("\\par ");
  // the letter's date: \date{..} if the preamble gives one (\date{} none)
  ConvertString(PreambleDate().value_or(TodayText()));
  NewAlignedParagraph('l');
  ConvertStored(S().g_letterToAddress);
  // The salutation is a paragraph of its own, not the tail of the address's
  // last line.
  if (S().g_letterToAddress && GetTexMode() != MODE_VERTICAL) fprintRTF("\\par ");
  ConvertString(getBraceParam());
  NewAlignedParagraph(previous);
}

void CmdClosing(int) {
  const char previous = Alignment();
  NewAlignedParagraph('r');
  ConvertString(getBraceParam());
  // Room for the handwritten signature.
  fprintRTF("\n\\par\\par\\par ");
  ConvertStored(S().g_letterSignature);
  NewAlignedParagraph(previous);
}

void CmdPs(int code) {
  std::string text = getBraceParam();
  // The language file's word brings its own spacing or punctuation.
  if (code == 2) ConvertBabelName("CCNAME");
  if (code == 3) ConvertBabelName("ENCLNAME");
  ConvertString(text);
}
